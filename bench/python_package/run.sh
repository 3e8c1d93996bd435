#!/usr/bin/env bash
# The Python package's rows (bench/run.sh calls it after the batch
# benchmark, whose voxel set it reuses): a batch through curvetools.convfit
# against SciPy's fmin with fftconvolve per curve over multiprocessing on
# every core, and the overhead of one small convfit call from Python against
# the same call from Octave.  Installs the package into a virtual
# environment in WORK_DIR first; appends its table to the results file.
#
# usage: bench/python_package/run.sh BUILD_DIR WORK_DIR full|tiny OUT_FILE
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$1 work=$2 scale=$3 out=$4
if [ "$scale" = full ]; then repeats=5; else repeats=1; fi
octave=(octave-cli --norc --no-history --quiet --no-window-system)
data=$work/batch
folder=$work/python_package
records=$folder/records.tsv
rm -rf "$folder" && mkdir -p "$folder"
: > "$records"

echo "== python package: install" >&2
/usr/bin/python3 -m venv --system-site-packages "$folder/venv"
CURVETOOLS_ENGINE_BUILD=$build/tests/python/engine TMPDIR=$folder \
  "$folder/venv/bin/pip" install --quiet --no-index --no-build-isolation "$here/../../python"
python=("$folder/venv/bin/python" -B)
echo "== python package: convfit batch, SciPy fmin + fftconvolve, call overhead" >&2
(cd "$folder" && "${python[@]}" "$here/bench_package.py" "$data" "$records" "$scale" "$repeats")
echo "== python package: the same small call from Octave" >&2
"${octave[@]}" --eval "addpath('$build/octave'); addpath('$here'); \
  call_overhead_octave('$records', $repeats)"
"${python[@]}" "$here/report_package.py" "$records" "$out" "$scale"
