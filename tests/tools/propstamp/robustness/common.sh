# Shared by the propstamp robustness scripts: sourced with the build folder
# as $1 (default: build).  Sets PROPSTAMP, FIXTURE, WORK (a fresh folder,
# removed on exit, for the scripts' own files) and RUN (the folder in which
# each run's file f.mnc lives, and nothing else), and defines the checks
# every script applies after a run.

BUILD=${1:-build}
# PROPSTAMP_UNDER_TEST runs another build of the program (an older one, to
# show what a script finds there).
PROPSTAMP=${PROPSTAMP_UNDER_TEST:-$BUILD/tools/propstamp/propstamp}
FIXTURE=$BUILD/tests/tools/propstamp/propstamp_minc_fixture
for tool in "$PROPSTAMP" "$FIXTURE"; do
  [ -x "$tool" ] || { echo "$0: $tool not built (cmake --build $BUILD)" >&2; exit 2; }
done
for tool in ncdump h5dump; do
  command -v $tool >/dev/null || { echo "$0: $tool not found (Debian: netcdf-bin, hdf5-tools)" >&2; exit 2; }
done
PROPSTAMP=$(realpath "$PROPSTAMP")
FIXTURE=$(realpath "$FIXTURE")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/propstamp_robust_XXXXXX")
trap 'rm -rf "$WORK"' EXIT
RUN=$WORK/run
mkdir "$RUN"
LOG=${LOG:-$WORK/faults.log}
FAULTS=0

# The format's own dump tool reads the whole header: fmt file
readable() {
  if [ "$1" = 1 ]; then ncdump -h "$2" >/dev/null 2>&1; else h5dump -H "$2" >/dev/null 2>&1; fi
}

# One fault: printed at once and counted.
fault() {
  FAULTS=$((FAULTS + 1))
  echo "FAULT: $*" | tee -a "$LOG" >&2
}

# Names in $RUN other than f.mnc, and removes them: stray copies.
strays() {
  local count=0 name
  for name in "$RUN"/* "$RUN"/.[!.]*; do
    [ -e "$name" ] || continue
    [ "$(basename "$name")" = f.mnc ] && continue
    count=$((count + 1))
    rm -f "$name"
  done
  echo $count
}
