#!/bin/bash
# run_package_tests.sh SOURCE BUILD [OCTAVE_DIR]: installs the Python package
# from SOURCE/python into a fresh virtual environment in BUILD/venv (made
# with Debian's /usr/bin/python3, its packages visible), checks that it
# imports with the VERSION file's version, then runs the pytest suite.
# Everything it writes stays in BUILD: the engine's build, pip's and
# pytest's temporary files.
set -euo pipefail
source=$1
build=$2
octave_dir=${3:-}
mkdir -p "$build"
export TMPDIR="$build/tmp"
rm -rf "$build/venv" "$TMPDIR"
mkdir -p "$TMPDIR"
/usr/bin/python3 -m venv --system-site-packages "$build/venv"
python="$build/venv/bin/python"
export CURVETOOLS_ENGINE_BUILD="$build/engine"
export CURVETOOLS_BUILD_JOBS=${CURVETOOLS_BUILD_JOBS:-4}
export PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_CACHE_DIR=1
"$python" -m pip install --quiet --no-build-isolation "$source/python"
expected=$(head -n 1 "$source/VERSION" | tr -d '[:space:]')
# Outside the source tree, so that the installed package is the one imported.
cd "$build"
got=$("$python" -c "import curvetools; print(curvetools.__version__)")
if [ "$got" != "$expected" ]; then
  echo "curvetools.__version__ is '$got', VERSION says '$expected'" >&2
  exit 1
fi
echo "curvetools $got installed in $build/venv"
status=0
CURVETOOLS_OCTAVE_DIR="$octave_dir" "$python" -m pytest -q -p no:cacheprovider \
  --basetemp="$TMPDIR/pytest" --rootdir="$source/tests/python" "$source/tests/python" || status=$?
rm -rf "$TMPDIR"
exit $status
