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
build=$(cd "$1" && pwd)
shift
scale=full
out=$here/results.md
while [ $# -gt 0 ]; do
  case $1 in
    --tiny) scale=tiny ;;
    --out) out=$2; shift ;;
    *) echo "run.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
# Repeats: fast for cheap cases (three times as many for the C++ loops and
# for the pairs timed in turn), slow for the fits that take seconds.
if [ $scale = full ]; then fast=7; slow=3; else fast=1; slow=1; fi

python=(/usr/bin/python3 -B)  # -B: no byte-code files in the source tree
octave=(octave-cli --norc --no-history --quiet --no-window-system)
machine=$build/bench/bench_machine
if [ ! -x "$machine" ]; then
  echo "run.sh: $machine is missing; build the tree first (make build)" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/curvetools-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/data"
records=$work/records.tsv
: > "$records"
step() { echo "== $*" >&2; }

step "data ($scale sizes)"
"${python[@]}" "$here/python/make_data.py" "$work/data" $scale
size() { awk -v k="$1" '$1 == k { print $2 }' "$work/data/sizes.txt"; }
conv_sizes=$(size conv | tr , ' ')

step "machine limits (C++)"
for n in $conv_sizes; do
  "$machine" muladd "$n" $((3 * fast)) >> "$records"
done
"$machine" read $(( $(size rows) * $(size cols) )) $fast >> "$records"

step "Octave"
"${octave[@]}" --eval "addpath('$build/octave'); addpath('$build/bench/octave'); \
  addpath('$here/octave'); \
  run_octave_bench('$work/data', '$records', $fast, $slow)"

step "Python"
(cd "$here/python" && "${python[@]}" run_python_bench.py "$work/data" "$records" $fast $slow)

replay=$build/bench/bench_convfit_replay
if [ -x "$replay" ] && grep -q '^octave\.convfit\.' "$records"; then
  step "convfit evaluations (replay) and its convolution alone (C++)"
  for n in $conv_sizes; do
    "$replay" "$work/data" "$n" $((3 * fast)) >> "$records"
  done
fi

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

# Its own section after the table (bench/octave/bench_mincread.m).
if [ -f "$build/octave/mincread.mex" ] && command -v mincextract > /dev/null; then
  step "mincread"
  "${octave[@]}" --eval "addpath('$build/octave'); addpath('$here/octave'); \
    bench_mincread('$work', '$scale', $slow)" | tee -a "$out"
fi
if [ -f "$here/batch/run.sh" ]; then
  step "batches (appended to the report)"
  bash "$here/batch/run.sh" "$build" "$work" $scale "$out"
fi
echo "written to $out" >&2
