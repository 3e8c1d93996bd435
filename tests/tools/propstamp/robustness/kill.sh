#!/bin/bash
# kill -9 at a random moment of a propstamp run, RUNS times (default 300)
# per format.  The delay is drawn uniformly from 0 to MAX_DELAY_MS (default:
# one and a half times a measured whole run, start-up included), so that
# most kills land during the run.  After every run the file must be the
# original, byte for byte, or the whole new one (the image as made and the
# attribute present), and readable by ncdump -h or h5dump -H.  A killed run
# may leave its copy (f.mnc.propstamp-XXXXXX) beside the file; those are
# counted, not faults.
#   tests/tools/propstamp/robustness/kill.sh [build folder]
set -u
. "$(dirname "$0")/common.sh" "$@"
RUNS=${RUNS:-300}
VOXELS=${VOXELS:-4000000}
f=$RUN/f.mnc

# Milliseconds of one whole run on a copy of the pristine file.
measure() {
  cp "$WORK/pristine" "$f"
  local start end
  start=$(date +%s%N)
  "$PROPSTAMP" "$f" - history string fitted 2>/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

for fmt in 1 2; do
  $FIXTURE make "$WORK/pristine" $fmt $VOXELS || { echo "cannot make a MINC $fmt file" >&2; exit 2; }
  original=$(sha256sum <"$WORK/pristine")
  whole=$(measure)
  max=${MAX_DELAY_MS:-$((whole * 3 / 2 + 1))}
  killed=0 finished=0 asBefore=0 asNew=0 left=0
  for run in $(seq "$RUNS"); do
    cp "$WORK/pristine" "$f"
    delay=$((RANDOM * 32768 + RANDOM))
    delay=$((delay % (max * 1000)))
    "$PROPSTAMP" "$f" - history string fitted 2>/dev/null &
    pid=$!
    sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
    kill -9 $pid 2>/dev/null
    wait $pid 2>/dev/null
    status=$?
    label="MINC $fmt run $run (kill after $delay us, status $status)"
    case $status in
      0) finished=$((finished + 1)) ;;
      137) killed=$((killed + 1)) ;;
      *) fault "$label: unexpected status" ;;
    esac
    if [ "$(sha256sum <"$f")" = "$original" ]; then
      asBefore=$((asBefore + 1))
      [ $status = 0 ] && fault "$label: status 0 but the file is unchanged"
    else
      got=$($FIXTURE state "$f" - history 2>/dev/null)
      if [ "$got" = "image ok fitted" ]; then
        asNew=$((asNew + 1))
      else
        fault "$label: neither the original nor the new file: \"$got\""
      fi
    fi
    readable $fmt "$f" || fault "$label: the dump tool cannot read the file"
    left=$((left + $(strays)))
  done
  echo "MINC $fmt ($(stat -c %s "$WORK/pristine") bytes, a whole run $whole ms, kills within $max ms):" \
       "$RUNS runs; killed $killed, finished $finished; the original $asBefore, the new file $asNew;" \
       "copies left beside it $left"
  rm -f "$WORK/pristine"
done
echo "faults: $FAULTS"
[ $FAULTS = 0 ]
