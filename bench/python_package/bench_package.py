"""The Python package's timings: convfit on a batch of the voxel set's
curves (up to 100,000) against SciPy's fmin with an fftconvolve cost per
curve on the same curves, spread over every core by multiprocessing (the
Python user's usual route; a share of the curves, as its rate is what
counts), and the small call of small_call.py.  Appends "key<TAB>value"
lines to the records file.

usage: bench_package.py DATADIR RECORDS full|tiny REPEATS"""
import multiprocessing
import os
import sys
import time

import numpy as np
from scipy.optimize import fmin
from scipy.signal import fftconvolve

import curvetools

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "python"))
sys.path.insert(0, os.path.join(here, "..", "batch"))
sys.path.insert(0, here)
from curves import frame_means  # noqa: E402
from run_batch_python import DATA, load  # noqa: E402  (the voxel set, as the batch bench reads it)
import small_call  # noqa: E402

START = (0.3, 0.1, 0.05)  # the batch benchmark's start point


def fft_cost(p, t, b, measured, starts, lengths):
    """convfit's cost with SciPy's fftconvolve for the convolution."""
    h = t[1] - t[0]
    model = p[0] * fftconvolve(b, np.exp(-p[1] * t))[: t.size] * h + max(p[2], 0.0) * b
    return float(np.sum((frame_means(t, model, starts, lengths) - measured) ** 2))


def fit_one(k):
    d = DATA
    result = fmin(fft_cost, START, args=(d["t"], d["b"], d["y"][k], d["fs"], d["fl"]), xtol=1.0,
                  ftol=1.0, maxfun=600, full_output=True, disp=False)
    return result[3]


def main():
    folder, records, scale, repeats = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    sizes = load(folder)
    cores = os.cpu_count()
    curves = min(100_000, sizes["voxels"])
    measured = DATA["y"][:curves]  # curves x frames, as it lies
    d = DATA
    out = open(records, "a")
    out.write("python.cores\t%d\npython.batch.curves\t%d\n" % (cores, curves))
    for _ in range(repeats):
        begun = time.perf_counter()
        result = curvetools.convfit(START, d["b"], d["t"], measured, d["fs"], d["fl"], axis=1)
        out.write("python.batch.seconds\t%.17g\n" % (time.perf_counter() - begun))
    out.write("python.batch.evaluations\t%d\n" % int(np.sum(result.nfev)))
    share = sizes["python"]
    context = multiprocessing.get_context("fork")
    with context.Pool(cores) as pool:
        pool.map(fit_one, range(cores))  # warm-up
        begun = time.perf_counter()
        evaluations = pool.map(fit_one, range(share), chunksize=max(1, share // (cores * 8)))
        seconds = time.perf_counter() - begun
    out.write("python.scipy.seconds\t%.17g\npython.scipy.curves\t%d\n" % (seconds, share))
    out.write("python.scipy.evaluations\t%d\n" % sum(evaluations))
    s = small_call
    measured = curvetools.spanmean(s.T, 0.2 * s.INPUT, s.STARTS, s.LENGTHS)
    curvetools.convfit(s.START, s.INPUT, s.T, measured, s.STARTS, s.LENGTHS, maxfev=s.MAXFEV)
    for _ in range(repeats):
        begun = time.perf_counter()
        for _ in range(s.CALLS):
            curvetools.convfit(s.START, s.INPUT, s.T, measured, s.STARTS, s.LENGTHS,
                               maxfev=s.MAXFEV)
        out.write("python.overhead.python\t%.17g\n" % ((time.perf_counter() - begun) / s.CALLS))
    out.close()


if __name__ == "__main__":
    main()
