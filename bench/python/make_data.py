"""Writes the benchmark's seeded data into a folder, once, so that every host
measures the same numbers: NAME.bin (raw little-endian doubles, matrices in
column-major order) and sizes.txt ("key value" lines)."""
import os
import sys

import numpy as np

from curves import conv_model, frame_means

SIZES = {
    "full": dict(vec=10_000_000, rows=10_000, cols=1_000, span=1_000_000, frames=100_000,
                 conv=(250, 1000, 3000, 10000), convframes=30, values=100_000, cmdvalues=10_000),
    "tiny": dict(vec=10_000, rows=200, cols=50, span=10_000, frames=1_000,
                 conv=(60, 120, 240), convframes=30, values=1_000, cmdvalues=500),
}


def write(folder, name, values):
    np.asarray(values, dtype="<f8").ravel(order="F").tofile(os.path.join(folder, name + ".bin"))


def main():
    folder, scale = sys.argv[1], sys.argv[2]
    s = SIZES[scale]
    rng = np.random.default_rng(20240611)
    lines = []

    # One long curve at uneven sample times.
    n = s["vec"]
    write(folder, "vec_x", np.cumsum(rng.uniform(0.5, 1.5, n)) * 1e-3)
    write(folder, "vec_y", rng.standard_normal(n))

    # A rows-by-cols matrix: its columns are curves at mat_x, its rows are
    # curves at row_x with the weights row_w.
    rows, cols = s["rows"], s["cols"]
    write(folder, "mat_x", np.cumsum(rng.uniform(0.5, 1.5, rows)))
    write(folder, "mat_y", rng.standard_normal((rows, cols)))
    write(folder, "row_x", np.cumsum(rng.uniform(0.5, 1.5, cols)))
    write(folder, "row_w", rng.uniform(0.5, 1.5, cols))

    # Frame means: ascending frames of equal length over the whole curve.
    n, frames = s["span"], s["frames"]
    ts = np.cumsum(rng.uniform(0.5, 1.5, n))
    length = (ts[-1] - ts[0]) / frames * (1 - 1e-9)
    write(folder, "span_ts", ts)
    write(folder, "span_y", rng.standard_normal(n))
    write(folder, "span_fs", ts[0] + np.arange(frames) * length)
    write(folder, "span_fl", np.full(frames, length))
    # Irregular frames with gaps: lengths from 0.2 to 1.8 times the mean,
    # half of them followed by a gap of up to one mean length, scaled to
    # cover the curve; a frame's samples and the gaps between frames then
    # vary from one frame to the next.
    spans = rng.uniform(0.2, 1.8, frames)
    gaps = np.where(rng.uniform(0, 1, frames) < 0.5, 0.0, rng.uniform(0, 1, frames))
    scale = (ts[-1] - ts[0]) / np.sum(spans + gaps) * (1 - 1e-9)
    write(folder, "span_fs_gaps", ts[0] + np.concatenate(([0.0], np.cumsum((spans + gaps)[:-1]))) * scale)
    write(folder, "span_fl_gaps", spans * scale)
    # Every frame followed by a gap (of 0.05 to 1 mean length), from a
    # generator of its own so that the data after it stay as they were.
    own = np.random.default_rng(20261226)
    spans = own.uniform(0.2, 1.8, frames)
    gaps = own.uniform(0.05, 1.0, frames)
    scale = (ts[-1] - ts[0]) / np.sum(spans + gaps) * (1 - 1e-9)
    write(folder, "span_fs_every", ts[0] + np.concatenate(([0.0], np.cumsum((spans + gaps)[:-1]))) * scale)
    write(folder, "span_fl_every", spans * scale)
    # The same samples in a hundred times fewer frames: the cost of a frame.
    few = frames // 100
    length = (ts[-1] - ts[0]) / few * (1 - 1e-9)
    write(folder, "span_fs_few", ts[0] + np.arange(few) * length)
    write(folder, "span_fl_few", np.full(few, length))

    # Convolution fits: an input curve on 60 minutes, frames that lengthen
    # with time, measured values from known parameters with 5% noise.
    for n in s["conv"]:
        t = np.arange(n) * (60.0 / n)
        b = 1000.0 * (t / 2.0) * np.exp(1.0 - t / 2.0) + 50.0 * np.exp(-t / 30.0)
        edges = t[-1] * 0.999 * np.linspace(0.0, 1.0, s["convframes"] + 1) ** 2
        starts, lengths = edges[:-1], np.diff(edges)
        truth = frame_means(t, conv_model((0.3, 0.08, 0.04), t, b), starts, lengths)
        measured = truth * (1.0 + 0.05 * rng.standard_normal(len(truth)))
        for name, v in (("t", t), ("b", b), ("y", measured), ("fs", starts), ("fl", lengths),
                        ("x0", (0.5, 0.2, 0.1))):
            write(folder, "conv%d_%s" % (n, name), v)

    # The attribute values: short numbers, as the command line carries them.
    for key in ("values", "cmdvalues"):
        write(folder, "stamp_" + key, np.round(rng.uniform(0, 1000, s[key]), 3))

    for key in ("vec", "rows", "cols", "span", "frames", "convframes", "values", "cmdvalues"):
        lines.append("%s %d" % (key, s[key]))
    lines.append("conv %s" % ",".join(str(n) for n in s["conv"]))
    with open(os.path.join(folder, "sizes.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
