"""Appends the Python package's table to the benchmark's results file.

usage: report_package.py RECORDS OUT SCALE"""
import statistics
import sys


def main():
    records, out, scale = sys.argv[1:4]
    r = {}
    with open(records) as f:
        for line in f:
            key, value = line.rstrip("\n").split("\t")
            r.setdefault(key, []).append(float(value))
    one = lambda key: r[key][0]
    cores = int(one("python.cores"))
    curves = int(one("python.batch.curves"))
    batch = sorted(curves / s for s in r["python.batch.seconds"])
    scipy = one("python.scipy.curves") / one("python.scipy.seconds")
    mine, theirs = sorted(r["python.overhead.python"]), sorted(r["python.overhead.octave"])
    ratio = statistics.median(batch) / scipy
    overhead = statistics.median(mine) / statistics.median(theirs)
    n = lambda x: "{:,}".format(int(x))
    evals = lambda key: one("python.%s.evaluations" % key) / one("python.%s.curves" % key)
    rows = [
        ("`curvetools.convfit` batch, %d threads" % cores, "%s curves, N = 200, 28 frames" % n(curves),
         "%s curves/s (%s to %s)" % (n(statistics.median(batch)), n(batch[0]), n(batch[-1])),
         "SciPy `fmin` + `fftconvolve` per curve via `multiprocessing`, %d processes (%s curves, "
         "%.0f evals/curve)" % (cores, n(one("python.scipy.curves")), evals("scipy")),
         "%s curves/s" % n(scipy),
         "%.0f× faster (%.0f× to %.0f×)" % (ratio, batch[0] / scipy, batch[-1] / scipy), "≥ 50×",
         "yes" if ratio >= 50 else "no"),
        ("one small `curvetools.convfit` call", "20 samples, 5 frames, 10 evaluations",
         "%.1f µs (%.1f to %.1f)" % (1e6 * statistics.median(mine), 1e6 * mine[0], 1e6 * mine[-1]),
         "the same call of the Octave module", "%.1f µs (%.1f to %.1f)" % (
             1e6 * statistics.median(theirs), 1e6 * theirs[0], 1e6 * theirs[-1]),
         "%.2f× Octave's time (%.2f× to %.2f×)" % (overhead, mine[0] / theirs[-1],
                                                    mine[-1] / theirs[0]),
         "≤ 2×", "yes" if overhead <= 2 else "no"),
    ]
    lines = ["", "## Python package", ""]
    if scale == "tiny":
        lines += ["Tiny sizes: this table only shows that every part runs.", ""]
    lines += [
        "The batch benchmark's voxel set through the Python package (bench/python_package/): "
        "convfit's batch on every core from the start point (0.3, 0.1, 0.05), default options, "
        "the curves read where they lie (curves x frames, axis=1); SciPy's `fmin` with convfit's "
        "cap and tolerances on a cost whose convolution is `fftconvolve`, on a share of the same "
        "curves, its pool started and warmed first. The small call is timed %d times per repeat "
        "in each language; ranges are over the repeats." % 2000,
        "",
        "| Benchmark | Size | curvetools | Compared with | Their result | Ratio | Target | Met |",
        "|---|---|---|---|---|---|---|---|",
    ]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    with open(out, "a") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
