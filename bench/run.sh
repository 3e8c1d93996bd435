#!/usr/bin/env bash
# Benchmarks against the tools users would pick instead, in one run on the
# same seeded data; prints one Markdown table and writes it to a file.
#
# usage: bench/run.sh BUILD_DIR [--tiny] [--out FILE]
#   BUILD_DIR  a configured and built tree (the Octave modules in
#              BUILD_DIR/octave, the helper programs in BUILD_DIR/bench)
#   --tiny     tiny sizes and single repeats: checks that every part still
#              runs, says nothing about speed
#   --out      where the table goes (default bench/results.md)
# Benchmarks never fail on speed; the script fails only when a part cannot run.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ $# -lt 1 ]; then
  sed -n '5,11p' "${BASH_SOURCE[0]}" >&2
  exit 2
fi
source "$here/options.sh"
bench_options run.sh "$here/results.md" "$@"
# Repeats: fast for cheap cases (three times as many for the pairs timed in
# turn), slow for the fits that take seconds.
if [ $scale = full ]; then fast=7; slow=3; else fast=1; slow=1; fi

python=(/usr/bin/python3 -B)  # -B: no byte-code files in the source tree
octave=(octave-cli --norc --no-history --quiet --no-window-system)
limits=$build/bench/octave/bench_limits.mex
fitlib=$build/bench/bench_fitlib.so
for helper in "$limits" "$fitlib"; do
  if [ ! -e "$helper" ]; then
    echo "run.sh: $helper is missing; build the tree first (make build)" >&2
    exit 1
  fi
done
# One core for the whole run (BENCH_CORE, the last one by default; "none"
# for no pinning): the limits and the calls they bound then share it, no
# run migrates between cores, and every peer runs on one thread as the
# modules do.
core=${BENCH_CORE:-$(( $(nproc) - 1 ))}
pin=()
if command -v taskset > /dev/null && [ "$core" != none ]; then
  pin=(taskset -c "$core")
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/curvetools-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/data"
records=$work/records.tsv
: > "$records"
step() { echo "== $*" >&2; }

step "data ($scale sizes)"
"${python[@]}" "$here/python/make_data.py" "$work/data" $scale

step "Octave (limits in the same process)"
"${pin[@]}" "${octave[@]}" --eval "addpath('$build/octave'); addpath('$build/bench/octave'); \
  addpath('$here/octave'); \
  run_octave_bench('$work/data', '$records', $fast, $slow)"

step "Python"
(cd "$here/python" && "${pin[@]}" "${python[@]}" run_python_bench.py "$work/data" "$records" \
  $fast $slow "$fitlib")

stamp=$build/bench/bench_propstamp
if [ -x "$stamp" ]; then
  step "propstamp"
  "$stamp" "$work" "$work/data/stamp_values.bin" "$work/data/stamp_cmdvalues.bin" $fast \
    >> "$records"
fi

if [ -x "$build/tools/voxelfit/voxelfit" ] && [ -x "$build/tests/tools/voxelfit/voxelfit_phantom" ]; then
  step "voxelfit (its own table, beside the main one)"
  bash "$here/voxelfit_bench.sh" "$build" $([ $scale = tiny ] && echo --tiny) \
    --out "$(dirname "$out")/voxelfit_results.md"
fi

step "report"
"${python[@]}" "$here/report.py" "$records" "$work/data/sizes.txt" "$out" $scale $fast $slow
if [ -f "$here/batch/run.sh" ]; then
  step "batches (appended to the report)"
  bash "$here/batch/run.sh" "$build" "$work" $scale "$out"
  step "Python package (appended to the report)"
  bash "$here/python_package/run.sh" "$build" "$work" $scale "$out"
fi

# Its own section after the table (bench/octave/bench_mincread.m).
if [ -f "$build/octave/mincread.mex" ] && command -v mincextract > /dev/null; then
  step "mincread"
  "${octave[@]}" --eval "addpath('$build/octave'); addpath('$here/octave'); \
    bench_mincread('$work', '$scale', $slow)" | tee -a "$out"
fi
echo "written to $out" >&2
