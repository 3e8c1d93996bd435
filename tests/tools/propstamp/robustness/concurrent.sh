#!/bin/bash
# Two propstamps on one file at the same moment, each writing its own
# attribute, RUNS times (default 200) per format and per wait (the default
# wait, and --wait=0 so that the loser gives up at once).
# Every run must end with the image as made and, for each writer, either
# status 0 and its attribute present, or status 3 (busy), one line on
# standard error and its attribute absent; the file readable by ncdump -h
# or h5dump -H; no copy left beside it.  WAITS="default" or "0" runs one wait.
#   tests/tools/propstamp/robustness/concurrent.sh [build folder]
set -u
. "$(dirname "$0")/common.sh" "$@"
RUNS=${RUNS:-200}
VOXELS=${VOXELS:-100000}
f=$RUN/f.mnc

for fmt in 1 2; do
  $FIXTURE make "$WORK/pristine" $fmt $VOXELS || { echo "cannot make a MINC $fmt file" >&2; exit 2; }
  for wait in ${WAITS:-default 0}; do
    options=()
    [ $wait = 0 ] && options=(--wait=0)
    both=0 first=0 second=0 neither=0
    for run in $(seq "$RUNS"); do
      cp "$WORK/pristine" "$f"
      "$PROPSTAMP" "${options[@]}" "$f" - first string one 2>"$WORK/.err1" &
      a=$!
      "$PROPSTAMP" "${options[@]}" "$f" patient second string two 2>"$WORK/.err2" &
      b=$!
      wait $a; sa=$?
      wait $b; sb=$?
      label="MINC $fmt wait $wait run $run (statuses $sa $sb)"
      want="image ok $([ $sa = 0 ] && echo one || echo -) $([ $sb = 0 ] && echo two || echo -)"
      got=$($FIXTURE state "$f" - first patient second 2>/dev/null)
      [ "$got" = "$want" ] || fault "$label: file holds \"$got\", the statuses promise \"$want\""
      for s in $sa:$WORK/.err1 $sb:$WORK/.err2; do
        status=${s%%:*} err=${s#*:}
        case $status in
          0) [ -s "$err" ] && fault "$label: status 0 but said: $(cat "$err")" ;;
          3) [ "$(wc -l <"$err")" = 1 ] || fault "$label: status 3 with $(wc -l <"$err") lines" ;;
          *) fault "$label: status $status: $(cat "$err")" ;;
        esac
      done
      readable $fmt "$f" || fault "$label: the dump tool cannot read the file"
      left=$(strays)
      [ "$left" = 0 ] || fault "$label: $left files left beside it"
      case "$sa$sb" in
        00) both=$((both + 1)) ;;
        0*) first=$((first + 1)) ;;
        *0) second=$((second + 1)) ;;
        *) neither=$((neither + 1)) ;;
      esac
    done
    echo "MINC $fmt, wait $wait: $RUNS runs; both written $both, only the first $first, only the second $second, neither $neither"
  done
  rm -f "$WORK/pristine"
done
echo "faults: $FAULTS"
[ $FAULTS = 0 ]
