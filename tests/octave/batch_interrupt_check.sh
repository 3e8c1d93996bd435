#!/bin/bash
# batch_interrupt_check.sh OCTAVE_CLI MODULE_DIR
# Ctrl-C in a real octave-cli during a long convfit batch: one SIGINT 2.5 s
# after the batch starts, when its progress line is up; the call must end
# with curvetools:convfit:interrupted within about a second of it, leave
# no thread behind, and the next batch must run.
set -u
octave=$1
export CURVETOOLS_OCTAVE_DIR=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$(mktemp)
trap 'rm -f "$out"' EXIT

"$octave" --norc --no-history --quiet --no-window-system "$here/batch_interrupt_script.m" > "$out" 2>&1 &
pid=$!
for _ in $(seq 600); do
  grep -q "started batch" "$out" && break
  sleep 0.05
done
sleep 2.5
kill -INT "$pid" 2> /dev/null
for _ in $(seq 600); do
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2> /dev/null; then
  echo "octave-cli still running 60 s after the interrupt"
  kill -KILL "$pid"
fi
wait "$pid"
cat "$out"
status=0
for line in "/200000 curves" "caught curvetools:convfit:interrupted" "next batch: 50 rows"; do
  if ! grep -q "$line" "$out"; then
    echo "missing: $line"
    status=1
  fi
done
# Within a second of the signal (2.5 s after the start), with some slack
# for a loaded machine.
seconds=$(sed -n 's/^caught .* after \([0-9.]*\) s$/\1/p' "$out")
if [ -n "$seconds" ] && ! awk -v s="$seconds" 'BEGIN { exit !(s < 4.0) }'; then
  echo "the batch ended $seconds s after its start, more than 1.5 s after the interrupt"
  status=1
fi
if ! grep -Eq "threads before ([0-9]+), after \1$" "$out"; then
  echo "a thread outlived the call"
  status=1
fi
exit $status
