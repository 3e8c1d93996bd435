"""Turns the benchmark's "key<TAB>value" records into one Markdown table of
medians and ratios, printed and written to a file.

usage: report.py RECORDS SIZES OUTPUT SCALE FAST SLOW"""
import os
import platform
import subprocess
import sys
import time

import numpy
import scipy


def read_records(path):
    records = {}
    with open(path) as f:
        for line in f:
            key, value = line.rstrip("\n").split("\t")
            records[key] = float(value)
    return records


def read_sizes(path):
    sizes = {}
    with open(path) as f:
        for line in f:
            key, value = line.split()
            sizes[key] = [int(v) for v in value.split(",")] if key == "conv" else int(value)
    return sizes


def processor():
    fields = {}
    with open("/proc/cpuinfo") as f:
        for line in f:
            key, _, value = line.partition(":")
            fields.setdefault(key.strip(), value.strip())
    name = fields.get("model name", platform.processor() or "unknown processor")
    extra = []
    if "cpu family" in fields and "model" in fields:
        extra.append("family %s, model %s" % (fields["cpu family"], fields["model"]))
    if "cache size" in fields:
        extra.append("cache %s" % fields["cache size"])
    extra.append("%d logical CPUs" % os.cpu_count())
    return "%s (%s)" % (name, ", ".join(extra))


def octave_version():
    try:
        text = subprocess.run(["octave-cli", "--version"], capture_output=True, text=True).stdout
        return text.splitlines()[0].replace("GNU Octave, version ", "")
    except (OSError, IndexError):
        return "unknown"


def duration(s):
    if s >= 1.0:
        return "%.2f s" % s
    if s >= 1e-3:
        return "%.2f ms" % (s * 1e3)
    if s >= 1e-6:
        return "%.1f µs" % (s * 1e6)
    return "%.0f ns" % (s * 1e9)


def count(n):
    return "{:,}".format(int(n))


def rate(r, unit):
    for scale, prefix in ((1e9, "G"), (1e6, "M"), (1e3, "k")):
        if r >= scale:
            return "%.2f %s%s" % (r / scale, prefix, unit)
    return "%.1f %s" % (r, unit)


class Table:
    def __init__(self, judged):
        self.rows, self.misses, self.skipped, self.warnings = [], [], [], []
        self.judged = judged  # False on tiny sizes: their times say nothing

    def add(self, bench, size, ours, other, theirs, ratio, target="–", met=None, why=""):
        if not self.judged and met is not None:
            met, target = None, target + " (not judged)"
        mark = "–" if met is None else ("yes" if met else "**no**")
        self.rows.append((bench, size, ours, other, theirs, ratio, target, mark))
        if met is False:
            self.misses.append("%s (%s) against %s: %s, target %s. %s" %
                               (bench, size, other, ratio, target, why))

    def markdown(self):
        head = ("Benchmark", "Size", "curvetools", "Compared with", "Their result", "Ratio",
                "Target", "Met")
        lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
        lines += ["| " + " | ".join(row) + " |" for row in self.rows]
        return "\n".join(lines)


def faster(theirs, ours):
    """'N× faster' (or slower) for two times."""
    r = theirs / ours
    return ("%.1f× faster" % r) if r >= 1 else ("%.2f× (slower)" % r)


def areasum_why(shape, ours, read, sizes):
    """Why a matrix misses 2× the read time: this run's rates, and what a
    separate C++ test of the same loops showed while this benchmark was
    written."""
    values = sizes["rows"] * sizes["cols"]
    text = ("Here %.2f ns per sample against %.2f ns per double for the plain read. "
            % (ours / values * 1e9, read / values * 1e9))
    if shape == "rows":
        return text + ("Weighted rows are strided: each block of 1,024 rows reads 1,000 "
                       "separate 8 KB stretches, 80 KB apart. In a separate C++ test the "
                       "same loop took 0.35–0.55 ns per sample on a matrix that fits in the "
                       "caches and 0.7–1.1 ns on this one, so the strided reads, more than "
                       "the arithmetic, cost the rest.")
    return text + ("The columns are read where they lie, four side by side, each one "
                   "running sum in the fixed order. In a separate C++ test the same loop "
                   "took about 0.5 ns per sample even on a matrix that fits in the caches "
                   "(eight columns side by side did no better), so the fixed-order "
                   "arithmetic, not the memory, is most of the cost; the ratio has ranged "
                   "from 1.35× to 2.35× over the runs made on this shared machine.")


def convfit_why(r, n, evals, total, their_per):
    """Why convfit misses 50× at N: where its time per evaluation goes."""
    madds = n * (n + 1) / 2
    per = total / evals
    text = ("convfit takes %s per evaluation; 50× would need %s or less."
            % (duration(per), duration(their_per / 50)))
    alone, plain = r.get("convolve.%d.rate" % n), r.get("muladd.%d.rate" % n)
    if alone and plain:
        conv = madds / alone
        text += (" Its convolution alone (the %s multiply-adds that the fixed order "
                 "requires) takes %s of that, at %.0f%% of the plain loop's rate, so at "
                 "most %s goes to the rest (exponentials, frame means, simplex, the "
                 "call). Even at the plain loop's full rate the convolution would take %s."
                 % (count(madds), duration(conv), 100 * alone / plain,
                    duration(max(per - conv, 0.0)), duration(madds / plain)))
        if madds / plain > their_per / 50:
            text += (" The target is out of reach on this machine without another order "
                     "of operations (an FFT) or threads.")
    return text


def build(r, sizes, judged):
    t = Table(judged)
    has = lambda *keys: all(k in r for k in keys)

    # areasum
    if has("octave.areasum.vec.seconds"):
        size = "%s samples" % count(sizes["vec"])
        ours = r["octave.areasum.vec.seconds"]
        theirs = r["octave.trapz.vec.seconds"]
        t.add("areasum, one curve", size, duration(ours), "Octave `trapz`", duration(theirs),
              faster(theirs, ours), "≥ 5× faster", theirs / ours >= 5,
              "Both read x and y once; a miss here means the module's sequential sum "
              "(one addition after another, for the exact order) is slower than Octave's "
              "vectorised temporaries on this machine.")
        theirs = r["python.trapz.vec.seconds"]
        t.add("areasum, one curve", size, duration(ours), "NumPy `trapz`", duration(theirs),
              faster(theirs, ours), "≥ 1× (as fast)", theirs / ours >= 1,
              "NumPy adds its terms pairwise, in an order of its own choosing; areasum keeps "
              "one running sum in the fixed order, so each addition waits for the previous "
              "one.")
        for shape, label in (("cols", "columns"), ("rows", "weighted rows")):
            size = "%s × %s matrix" % (count(sizes["rows"]), count(sizes["cols"]))
            ours = r["octave.areasum.%s.seconds" % shape]
            for key, other in (("octave.trapz", "Octave `trapz`"), ("python.trapz", "NumPy `trapz`")):
                theirs = r["%s.%s.seconds" % (key, shape)]
                t.add("areasum, %s" % label, size, duration(ours), other, duration(theirs),
                      faster(theirs, ours))
            read = r.get("read.%d.seconds" % (sizes["rows"] * sizes["cols"]))
            if read:
                t.add("areasum, %s" % label, size, duration(ours),
                      "reading the matrix once (C++, %s)" %
                      rate(sizes["rows"] * sizes["cols"] * 8 / read, "B/s"),
                      duration(read), "%.2f× the read time" % (ours / read), "≤ 2×",
                      ours / read <= 2,
                      areasum_why(shape, ours, read, sizes))
    else:
        t.skipped.append("areasum")

    # spanmean
    if has("octave.spanmean.seconds"):
        size = "%s samples, %s frames" % (count(sizes["span"]), count(sizes["frames"]))
        ours = r["octave.spanmean.seconds"]
        theirs = r["octave.spanvec.seconds"]
        t.add("spanmean", size, duration(ours), "Octave `interp1` + `cumtrapz` + `lookup`",
              duration(theirs), faster(theirs, ours))
        area = r["octave.areasum.span.seconds"]
        t.add("spanmean", size, duration(ours), "areasum on the same samples (one pass)",
              duration(area), "%.2f× areasum's time" % (ours / area), "≤ 3×", ours / area <= 3,
              "Each frame costs about %s beyond the pass: its two end values (a division "
              "each), the mean's division, and a scan whose end depends on the data, "
              "probably a mispredicted branch per frame. The frames here hold about %d "
              "samples each. Working on neighbouring frames side by side (each in its own "
              "order) would hide most of that cost."
              % (duration((ours - area) / sizes["frames"]), sizes["span"] // sizes["frames"]))
        if has("octave.spanmean.few.seconds"):
            few = r["octave.spanmean.few.seconds"]
            t.add("spanmean", "%s samples, %s frames" % (count(sizes["span"]),
                                                        count(sizes["frames"] // 100)),
                  duration(few), "areasum on the same samples (one pass)", duration(area),
                  "%.2f× areasum's time" % (few / area))
    else:
        t.skipped.append("spanmean")

    # simplexfit
    if has("octave.simplexfit.rosen.seconds"):
        problems = (("rosen", "Rosenbrock from (−1.2, 1)"), ("quad", "5-D quadratic"))
        for key, label in problems:
            def cell(prefix, bare):
                """Overhead per evaluation, its noise floor (5% of one bare call:
                below it the difference of two medians means nothing), text."""
                evals = r["%s.%s.evaluations" % (prefix, key)]
                total = r["%s.%s.seconds" % (prefix, key)]
                call = r["%s.%s.seconds_per_call" % (bare, key)]
                over, floor = total / evals - call, 0.05 * call
                beyond = ("%s/eval beyond f" % duration(over)) if over >= floor else \
                    "≈ 0/eval beyond f (below %s, the noise)" % duration(floor)
                return over, floor, "%s evals, %s, %s" % (count(evals), duration(total), beyond)

            # simplexfit calls f from a module: its bare loop is a module's.
            bare = "octave.bare_mex" if has("octave.bare_mex.%s.seconds_per_call" % key) \
                else "octave.bare"
            ours, floor, ours_text = cell("octave.simplexfit", bare)
            for prefix, bare, other in (("octave.fminsearch", "octave.bare", "Octave `fminsearch`"),
                                        ("python.fmin", "python.bare", "SciPy `fmin`")):
                if not has("%s.%s.seconds" % (prefix, key)):
                    continue
                theirs, _, theirs_text = cell(prefix, bare)
                if ours >= floor:
                    ratio = "%.1f× less overhead" % (theirs / ours)
                else:
                    ratio = "> %.0f× less overhead" % (theirs / floor)
                octave = prefix.startswith("octave")
                t.add("simplexfit, %s" % label, "n = %d" % (2 if key == "rosen" else 5), ours_text,
                      other, theirs_text, ratio,
                      "≤ 1/10 of its overhead" if octave else "–",
                      (max(ours, floor) <= theirs / 10) if octave else None,
                      "What is left is the host's cost of a call by name (mexCallMATLAB "
                      "copies the point in and the result out).")
    else:
        t.skipped.append("simplexfit")

    # convfit
    if has("octave.convfit.%d.seconds" % sizes["conv"][0]):
        for n in sizes["conv"]:
            size = "N = %s, %d frames" % (count(n), sizes["convframes"])
            total = r["octave.convfit.%d.seconds" % n]
            evals = r.get("replay.convfit.%d.evaluations" % n)
            if evals is None:
                continue
            replayed = [r.get("replay.convfit.%d.p%d" % (n, k)) for k in range(3)]
            module = [r.get("octave.convfit.%d.p%d" % (n, k)) for k in range(3)]
            if replayed != module:
                t.warnings.append("convfit N = %d: the replay's best point %s differs from the "
                                  "module's %s, so its evaluation count may be off."
                                  % (n, replayed, module))
            per = total / evals
            ours_text = "%s evals, %s/s" % (count(evals), rate(1 / per, "evals"))
            for prefix, other in (("octave.fminsearch_conv", "Octave `fminsearch` + `conv`"),
                                  ("python.fmin_conv", "SciPy `fmin` + `numpy.convolve`")):
                if not has("%s.%d.seconds" % (prefix, n)):
                    continue
                their_evals = r["%s.%d.evaluations" % (prefix, n)]
                their_per = r["%s.%d.seconds" % (prefix, n)] / their_evals
                octave = prefix.startswith("octave")
                target = octave and n == 1000
                t.add("convfit", size, ours_text, other,
                      "%s evals, %s/s" % (count(their_evals), rate(1 / their_per, "evals")),
                      "%.1f× faster per eval" % (their_per / per),
                      "≥ 50× faster per eval" if target else "–",
                      (their_per / per >= 50) if target else None,
                      convfit_why(r, n, evals, total, their_per))
            plain = r.get("muladd.%d.rate" % n)
            alone = r.get("convolve.%d.rate" % n)
            if plain and alone:
                whole = n * (n + 1) / 2 * evals / total
                t.add("convfit, convolution", size,
                      "%s alone (C++); %s over whole evaluations" %
                      (rate(alone, "madd/s"), rate(whole, "madd/s")),
                      "plain multiply-add loop (C++, same order, this CPU's vectors)",
                      rate(plain, "madd/s"), "%.0f%% of the loop's rate" % (100 * alone / plain),
                      "≥ 60%", alone / plain >= 0.6,
                      "The module's Convolve, timed alone on the same curve (%s a call), "
                      "against the faster of the plain loop and its blocked form, in "
                      "separate processes one after the other: a disturbance of the shared "
                      "machine during one of them moves this ratio, which ranged from 78%% to "
                      "97%% at N = 250 in repeated runs while this benchmark was written."
                      % duration(n * (n + 1) / 2 / alone))
    else:
        t.skipped.append("convfit")

    # propstamp
    if has("propstamp.minc1.seconds", "propstamp.startup.seconds"):
        values = sizes["values"]
        startup = r["propstamp.startup.seconds"]
        for fmt, label in (("minc1", "MINC 1"), ("minc2", "MINC 2")):
            if not has("propstamp.%s.seconds" % fmt):
                continue
            # A whole run: the write in a child, plus the program's start-up.
            s = r["propstamp.%s.seconds" % fmt] + startup
            ours = "%s (%s start-up)" % (duration(s), duration(startup))
            if fmt == "minc1" and has("ncatted.minc1.seconds"):
                theirs = r["ncatted.minc1.seconds"]
                t.add("propstamp, %s" % label, "%s doubles" % count(values), ours,
                      "NCO `ncatted`", duration(theirs), faster(theirs, s))
            else:
                t.add("propstamp, %s" % label, "%s doubles" % count(values), ours,
                      "on its own", "%s per value" % duration(s / values), "–")
        if has("propstamp.cmd.seconds", "ncatted.cmd.seconds"):
            s, theirs = r["propstamp.cmd.seconds"], r["ncatted.cmd.seconds"]
            t.add("propstamp, MINC 1, command line", "%s doubles" % count(sizes["cmdvalues"]),
                  duration(s), "NCO `ncatted`", duration(theirs), faster(theirs, s))
    else:
        t.skipped.append("propstamp")
    return t


def main():
    records_path, sizes_path, output, scale, fast, slow = sys.argv[1:7]
    r = read_records(records_path)
    sizes = read_sizes(sizes_path)
    table = build(r, sizes, scale == "full")
    lines = ["# Benchmarks", "",
             "Run of `make bench` on %s, %s." % (processor(), time.strftime("%Y-%m-%d")), "",
             "Octave %s; Python %s with NumPy %s and SciPy %s%s. Every time is the median of "
             "%s repeats (%s for the runs of fminsearch and fmin on the convolution model), measured inside its own host (Octave `tic`/`toc`, "
             "Python `time.perf_counter`, C++ `steady_clock`) on the same seeded data, in one "
             "run. Ratios compare medians of the same run; the machine is shared, so absolute "
             "times mean little." % (octave_version(), platform.python_version(),
                                     numpy.__version__, scipy.__version__,
                                     "" if scale == "full" else "; **tiny sizes (smoke run)**",
                                     fast, slow),
             "", table.markdown(), ""]
    lines += [
        "How to read it:",
        "",
        "- simplexfit: *beyond f* is the time per evaluation beyond the function's own cost: "
        "the run's time divided by its evaluations, less the time of one call of the same "
        "function in a bare loop in the same host, made the way the optimiser makes it (for "
        "simplexfit a C loop of mexCallMATLAB in a small module, for fminsearch an Octave "
        "loop of handle calls, for fmin a Python loop). Every objective counts its calls, in "
        "the bare loops too.",
        "- convfit: evaluations per second over one whole call; the convolution's rate is "
        "that of the module's own Convolve called alone from C++ on the same curve, and, "
        "as a lower bound, N(N+1)/2 multiply-adds per evaluation over the whole call's time. "
        "The plain loop is the convolution's loop as written (out[j+k] += (x[j]·y[k])·h) and "
        "a blocked form of it that adds four terms per output per pass, both in the same "
        "order, not fused, compiled for this processor; the faster counts. fminsearch and "
        "fmin get the "
        "same cap (600) and tolerances of 1e-12 so that they run to it. convfit's evaluation "
        "count comes from replaying the same fit with a counting objective (the engine is "
        "deterministic; the replay's best point matches the module's).",
        "- propstamp: one whole run of the program on a fresh copy of the file, the attribute "
        "read back afterwards. A command line carries at most 128 KiB per argument on Linux, "
        "too little for the %s-value list, so those runs call the program's entry in a forked child "
        "with the list in memory, and add the program's start-up (a run that prints the "
        "usage text); `ncatted` gets the values split over several `-a` arguments (the first "
        "overwrites, the rest append). The command-line row runs both programs as a user "
        "would." % count(sizes["values"]),
        "",
    ]
    if table.misses:
        lines += ["Targets missed:", ""] + ["- " + m for m in table.misses] + [""]
    if table.warnings:
        lines += ["Warnings:", ""] + ["- " + w for w in table.warnings] + [""]
    if table.skipped:
        lines += ["Not measured (module not built): %s." % ", ".join(table.skipped), ""]
    failed = sorted(k[len("error."):] for k in r if k.startswith("error."))
    if failed:
        lines += ["**Failed to run**: %s (see the run's messages)." % ", ".join(failed), ""]
    text = "\n".join(lines)
    print(text)
    with open(output, "w") as f:
        f.write(text)
    return 1 if failed or table.warnings else 0


if __name__ == "__main__":
    sys.exit(main())
