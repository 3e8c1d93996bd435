#!/usr/bin/env bash
# The batch benchmark (bench/run.sh calls it after its own report): convfit
# on many curves per call against single calls, by thread count, and
# against fminsearch through pararrayfun and SciPy's fmin through
# multiprocessing on the same cores; appends its table to the results file.
#
# usage: bench/batch/run.sh BUILD_DIR WORK_DIR full|tiny OUT_FILE
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$1 work=$2 scale=$3 out=$4
if [ "$scale" = full ]; then repeats=3; else repeats=1; fi
python=(/usr/bin/python3 -B)
octave=(octave-cli --norc --no-history --quiet --no-window-system)
cores=$(nproc)
data=$work/batch
mkdir -p "$data"
records=$data/records.tsv
: > "$records"

echo "== batch: voxel set ($scale sizes)" >&2
"${python[@]}" "$here/make_voxels.py" "$data" "$scale"
echo "== batch: Octave (convfit batches, fminsearch via pararrayfun)" >&2
"${octave[@]}" --eval "addpath('$build/octave'); addpath('$here/../octave'); addpath('$here'); \
  run_batch_octave('$data', '$records', $repeats, $cores)"
echo "== batch: Python (fmin via multiprocessing)" >&2
"${python[@]}" "$here/run_batch_python.py" "$data" "$records" "$cores"
"${python[@]}" "$here/report_batch.py" "$records" "$out" "$scale" "$repeats"
