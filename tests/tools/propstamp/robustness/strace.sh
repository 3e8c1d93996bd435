#!/bin/bash
# A signal at each system call in turn: for every call in CALLS and every
# signal in SIGNALS (default KILL and TERM), strace stops propstamp at the
# N-th such call, for N = 1, 2, ... until a run gets through.  After every
# run the file must be the original, byte for byte, or the whole new one
# (the image as made and the attribute present), and readable by ncdump -h
# or h5dump -H.  After SIGKILL a copy may be left beside the file (counted);
# after SIGTERM none may be.
#   tests/tools/propstamp/robustness/strace.sh [build folder]
set -u
. "$(dirname "$0")/common.sh" "$@"
command -v strace >/dev/null || { echo "$0: strace not found (Debian: strace)" >&2; exit 2; }
CALLS=${CALLS:-"openat read pread64 write pwrite64 lseek copy_file_range ftruncate fsync fdatasync fchmod fchown flock rename unlink close"}
SIGNALS=${SIGNALS:-"KILL TERM"}
VOXELS=${VOXELS:-10000}
LIMIT=${LIMIT:-2000}
f=$RUN/f.mnc

total=0
for fmt in 1 2; do
  $FIXTURE make "$WORK/pristine" $fmt $VOXELS || { echo "cannot make a MINC $fmt file" >&2; exit 2; }
  original=$(sha256sum <"$WORK/pristine")
  for signal in $SIGNALS; do
    summary=""
    for call in $CALLS; do
      stopped=0 asNew=0 left=0
      for n in $(seq "$LIMIT"); do
        cp "$WORK/pristine" "$f"
        # In the background, so that the shell's word on a killed job goes
        # where wait's standard error goes; a sanitizer build's leak check
        # cannot run under a tracer.
        (cd "$RUN" && ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 exec strace -f -o /dev/null -e trace="$call" -e inject="$call:signal=$signal:when=$n" \
           "$PROPSTAMP" f.mnc - history string fitted 2>/dev/null) &
        wait $! 2>/dev/null
        status=$?
        label="MINC $fmt SIG$signal at $call $n (status $status)"
        total=$((total + 1))
        if [ "$(sha256sum <"$f")" != "$original" ]; then
          got=$($FIXTURE state "$f" - history 2>/dev/null)
          if [ "$got" = "image ok fitted" ]; then
            [ $status = 0 ] || asNew=$((asNew + 1))
          else
            fault "$label: neither the original nor the new file: \"$got\""
          fi
        elif [ $status = 0 ]; then
          fault "$label: status 0 but the file is unchanged"
        fi
        readable $fmt "$f" || fault "$label: the dump tool cannot read the file"
        copies=$(strays)
        left=$((left + copies))
        [ $signal = TERM ] && [ "$copies" != 0 ] && fault "$label: $copies files left beside it"
        [ $status = 0 ] && break
        stopped=$((stopped + 1))
      done
      [ $status = 0 ] || fault "MINC $fmt SIG$signal at $call: still stopped after $LIMIT calls"
      summary="$summary $call $stopped/$asNew/$left;"
    done
    echo "MINC $fmt SIG$signal, runs stopped (/ of them with the new file in place / copies left) per call:$summary"
  done
  rm -f "$WORK/pristine"
done
echo "runs: $total; faults: $FAULTS"
[ $FAULTS = 0 ]
