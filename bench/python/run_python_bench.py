"""Times NumPy's trapz and SciPy's fmin on the data that make_data.py wrote,
and appends "key<TAB>value" lines to a records file.

usage: run_python_bench.py DATADIR RECORDS FAST SLOW
Every time is the median of FAST (cheap cases) or SLOW (expensive cases)
repeats, measured with time.perf_counter."""
import os
import statistics
import sys
import time
import warnings

import numpy as np
from scipy.optimize import fmin

from curves import conv_cost

# Debian's NumPy 1.24 still has trapz; newer ones call it trapezoid.
trapz = getattr(np, "trapezoid", None) or np.trapz


def seconds(fn, repeats, warm=True):
    """Median of repeats timed calls, after one call that is not timed when
    warm is true."""
    if warm:
        fn()
    times = []
    for _ in range(repeats):
        t0 = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t0)
    return statistics.median(times)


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
        out.write("%s\t%.17g\n" % (key, value))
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

        record("python.bare.%s.seconds_per_call" % key, seconds(bare, fast) / calls)

    for n in sizes["conv"]:
        t, b, y, fs, fl, x0 = (rd("conv%d_%s" % (n, s)) for s in ("t", "b", "y", "fs", "fl", "x0"))
        counted = Counted(lambda p: conv_cost(p, t, b, y, fs, fl))
        # The same cap as convfit; tolerances so small that fmin runs to it.
        args = dict(maxiter=600, maxfun=600, xtol=1e-12, ftol=1e-12, disp=False)
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            fmin(counted, x0, **args)  # also the warm-up of the timed runs
            record("python.fmin_conv.%d.evaluations" % n, counted.calls)
            record("python.fmin_conv.%d.seconds" % n,
                   seconds(lambda: fmin(counted, x0, **args), slow, warm=False))
    out.close()


if __name__ == "__main__":
    main()
