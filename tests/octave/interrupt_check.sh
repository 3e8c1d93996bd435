#!/bin/bash
# interrupt_check.sh OCTAVE_CLI MODULE_DIR
# Ctrl-C in a real octave-cli: simplexfit with a cap it
# never reaches and convfit on 20,000 samples each get one SIGINT a second
# after they start; each must end with its curvetools:...:interrupted error
# within a few seconds, and Octave must go on to the next line.
set -u
octave=$1
export CURVETOOLS_OCTAVE_DIR=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$(mktemp)
trap 'rm -f "$out"' EXIT

"$octave" --norc --no-history --quiet --no-window-system "$here/interrupt_script.m" > "$out" 2>&1 &
pid=$!

# Waits (30 s at most) for a line of the output, then interrupts once.
interrupt_after() {
  for _ in $(seq 300); do
    grep -q "$1" "$out" && break
    sleep 0.1
  done
  sleep 1
  kill -INT "$pid" 2> /dev/null
}
interrupt_after "started simplexfit"
interrupt_after "started convfit"
for _ in $(seq 300); do
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2> /dev/null; then
  echo "octave-cli still running 30 s after the second interrupt"
  kill -KILL "$pid"
fi
wait "$pid"
cat "$out"
status=0
for line in "caught curvetools:simplexfit:interrupted" "caught curvetools:convfit:interrupted" \
            "still usable: 2"; do
  if ! grep -q "$line" "$out"; then
    echo "missing: $line"
    status=1
  fi
done
exit $status
