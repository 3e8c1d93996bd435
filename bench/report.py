"""Turns the benchmark's "key<TAB>value" records into one Markdown table of
medians and ratios, printed and written to a file.

A key recorded once per repeat has one value per repeat, in order.  A ratio
is the median of its per-repeat ratios, with their range (min–max) beside
it: for two things timed in turn, repeat r of one against repeat r of the
other.

usage: report.py RECORDS SIZES OUTPUT SCALE FAST SLOW"""
import os
import platform
import statistics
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
            records.setdefault(key, []).append(float(value))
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
    if abs(s) >= 1.0:
        return "%.2f s" % s
    if abs(s) >= 1e-3:
        return "%.2f ms" % (s * 1e3)
    if abs(s) >= 1e-6:
        return "%.1f µs" % (s * 1e6)
    return "%.0f ns" % (s * 1e9)


def count(n):
    return "{:,}".format(int(n))


def rate(r, unit):
    for scale, prefix in ((1e9, "G"), (1e6, "M"), (1e3, "k")):
        if r >= scale:
            return "%.2f %s%s" % (r / scale, prefix, unit)
    return "%.1f %s" % (r, unit)


class Ratio:
    """The per-repeat values of a ratio: its median and its range."""

    def __init__(self, values):
        self.values = list(values)
        self.median = statistics.median(self.values)
        self.low, self.high = min(self.values), max(self.values)

    def text(self, form="%.2f×"):
        return "%s (%s–%s)" % (form % self.median, form % self.low, form % self.high)

    def percent(self):
        return "%.0f%% (%.0f–%.0f%%)" % (100 * self.median, 100 * self.low, 100 * self.high)


def paired(a, b, fn=lambda x, y: x / y):
    """fn of repeat r of a and repeat r of b, for every r they share."""
    return Ratio(fn(x, y) for x, y in zip(a, b))


def faster(theirs, ours):
    """'N× faster' (or slower) for two lists of per-repeat times."""
    r = paired(theirs, ours)
    return r, (r.text("%.1f×") + " faster") if r.median >= 1 else (r.text("%.2f×") + " (slower)")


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


def med(values):
    return statistics.median(values)


def build_areasum(t, r, sizes):
    size = "%s samples" % count(sizes["vec"])
    ours = r["octave.areasum.vec.seconds"]
    for key, other, target, goal in (("octave.trapz.vec.seconds", "Octave `trapz`", "≥ 5× faster", 5),
                                     ("python.trapz.vec.seconds", "NumPy `trapz`", "≥ 1× (as fast)", 1)):
        if key not in r:
            continue
        ratio, text = faster(r[key], ours)
        t.add("areasum, one curve", size, duration(med(ours)), other, duration(med(r[key])), text,
              target, ratio.median >= goal,
              "areasum keeps one running sum in the fixed order, so each addition waits for "
              "the previous one.")
    for shape, label in (("cols", "columns"), ("rows", "weighted rows")):
        size = "%s × %s matrix" % (count(sizes["rows"]), count(sizes["cols"]))
        ours = r["octave.areasum.%s.seconds" % shape]
        for key, other in (("octave.trapz", "Octave `trapz`"), ("python.trapz", "NumPy `trapz`")):
            theirs = r.get("%s.%s.seconds" % (key, shape))
            if theirs:
                t.add("areasum, %s" % label, size, duration(med(ours)), other,
                      duration(med(theirs)), faster(theirs, ours)[1])
        read = r.get("octave.read.%s.seconds" % shape)
        if read:
            mine = r["octave.areasum.%s.paired_seconds" % shape]
            ratio = paired(mine, read)
            bytes_read = sizes["rows"] * sizes["cols"] * 8
            t.add("areasum, %s" % label, size, duration(med(mine)),
                  "reading the matrix once (in Octave's process, in turn; %s, %s)"
                  % (path_name(r, "limit"), rate(bytes_read / med(read), "B/s")),
                  duration(med(read)), ratio.text() + " the read time", "≤ 2×",
                  ratio.median <= 2,
                  "%.2f ns per sample against %.2f ns per double for the read."
                  % (med(mine) / (bytes_read / 8) * 1e9, med(read) / (bytes_read / 8) * 1e9))


def build_spanmean(t, r, sizes):
    for layout, label in (("even", "even frames back to back"),
                          ("gaps", "irregular frames with gaps"),
                          ("every", "frames, each followed by a gap and the samples irregular")):
        key = "octave.spanmean.%s.seconds" % layout
        if key not in r:
            continue
        size = "%s samples, %s %s" % (count(sizes["span"]), count(sizes["frames"]), label)
        ours = r[key]
        vec = r.get("octave.spanvec.%s.seconds" % layout)
        if vec:
            t.add("spanmean", size, duration(med(ours)), "Octave `interp1` + `cumtrapz` + `lookup`",
                  duration(med(vec)), faster(vec, ours)[1])
        area = r["octave.areasum.span_%s.seconds" % layout]
        ratio = paired(ours, area)
        t.add("spanmean", size, duration(med(ours)), "areasum on the same samples (one pass, in turn)",
              duration(med(area)), ratio.text() + " areasum's time", "≤ 3×", ratio.median <= 3,
              "Each frame costs about %s beyond the pass."
              % duration((med(ours) - med(area)) / sizes["frames"]))
    if "octave.spanmean.few.seconds" in r and "octave.areasum.span_even.seconds" in r:
        few = r["octave.spanmean.few.seconds"]
        area = r["octave.areasum.span_even.seconds"]
        t.add("spanmean", "%s samples, %s frames" % (count(sizes["span"]), count(sizes["frames"] // 100)),
              duration(med(few)), "areasum on the same samples (one pass)", duration(med(area)),
              paired(few, area).text() + " areasum's time")


def build_simplexfit(t, r):
    problems = (("rosen", "Rosenbrock from (−1.2, 1)", 2), ("quad", "5-D quadratic", 5))
    for key, label, n in problems:
        if "octave.simplexfit.%s.seconds" % key not in r:
            continue

        def overhead(prefix, bare):
            """Per-repeat time per evaluation beyond the function's own cost,
            from the long runs timed in turn with a bare loop of as many
            calls."""
            fits = r.get("%s_long.%s.seconds" % (prefix, key))
            bares = r.get("%s_long.%s.seconds" % (bare, key))
            if not fits or not bares:
                return None
            evals = r["%s_long.%s.evaluations" % (prefix, key)][0]
            return [(f - b) / evals for f, b in zip(fits, bares)], evals

        def text(prefix, over):
            evals = r["%s.%s.evaluations" % (prefix, key)][0]
            total = med(r["%s.%s.seconds" % (prefix, key)])
            s = "%s evals, %s" % (count(evals), duration(total))
            if over:
                values, long_evals = over
                s += "; beyond f: %s/eval (%s – %s) over %s evals" % (
                    duration(med(values)), duration(min(values)), duration(max(values)),
                    count(long_evals))
            return s

        # simplexfit's own share per evaluation, measured inside the process
        # (the call less the time inside its calls of the function).
        own = r.get("octave.simplexfit_own.%s.seconds_per_eval" % key)
        ours = (own, r["octave.simplexfit_long.%s.evaluations" % key][0]) if own else None
        engine = r.get("octave.engine.%s.seconds_per_eval" % key)
        ours_text = text("octave.simplexfit", ours)
        mine = ours[0] if ours else None
        if engine:
            ours_text += "; the engine alone (C objective): %s/eval (%s – %s)" % (
                duration(med(engine)), duration(min(engine)), duration(max(engine)))
        for prefix, bare, other, judged in (("octave.fminsearch", "octave.bare", "Octave `fminsearch`", True),
                                            ("python.fmin", "python.bare", "SciPy `fmin`", False)):
            if "%s.%s.seconds" % (prefix, key) not in r:
                continue
            theirs = overhead(prefix, bare)
            ratio_text, met = "–", None
            if mine and theirs:
                ratio = paired(theirs[0], mine)
                ratio_text = ratio.text("%.0f×") + " less overhead"
                met = (ratio.median >= 10) if judged else None
            t.add("simplexfit, %s" % label, "n = %d" % n, ours_text, other,
                  text(prefix, theirs), ratio_text, "≤ 1/10 of its overhead" if judged else "–", met,
                  "What is left is the host's cost of a call by name.")


PATH_NAMES = {0: "plain loop", 128: "SSE2", 256: "AVX2", 512: "AVX-512"}


def path_name(r, part):
    """The instruction set that part ran on, from its recorded vector width."""
    bits = r.get("octave.path_bits.%s" % part)
    return PATH_NAMES.get(int(bits[0]), "%d-bit" % bits[0]) if bits else "unknown"


def build_convfit(t, r, sizes):
    peers = (("octave", "octave.fminsearch_conv", "Octave `fminsearch` + `conv`, `interp1` frame means"),
             ("octave", "octave.fminsearch_conv_weights", "Octave `fminsearch` + `conv`, frame weights"),
             ("python", "python.fmin_conv", "SciPy `fmin` + `numpy.convolve`, `interp` frame means"),
             ("python", "python.fmin_conv_weights", "SciPy `fmin` + `numpy.convolve`, frame weights"),
             ("python", "python.fmin_fft_weights", "SciPy `fmin` + `fftconvolve`, frame weights"))
    for n in sizes["conv"]:
        if "octave.convfit.%d.seconds" % n not in r and "python.convfit.%d.seconds" % n not in r:
            continue
        size = "N = %s, %d frames" % (count(n), sizes["convframes"])
        terms = n * (n + 1) / 2
        if "octave.convfit.%d.kernel_p" % n in r and \
                r["octave.convfit.%d.kernel_p" % n] != r["octave.convfit.%d.p" % n]:
            t.warnings.append("convfit N = %d: the kernel library's best point %s differs from "
                              "the module's %s, so its evaluation count may be off."
                              % (n, r["octave.convfit.%d.kernel_p" % n], r["octave.convfit.%d.p" % n]))
        strongest = None
        for host, prefix, other in peers:
            ours_key = "%s.convfit.%d" % (host, n)
            if "%s.%d.seconds" % (prefix, n) not in r or "%s.seconds" % ours_key not in r:
                continue
            ours = r["%s.seconds" % ours_key]
            evals = r["%s.evaluations" % ours_key][0]
            cost = r["%s.cost" % ours_key][0]
            costs = [cost] + r.get("%s.convfit_recursive.%d.cost" % (host, n), [])
            target = max(costs) * (1 + 1e-9)
            theirs = r["%s.%d.seconds" % (prefix, n)]
            their_evals = r["%s.%d.evaluations" % (prefix, n)]
            their_cost = r["%s.%d.cost" % (prefix, n)]
            reached = all(c <= target for c in their_cost)
            full = paired(theirs, ours)
            per = Ratio((s / e) / (o / evals) for s, e, o in zip(theirs, their_evals, ours))
            t.add("convfit, full fit", size,
                  "%s, %s evals, cost %.6g" % (duration(med(ours)), count(evals), cost), other,
                  "%s, %s evals, cost %.6g%s" % (duration(med(theirs)), count(med(their_evals)),
                                                 max(their_cost), "" if reached else
                                                 " (**did not reach convfit's cost**)"),
                  "their time over ours: full fit %s, per eval %s"
                  % (full.text("%.2f×"), per.text("%.2f×")))
            if reached and (strongest is None or med(theirs) < med(strongest[1])):
                strongest = (host, theirs, other)
        if strongest:
            host, theirs, other = strongest
            # convfit's options on the same host as the strongest peer, timed
            # in turn with it; the faster one that reached the target counts.
            options = [("direct", r["%s.convfit.%d.seconds" % (host, n)],
                        r["%s.convfit.%d.cost" % (host, n)][0])]
            if "%s.convfit_recursive.%d.seconds" % (host, n) in r:
                options.append(("recursive", r["%s.convfit_recursive.%d.seconds" % (host, n)],
                                r["%s.convfit_recursive.%d.cost" % (host, n)][0]))
            for name, seconds, cost in options[1:]:
                t.add("convfit, %s option, full fit" % name, size,
                      "%s, %s evals, cost %.6g" % (duration(med(seconds)), count(r[
                          "%s.convfit_%s.%d.evaluations" % (host, name, n)][0]), cost),
                      "convfit, direct (in turn)", duration(med(options[0][1])),
                      paired(options[0][1], seconds).text("%.2f×") + " faster")
            name, seconds, cost = min(options, key=lambda o: med(o[1]))
            full = paired(theirs, seconds)
            t.add("convfit vs the strongest peer", size,
                  "%s option: %s, cost %.6g" % (name, duration(med(seconds)), cost), other,
                  "%s to convfit's cost" % duration(med(theirs)),
                  full.text("%.2f×") + " their time over ours",
                  "≥ 1× per full fit", full.median >= 1,
                  "The direct sum costs N(N+1)/2 = %s multiply-adds per evaluation in the fixed "
                  "order; an FFT costs O(N log N)." % count(terms))
        # The limits, measured in Octave's process in turn with the fits.
        limit = r.get("octave.limit_terms.%d.rate" % n)
        if limit:
            alone = paired(r["octave.convolve.%d.rate" % n], limit)
            limit_text = "term limit: (x·y)·h + s in registers, %s (in turn)" % path_name(r, "limit")
            t.add("convfit, convolution alone", size,
                  "%s (Convolve on %s)" % (rate(med(r["octave.convolve.%d.rate" % n]), "terms/s"),
                                           path_name(r, "convolve")),
                  limit_text, rate(med(limit), "terms/s"),
                  alone.percent() + " of the limit", "≥ 90%", alone.median >= 0.9,
                  "The kernel's Convolve on the fit's input curve; each term is two multiplies "
                  "and an add in the fixed order, which the limit forms with no memory traffic. "
                  "The blocked multiply-add loop (four terms to an output per pass, tiles of "
                  "1,024 outputs, the same order) reaches %s here: short rows cost Convolve its "
                  "passes' set-up at small N, and from N = 3,000 its outputs and kernel no "
                  "longer fit the first-level cache, so each pass streams them from the second."
                  % paired(r["octave.muladd.%d.rate" % n], limit).percent())
            ours = r["octave.convfit.%d.seconds" % n]
            evals = r["octave.convfit.%d.evaluations" % n][0]
            whole = paired([evals * terms / s for s in ours], limit)
            t.add("convfit, whole fits", size,
                  "%s (Convolve on %s, exponential %s, frame means %s)"
                  % (rate(evals * terms / med(ours), "terms/s"), path_name(r, "convolve"),
                     path_name(r, "exp"), path_name(r, "frames")),
                  "the same term limit (%s)" % path_name(r, "limit"), rate(med(limit), "terms/s"),
                  whole.percent() + " of the limit")
            plain = paired(r["octave.muladd.%d.rate" % n], limit)
            t.add("multiply-add loop (C++, fixed order)", size,
                  "–", "the same term limit (%s)" % path_name(r, "limit"), rate(med(r["octave.muladd.%d.rate" % n]), "terms/s"),
                  plain.percent() + " of the limit")


def build_propstamp(t, r, sizes):
    values = sizes["values"]
    startup = med(r["propstamp.startup.seconds"])
    for fmt, label in (("minc1", "MINC 1"), ("minc2", "MINC 2")):
        if "propstamp.%s.seconds" % fmt not in r:
            continue
        # A whole run: the write in a child, plus the program's start-up.
        s = [v + startup for v in r["propstamp.%s.seconds" % fmt]]
        ours = "%s (%s start-up)" % (duration(med(s)), duration(startup))
        if fmt == "minc1" and "ncatted.minc1.seconds" in r:
            theirs = r["ncatted.minc1.seconds"]
            t.add("propstamp, %s" % label, "%s doubles" % count(values), ours, "NCO `ncatted`",
                  duration(med(theirs)), faster(theirs, s)[1])
        else:
            t.add("propstamp, %s" % label, "%s doubles" % count(values), ours, "on its own",
                  "%s per value" % duration(med(s) / values), "–")
    if "propstamp.cmd.seconds" in r and "ncatted.cmd.seconds" in r:
        s, theirs = r["propstamp.cmd.seconds"], r["ncatted.cmd.seconds"]
        t.add("propstamp, MINC 1, command line", "%s doubles" % count(sizes["cmdvalues"]),
              duration(med(s)), "NCO `ncatted`", duration(med(theirs)), faster(theirs, s)[1])


def build(r, sizes, judged):
    t = Table(judged)
    for name, key, part in (("areasum", "octave.areasum.vec.seconds", lambda: build_areasum(t, r, sizes)),
                            ("spanmean", "octave.spanmean.even.seconds", lambda: build_spanmean(t, r, sizes)),
                            ("simplexfit", "octave.simplexfit.rosen.seconds", lambda: build_simplexfit(t, r)),
                            ("convfit", "octave.convfit.%d.p" % sizes["conv"][0],
                             lambda: build_convfit(t, r, sizes)),
                            ("propstamp", "propstamp.startup.seconds", lambda: build_propstamp(t, r, sizes))):
        if key in r:
            part()
        else:
            t.skipped.append(name)
    return t


def main():
    records_path, sizes_path, output, scale, fast, slow = sys.argv[1:7]
    r = read_records(records_path)
    sizes = read_sizes(sizes_path)
    table = build(r, sizes, scale == "full")
    lines = ["# Benchmarks", "",
             "Run of `make bench` on %s, %s, a machine shared with other developers' builds; "
             "the whole run was pinned to one core." % (processor(), time.strftime("%Y-%m-%d")), "",
             "Octave %s; Python %s with NumPy %s and SciPy %s%s. Every case is timed %s times "
             "(%s for the fits that take seconds), inside its own host (Octave `tic`/`toc`, "
             "Python `time.perf_counter`) on the same seeded data, in one run. A time is the "
             "median of its repeats; a ratio is the median of its per-repeat ratios, with their "
             "range (min–max) in brackets. Limits are measured in the same process as what they "
             "bound, in turn with it." % (octave_version(), platform.python_version(),
                                          numpy.__version__, scipy.__version__,
                                          "" if scale == "full" else "; **tiny sizes (smoke run)**",
                                          fast, slow),
             "", table.markdown(), ""]
    lines += [
        "How to read it:",
        "",
        "- areasum against the read: the same matrix read by a sum in eight streams with a "
        "vector accumulator each (-O3 -march=native), the fastest of three passes, from a "
        "small module in the same Octave process, timed in turn with areasum.",
        "- spanmean: the even layout has back-to-back frames of one length; the irregular one "
        "has lengths from 0.2 to 1.8 times the mean, half of them followed by a gap of up to "
        "one mean length; in the last one every frame (0.2 to 1.8 times the mean) is followed "
        "by a gap of 0.05 to 1 mean length. The samples are irregular in all three (steps of "
        "0.5 to 1.5).",
        "- simplexfit: *beyond f* is the time per evaluation beyond the function's own cost. "
        "For simplexfit it is measured inside Octave's process: a copy of the module whose "
        "calls of the function are timed clock to clock, run to 20,000 evaluations "
        "(tolerances that never hold); the whole call less the time inside those calls, less "
        "one clock read per call (read in the same run), over the evaluations. For fminsearch "
        "and fmin, which have no such seam, it is a run forced to 20,000 evaluations less a "
        "bare loop of as many calls made the way the optimiser makes them (an Octave loop of "
        "handle calls, a Python loop), the two timed in turn, per repeat. Every objective "
        "counts its calls, in the bare loops too. The engine alone is the kernel's simplex on "
        "the same problem written in C, run to 20,000 evaluations.",
        "- convfit, full fit: convfit with its fixed settings, and each peer run until one of "
        "its evaluations reaches convfit's cost (tolerances too small to stop it earlier, a cap "
        "of 5,000 evaluations, 1,500 from N = 3,000), so both end at the same cost; the cost "
        "column is the highest a peer's repeats ended at. Per eval is the fit's time over its "
        "evaluations. Octave peers are timed in turn with the convfit module in Octave; SciPy "
        "peers in turn with the same fit called from Python through the kernel library "
        "(ctypes). Frame weights are a sparse matrix built once per fit, outside the timing. "
        "The peers weigh the input by |p2| where convfit raises a negative p2 to 0: with "
        "max(p2, 0) instead, Octave's fminsearch stalls in the flat region at 1.3 to 1.9 "
        "times convfit's cost.",
        "- convfit limits: the term limit is the most convolution terms (x·y)·h + s per second "
        "that this core forms with every operand in registers (twelve independent sums of "
        "vectors as wide as the processor has, -O3 -march=native, nothing fused; the row names "
        "the instruction set, and each fit row the path that Convolve, the exponential and the "
        "frame means ran on): a convolution "
        "in the fixed order needs the same operations per term and memory besides, so no "
        "ratio to it can exceed 100%. It is measured in Octave's process between the fits. "
        "*Whole fits* counts N(N+1)/2 terms per evaluation over the whole call's time, the "
        "exponentials, frame means, simplex and the call included. The multiply-add loop is "
        "the convolution's loop as written and a blocked form, the faster of the two.",
        "- propstamp: one whole run of the program on a fresh copy of the file, the attribute "
        "read back afterwards. A command line carries at most 128 KiB per argument on Linux, "
        "too little for the %s-value list, so those runs call the program's entry in a forked "
        "child with the list in memory, and add the program's start-up (a run that prints the "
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
