"""Times NumPy's trapz and SciPy's fmin on the data that make_data.py wrote,
and appends "key<TAB>value" lines to a records file.

usage: run_python_bench.py DATADIR RECORDS FAST SLOW [FITLIB]
Every case is timed FAST (cheap cases) or SLOW (expensive cases) times,
one line per repeat, with time.perf_counter.  FITLIB is convfit's fit as a
shared library (bench/fit_lib.cpp): with it, the convolution fits are timed
in turn with convfit's own, in this process, one line per repeat."""
import ctypes
import os
import sys
import time
import warnings

import numpy as np
from scipy.optimize import fmin

from curves import conv_cost, frame_weights, weighted_cost
from scipy.signal import fftconvolve

# Debian's NumPy 1.24 still has trapz; newer ones call it trapezoid.
trapz = getattr(np, "trapezoid", None) or np.trapz


def seconds(fn, repeats, warm=True):
    """Times of repeats calls (a list), after one call that is not timed
    when warm is true."""
    if warm:
        fn()
    times = []
    for _ in range(repeats):
        t0 = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t0)
    return times


class Counted:
    """An objective that counts its calls."""

    def __init__(self, fn):
        self.fn, self.calls = fn, 0

    def __call__(self, x):
        self.calls += 1
        return self.fn(x)


def rosenbrock(x):
    return 100.0 * (x[1] - x[0] ** 2) ** 2 + (1.0 - x[0]) ** 2


QUAD_CENTRE = np.array([1.5, -0.5, 2.0, 0.25, -1.0])
QUAD_WEIGHT = np.arange(1.0, 6.0)


def quadratic(x):
    d = x - QUAD_CENTRE
    return float(np.sum(QUAD_WEIGHT * d * d))


class Reached(Exception):
    """Raised by an objective once it reaches its target, or stalls."""


def fit_to(cost, x0, target, cap):
    """fmin on cost from x0 until an evaluation reaches target or less, or
    cap evaluations, or 500 evaluations in a row have not lowered the best
    cost by a millionth (stalled short of the target): the time of a full fit that ends at the cost another
    fit reached.  Its tolerances are tiny, so that only the target or the
    cap stops it.  Returns the seconds, the evaluations and the lowest
    cost seen."""
    state = {"count": 0, "best": float("inf"), "since": 0}

    def f(p):
        v = cost(p)
        state["count"] += 1
        if v < state["best"] * (1 - 1e-6):
            state["since"] = state["count"]
        state["best"] = min(state["best"], v)
        if v <= target or state["count"] - state["since"] >= 500:
            raise Reached()
        return v

    t0 = time.perf_counter()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        try:
            fmin(f, x0, maxiter=cap, maxfun=cap, xtol=1e-12, ftol=1e-12, disp=False)
        except Reached:
            pass
    return time.perf_counter() - t0, state["count"], state["best"]


def bench_convfit(rd, sizes, record, lib, fast, slow):
    """convfit (through the shared library) and SciPy's fmin on the same
    fits, in turn, repeat by repeat: the plain peer averages with
    numpy.interp, the strong ones with frame weights built once (a fit's
    set-up, not timed) and numpy.convolve or scipy.signal.fftconvolve."""
    dp = ctypes.POINTER(ctypes.c_double)
    lib.BenchConvFit.restype = ctypes.c_int32
    lib.BenchConvFit.argtypes = [ctypes.c_int32, dp, ctypes.c_int32, dp, dp, ctypes.c_int32, dp,
                                 ctypes.c_int32, dp, dp, ctypes.c_int32, dp, dp]
    ptr = lambda a: a.ctypes.data_as(dp)
    for n in sizes["conv"]:
        t, b, y, fs, fl, x0 = (rd("conv%d_%s" % (n, s)) for s in ("t", "b", "y", "fs", "fl", "x0"))
        best, cost = np.zeros(len(x0)), ctypes.c_double()

        def ours(recursive):
            return lib.BenchConvFit(len(x0), ptr(x0), len(t), ptr(b), ptr(t), len(y), ptr(y),
                                    len(fs), ptr(fs), ptr(fl), recursive, ptr(best),
                                    ctypes.byref(cost))

        # The peers run to the higher of the two options' costs, which both
        # of convfit's fits reach.
        target = 0.0
        for option, recursive in (("convfit", 0), ("convfit_recursive", 1)):
            record("python.%s.%d.evaluations" % (option, n), ours(recursive))
            record("python.%s.%d.cost" % (option, n), cost.value)
            target = max(target, cost.value * (1 + 1e-9))
        ours(0)
        w = frame_weights(t, fs, fl)
        direct, fft = weighted_cost(np.convolve), weighted_cost(fftconvolve)
        peers = (("fmin_conv", lambda p: conv_cost(p, t, b, y, fs, fl)),
                 ("fmin_conv_weights", lambda p: direct(p, t, b, y, w)),
                 ("fmin_fft_weights", lambda p: fft(p, t, b, y, w)))
        for key, peer in peers:
            record("python.%s.%d.cost_at_convfit" % (key, n), peer(best))
        cap = 5000 if n <= 1000 else 1500
        # A fit is deterministic: a peer that falls short of the target once
        # does every time, and is not run again.
        short = set()
        for _ in range(fast if n <= 1000 else slow):
            for option, recursive in (("convfit", 0), ("convfit_recursive", 1)):
                t0 = time.perf_counter()
                ours(recursive)
                record("python.%s.%d.seconds" % (option, n), time.perf_counter() - t0)
            for key, peer in peers:
                if key in short:
                    continue
                seconds, count, reached = fit_to(peer, x0, target, cap)
                if reached > target:
                    short.add(key)
                record("python.%s.%d.seconds" % (key, n), seconds)
                record("python.%s.%d.evaluations" % (key, n), count)
                record("python.%s.%d.cost" % (key, n), reached)


def main():
    folder, records, fast, slow = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    sizes = {}
    with open(os.path.join(folder, "sizes.txt")) as f:
        for line in f:
            key, value = line.split()
            sizes[key] = [int(v) for v in value.split(",")] if key == "conv" else int(value)

    def rd(name):
        return np.fromfile(os.path.join(folder, name + ".bin"), dtype="<f8")

    out = open(records, "a")

    def record(key, value):
        """One line per value; a list of per-repeat values gives one each."""
        for v in value if isinstance(value, list) else [value]:
            out.write("%s\t%.17g\n" % (key, v))
        out.flush()

    x, y = rd("vec_x"), rd("vec_y")
    record("python.trapz.vec.seconds", seconds(lambda: trapz(y, x), fast))
    del x, y

    # The matrix in the hosts' column-major layout: axis 0 is a column.
    rows, cols = sizes["rows"], sizes["cols"]
    x = rd("mat_x")
    y = rd("mat_y").reshape((cols, rows)).T
    record("python.trapz.cols.seconds", seconds(lambda: trapz(y, x, axis=0), fast))
    xr, w = rd("row_x"), rd("row_w")
    record("python.trapz.rows.seconds", seconds(lambda: trapz(y * w, xr, axis=1), fast))
    del y

    for key, fn, x0 in (("rosen", rosenbrock, np.array([-1.2, 1.0])),
                        ("quad", quadratic, np.ones(5))):
        counted = Counted(fn)
        fmin(counted, x0, disp=False)
        record("python.fmin.%s.evaluations" % key, counted.calls)
        record("python.fmin.%s.seconds" % key,
               seconds(lambda: fmin(counted, x0, disp=False), 5 * fast))
        # The function's own cost, counter included: a bare loop of calls.
        calls = 2000

        def bare():
            for _ in range(calls):
                counted(x0)

        record("python.bare.%s.seconds_per_call" % key, [s / calls for s in seconds(bare, fast)])
        # The overhead beyond the function: a run forced to 20,000
        # evaluations (tolerances that never hold), in turn with a bare loop
        # of as many calls.
        long = dict(maxiter=20000, maxfun=20000, xtol=-1, ftol=-1, disp=False)
        counted.calls = 0
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            fmin(counted, x0, **long)
            evals = counted.calls
            record("python.fmin_long.%s.evaluations" % key, evals)
            for _ in range(fast):
                t0 = time.perf_counter()
                fmin(counted, x0, **long)
                record("python.fmin_long.%s.seconds" % key, time.perf_counter() - t0)
                t0 = time.perf_counter()
                for _ in range(evals):
                    counted(x0)
                record("python.bare_long.%s.seconds" % key, time.perf_counter() - t0)

    if len(sys.argv) > 5:
        bench_convfit(rd, sizes, record, ctypes.CDLL(sys.argv[5]), fast, slow)
    out.close()


if __name__ == "__main__":
    main()
