"""Appends the batch benchmark's table to the benchmark's results file.

usage: report_batch.py RECORDS OUT SCALE REPEATS"""
import sys


def main():
    records, out, scale, repeats = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    r = {}
    with open(records) as f:
        for line in f:
            key, value = line.rstrip("\n").split("\t")
            r[key] = float(value)
    cores = int(r["batch.cores"])
    rate = lambda part: r["batch.%s.curves" % part] / r["batch.%s.seconds" % part]
    loop_rate = rate("loop")
    one_rate = r["batch.loop.curves"] / r["batch.one_thread.seconds"]
    scale_rate = {int(k.split(".")[2]): r["batch.scale.curves"] / v
                  for k, v in r.items() if k.startswith("batch.scale.") and k.endswith(".seconds")}
    threads = sorted(scale_rate)

    def free(t):
        # The cores a run of t threads could have had: all it asked for,
        # less what the others kept busy beyond the idle ones.
        return max(1.0, min(float(t), cores - r["batch.scale.%d.others" % t]))
    all_rate = scale_rate[threads[-1]]
    size = "N = 200, 28 frames"

    def n(x):
        return "{:,}".format(int(x))

    def met(ok):
        return "yes" if ok else "no"

    rows = []
    ratio = one_rate / loop_rate
    rows.append(("convfit batch, 1 thread", "%s curves, %s" % (n(r["batch.loop.curves"]), size),
                 "%s curves/s" % n(one_rate), "a loop of single `convfit` calls (Octave, 1 thread)",
                 "%s curves/s" % n(loop_rate), "%.2f× the loop's rate" % ratio, "≥ 0.95×",
                 met(ratio >= 0.95)))
    for t in threads:
        efficiency = scale_rate[t] / (t * scale_rate[1])
        rows.append(("convfit batch, %d thread%s" % (t, "" if t == 1 else "s"),
                     "%s curves, %s" % (n(r["batch.scale.curves"]), size),
                     "%s curves/s (others: %.1f cores)" % (n(scale_rate[t]),
                                                           r["batch.scale.%d.others" % t]),
                     "the batch on 1 thread" if t > 1 else "–",
                     "%s curves/s" % n(scale_rate[1]) if t > 1 else "–",
                     ("efficiency %.2f (%.2f on the %.1f cores free)" % (
                         efficiency, scale_rate[t] / (free(t) * scale_rate[1]), free(t))
                      if t > 1 else "–"),
                     "≥ 0.8" if t > 1 else "–", met(efficiency >= 0.8) if t > 1 else "–"))
    big_loop = r["batch.big.curves"] / loop_rate
    speedup = big_loop / r["batch.big.seconds"]
    big_free = min(cores, cores - r["batch.big.others"])
    rows.append(("convfit batch, whole image, %d threads" % cores,
                 "%s curves, %s" % (n(r["batch.big.curves"]), size),
                 "%.2f s (others: %.1f cores)" % (r["batch.big.seconds"], r["batch.big.others"]),
                 "the loop of single calls, at its rate above", "%.1f s" % big_loop,
                 "%.1f× faster (%.2f × the %.1f cores free)" % (speedup, speedup / big_free, big_free),
                 "≥ %.1f× (0.8 × %d cores)" % (0.8 * cores, cores),
                 met(speedup >= 0.8 * cores)))
    for key, name, target in (("pararrayfun", "Octave `fminsearch` per curve via `pararrayfun`", 100),
                              ("multiprocessing", "SciPy `fmin` per curve via `multiprocessing`", 10)):
        theirs = rate(key)
        evals = r["batch.%s.evaluations" % key] / r["batch.%s.curves" % key]
        rows.append(("convfit batch, %d threads" % cores,
                     "%s curves, %s" % (n(r["batch.scale.curves"]), size),
                     "%s curves/s" % n(all_rate),
                     "%s, %d processes (%s curves, %.0f evals/curve)" % (
                         name, cores, n(r["batch.%s.curves" % key]), evals),
                     "%s curves/s" % n(theirs), "%.0f× faster" % (all_rate / theirs),
                     "≥ %d×" % target, met(all_rate / theirs >= target)))

    lines = ["", "## Batches: many curves per call, on every core", ""]
    if scale == "tiny":
        lines.append("Tiny sizes: this table only shows that every part runs.")
        lines.append("")
    lines += [
        "One voxel set (bench/batch/make_voxels.py: one input curve, %s, tissue curves from "
        "seeded parameters with 5%% noise), fitted from the start point (0.3, 0.1, 0.05) in one "
        "Octave process; thread counts set through CURVETOOLS_THREADS. Times are medians of %d "
        "runs (the whole image and the other tools: one run). **The machine is shared** (%d "
        "logical CPUs, several developers at work): *others* is the number of cores that other "
        "processes kept busy during the run (the machine's busy time from /proc/stat less this "
        "process's own), so a run of t threads had about %d − others cores to itself; scaling "
        "figures near the core count carry the other users' load." % (size, repeats, cores, cores),
        "",
        "| Benchmark | Size | curvetools | Compared with | Their result | Ratio | Target | Met |",
        "|---|---|---|---|---|---|---|---|",
    ]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    lines += [
        "",
        "- The batch's rows equal the single calls' bit for bit: %s." % (
            "yes" if r["batch.rows_equal"] == 1 else "NO"),
        "- `fminsearch` and `fmin` get convfit's cap (600 evaluations) and tolerances (1.0 on the "
        "point and on the sum of squares), so each curve gets the same amount of work; their "
        "cost is the model written with `conv` / `numpy.convolve` (bench/octave/bench_conv_cost.m, "
        "bench/python/curves.py). `pararrayfun` forks its processes in the call and that start-up "
        "is part of its time, as it is for a user; the Python pool is started and warmed first.",
        "- The whole image's loop time is the loop's rate above applied to all its curves "
        "(a loop of 200,000 calls would take minutes).",
    ]
    with open(out, "a") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
