#!/bin/bash
# batch_interrupt_check.sh OCTAVE_CLI MODULE_DIR
# Ctrl-C in a real octave-cli during a long convfit batch: one SIGINT 2.5 s
# after the batch starts, when its progress line is up; the call must end
# with curvetools:convfit:interrupted within about a second of it, leave
# no thread behind, and the next batch must run.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/interrupt_steps.sh"

octave_start "$1" "$2" "$here/batch_interrupt_script.m"
interrupt_after "started batch" 2.5
octave_collect 60
status=0
expect_lines "/200000 curves" "caught curvetools:convfit:interrupted" "next batch: 50 rows" || status=1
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
