#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (tests/.../corpus/<target>/).

Each seed is a valid call or an edge case, encoded the way fuzz_input.h and
the targets decode their input.  The seeds are kept in the tree; run this
again (python3 tests/support/fuzz_seeds.py) after changing a decoder.
"""
import math
import os
import struct

TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NAN = float("nan")
INF = float("inf")
EDGES = [0.0, -0.0, 1.0, -1.0, 0.5, 2.0, NAN, -NAN, INF, -INF, 1.7976931348623157e308,
         -1.7976931348623157e308, 2.2250738585072014e-308, 5e-324, -5e-324, 1e308, -1e300,
         1e-310, 2147483648.0, -2147483649.0, 4294967296.0, 1e20]


def count(limit, value):
    assert 0 <= value <= limit
    return bytes([value >> 8, value & 255]) if limit > 255 else bytes([value])


def size(limit, value):
    if value <= 4:
        return bytes([0]) + count(min(limit, 4), value)
    return bytes([3]) + count(limit, value)


def double(value):
    for index, edge in enumerate(EDGES):
        if struct.pack(">d", edge) == struct.pack(">d", value):
            return bytes([index])
    quarter = value * 4
    if not math.isnan(value) and quarter == int(quarter) and -128 <= quarter <= 127:
        return bytes([64, int(quarter) & 255])
    return bytes([192]) + struct.pack(">d", value)


def matrix(rows, columns, values=None, max_side=40):
    values = values if values is not None else [0.0] * (rows * columns)
    assert len(values) == rows * columns
    return (bytes([8]) + size(max_side, rows) + size(max_side, columns)
            + b"".join(double(v) for v in values))


def column(values, max_side=40):
    return matrix(len(values), 1, values, max_side)


def row(values, max_side=40):
    return matrix(1, len(values), values, max_side)


def of_kind(kind, rows, columns, max_side=40):
    # kinds of TakeArray: 0 complex, 1 sparse, 2 int32, 3 single, 4 logical,
    # 5 uint8, 6 char (then one byte a character), 7 function handle
    return bytes([kind]) + size(max_side, rows) + size(max_side, columns)


def write(folder, target, seeds):
    path = os.path.join(TESTS, folder, "corpus", target)
    os.makedirs(path, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(path, name), "wb") as out:
            out.write(data)


def areasum():
    call = lambda *arrays: bytes([len(arrays), 1]) + b"".join(arrays)
    write("modules/areasum", "areasum_fuzz", {
        "vector": call(row([0, 1, 2]), row([1, 1, 1])),
        "columns": call(column([0, 1, 2]), matrix(3, 2, [1, 1, 1, 0, 1, 2])),
        "weighted_rows": call(column([0, 1, 2]), matrix(2, 3, [1, 0, 1, 1, 1, 2]),
                              column([1, 1, 2])),
        "weighted_vector": call(row([0, 1, 2, 3]), row([1, 2, 3, 4]), row([1, 1, 1, 1])),
        "empty": call(matrix(0, 0), matrix(0, 3)),
        "edge_values": call(row([0, NAN, INF, 1e308]), row([-INF, 5e-324, -0.0, 1e308])),
        "no_inputs": bytes([0, 0]),
        "too_many": call(row([0, 1]), row([1, 1]), row([1, 1]), row([1, 1])),
        "not_double": call(of_kind(2, 1, 3), row([1, 2, 3])),
        "complex_weight": call(row([0, 1]), row([1, 1]), of_kind(0, 1, 2)),
        "short_weight": call(column([0, 1, 2]), matrix(2, 3, [0] * 6), matrix(3, 0)),
    })


def spanmean():
    call = lambda arrays, setup=0x24: bytes([setup]) + b"".join(arrays)
    curve = [column([0, 1, 2]), column([3, 8, 15])]
    write("modules/spanmean", "spanmean_fuzz", {
        "frames": call(curve + [row([0, 2]), column([2, 1])]),
        "frames_unordered": call(curve + [row([1.5, 0, -1]), row([0, 0.5, 10])]),
        "many_frames": call([column([i * 0.5 for i in range(12)]),
                             column([float(i % 5) for i in range(12)]),
                             row([i * 0.125 - 1 for i in range(260)], 300),
                             row([0.25] * 260, 300)]),
        "empty_curve": call([matrix(0, 1), matrix(0, 1), row([0, 1]), row([1, 1])]),
        "edge_values": call([column([0, NAN, 2]), column([INF, 1, -0.0]),
                             row([NAN, 1e308, -INF]), row([1, NAN, INF])]),
        "shadowed_nan_row": call(curve + [row([0]), row([1])], 0xC4)
                            + bytes([2]) + count(2, 1) + count(2, 2) + double(NAN) + double(1),
        "shadowed_nan_fails": call(curve + [row([0]), row([1])], 0xC4) + bytes([0]),
        "shadowed_nan_number": call(curve + [row([0]), row([1])], 0xC4)
                               + bytes([2]) + count(2, 1) + count(2, 1) + double(7),
        "no_inputs": bytes([0x20]),
        "row_curve": call([row([0, 1, 2]), row([1, 2, 3]), row([0]), row([1])]),
        "sparse_start": call(curve + [of_kind(1, 1, 2), row([1, 1])]),
        "batch": call([column([0, 1, 2]), matrix(3, 3, [3, 8, 15, 1, 1, 1, NAN, 0, 2]),
                       row([0, 2]), column([2, 1])]),
    })


def simplexfit():
    def call(count_and_outputs, *parts):
        return bytes([count_and_outputs]) + b"".join(parts)
    name, handle, nan_name = bytes([0]), bytes([3]), bytes([5])
    def options(values, cap=None, as_column=False):
        data = bytes([9 if as_column else 1]) + count(16, len(values))
        data += b"".join(double(v) for v in values)
        if len(values) >= 14:
            data += bytes([cap])
        return data
    full = [0, 1e-3, 1e-3] + [0] * 11
    write("modules/simplexfit", "simplexfit_fuzz", {
        "name_start": call(36, name, row([1, 2], 8)),
        "handle_options": call(37, handle, row([-1.2, 1], 8), options([0, 1e-6, 1e-6])),
        "full_options_cap": call(37, name, row([3, -2, 1], 8), options(full, 20)),
        "verbose": call(37, name, row([1], 8), options([1] + full[1:], 10)),
        "extras": call(39, name, row([0.5, 0.5], 8), options([]), matrix(0, 0),
                       row([1, 2, 3], 6)),
        "fourteen_inputs": call(48, handle, row([1], 8), options([]), matrix(0, 0),
                                *[row([float(i)], 6) for i in range(10)]),
        "empty_start": call(36, name, matrix(0, 0, [], 8)),
        "bad_empty_start": call(36, name, matrix(0, 3, [], 8)),
        "nan_tolerances": call(37, name, row([1, 1], 8), options(full[:1] + [NAN, NAN], None)),
        "host_nan_function": call(39, nan_name, row([1], 8), options([]), matrix(0, 0),
                                  row([1], 6)),
        "function_fails": call(36, name, row([1, 2], 8)) + bytes([1]),
        "function_returns_matrix": call(36, name, row([1], 8)) + bytes([4, 2, 3])
                                   + b"".join(double(v) for v in [1, 2, 3, 4, 5, 6]),
        "function_returns_nothing": call(36, name, row([1], 8)) + bytes([0, 2]),
        "function_returns_nan": call(36, handle, row([1, 2], 8)) + bytes([5, 3]) + double(INF),
        "no_inputs": bytes([0x20]),
        "one_input": bytes([0x21]) + name,
        "too_many": call(0x20 + 15, name, row([1], 8)),
    })


def convfit():
    def call(arrays, setup=0x26):
        return bytes([setup]) + b"".join(arrays)
    sides = [5, 40, 40, 300, 300, 300]
    def args(start, inputs, times, measured, starts, lengths):
        values = [start, inputs, times, measured, starts, lengths]
        return [row(v, sides[i]) for i, v in enumerate(values)]
    times = [i * 5.0 for i in range(12)]
    inputs = [0, 4, 9, 6, 4, 3, 2.5, 2, 1.75, 1.5, 1.25, 1]
    write("modules/convfit", "convfit_fuzz", {
        "fit": call(args([0.1, 0.1, 0.1], inputs, times, [10, 20, 18, 12],
                         [0, 10, 20, 35], [10, 10, 15, 20])),
        "frames_outside": call(args([1, 0.5, 0], inputs, times, [1, 2], [-50, 100], [10, 10])),
        "two_samples": call(args([1, 1, 1], [1, 2], [0, 1], [], [], [])),
        "edge_values": call(args([NAN, INF, -1], [1e308, -INF, 0], [0, 5e-324, NAN],
                                 [1e308], [NAN], [INF])),
        "four_point": call(args([1, 2, 3, 4], inputs, times, [5], [0], [30])),
        "short_input": call(args([1, 1, 1], [1], times, [], [], [])),
        "no_inputs": bytes([0x20]),
        "column_start": call([column([0.2, 0.1, 0.3], 5)] + args([0] * 3, inputs, times, [1],
                                                                   [0], [5])[1:]),
        "int_measured": call(args([1, 1, 1], inputs, times, [], [], [])[:3]
                             + [of_kind(2, 1, 2, 300), row([0], 300), row([1], 300)]),
        "batch": call(args([0.1, 0.1, 0.1], inputs, times, [], [0, 10, 20, 35], [10, 10, 15, 20])[:3]
                      + [matrix(4, 3, [10, 20, 18, 12, 5, 9, 8, 6, NAN, 1, 2, 3], 300)]
                      + args([], [], [], [], [0, 10, 20, 35], [10, 10, 15, 20])[4:]),
        "batch_start_per_curve": call([matrix(3, 3, [0.1, 0.2, 0.3, 0.1, 0.1, 0.1, 0, 0.05, 0.1], 5)]
                                      + args([], inputs, times, [], [], [])[1:3]
                                      + [matrix(2, 3, [10, 20, 5, 9, 1, 2], 300)]
                                      + args([], [], [], [], [0, 20], [20, 35])[4:]),
    })


def kernel():
    def ascending(base, steps):
        return bytes([base & 255]) + bytes(steps)
    def frames(pairs):
        data = size(300, len(pairs))
        for start_byte, length_byte in pairs:
            data += bytes([0, start_byte, length_byte])
        return data
    def seed(mode, n, x_part, ys, curves=0, lookups=b"\x00\x00", frame_part=b"\x00\x00",
             constant=b""):
        data = bytes([mode]) + size(40, n) + x_part + b"".join(double(v) for v in ys)
        data += size(9, curves) + bytes([0])
        data += b"".join(double(float(i % 7)) for i in range(n * curves))
        data += b"".join(double(1.0) for _ in range(n))
        return data + lookups + frame_part + constant
    lookups = size(40, 3) + bytes([0, 20, 0, 40, 0, 90]) + bytes([5, 0, 50])
    write("kernel", "kernel_fuzz", {
        "ascending_bounded": seed(3, 6, ascending(0, [4, 9, 4, 0, 13, 8]), [0, 1, 4, 9, 16, 25],
                                  curves=2, lookups=lookups,
                                  frame_part=frames([(64, 8), (72, 40), (0, 255)]),
                                  constant=double(2.5) + frames([(60, 30), (80, 2)])),
        "ties": seed(3, 5, ascending(-4, [9, 0, 9, 0, 9]), [1, 2, 3, 4, 5], lookups=lookups,
                     frame_part=frames([(64, 16)]),
                     constant=double(-1e-3) + frames([(64, 16), (66, 0)])),
        "all_tied": seed(3, 4, ascending(2, [0, 0, 0, 0]), [1, 2, 3, 4], lookups=lookups,
                         constant=double(1.0) + frames([(64, 8)])),
        "tied_first_sample": seed(3, 4, ascending(0, [0, 9, 9, 9]), [1, 1, 1, 1],
                                  constant=double(1.0) + frames([(64, 1), (64, 8)])),
        "unordered": seed(0, 5, b"".join(double(v) for v in [3, 1, 2, NAN, 0]),
                          [1, 2, 3, 4, 5], curves=5, frame_part=frames([(64, 8), (70, 20)])),
        "edge_values": seed(0, 4, b"".join(double(v) for v in [0, INF, -INF, 1e308]),
                            [NAN, 5e-324, -0.0, 1e308], curves=1),
        "empty": seed(1, 0, ascending(0, []), [], constant=double(1.0) + frames([(0, 8)])),
        "one_sample": seed(1, 1, ascending(0, [4]), [7], lookups=lookups,
                           frame_part=frames([(60, 16)]),
                           constant=double(3.0) + frames([(60, 16)])),
        "long_curve": seed(3, 40, ascending(1, [4 + (i % 3) for i in range(40)]),
                           [float(i % 9) for i in range(40)], curves=4, lookups=lookups,
                           frame_part=frames([(64 + 4 * i, 24) for i in range(30)]),
                           constant=double(1e6) + frames([(64 + 8 * i, 40) for i in range(20)])),
    })


def double_list():
    texts = {
        "one": b"71.5", "three": b"1.5,2,3e2", "blanks": b" 1 , 2\t,\n3 ", "hex": b"0x1.8p1",
        "infinities": b"inf,-Infinity", "nan": b"nan", "underflow": b"4e-320",
        "overflow": b"1,1e999", "empty": b"", "trailing_comma": b"1,2,", "lone_comma": b",",
        "junk_after": b"1x,2", "blank_item": b"1, ,2", "many": b",".join(b"%d" % i for i in range(40)),
    }
    seeds = {name: bytes([255]) + text for name, text in texts.items()}
    seeds["many_refused"] = bytes([1]) + texts["many"]
    seeds["first_refused"] = bytes([0]) + b"1"
    write("tools/propstamp", "double_list_fuzz", seeds)


if __name__ == "__main__":
    areasum()
    spanmean()
    simplexfit()
    convfit()
    kernel()
    double_list()
