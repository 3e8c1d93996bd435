#!/bin/bash
# interrupt_check.sh OCTAVE_CLI MODULE_DIR
# Ctrl-C in a real octave-cli: simplexfit with a cap it
# never reaches and convfit on 20,000 samples each get one SIGINT a second
# after they start; each must end with its curvetools:...:interrupted error
# within a few seconds, and Octave must go on to the next line.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/interrupt_steps.sh"

octave_start "$1" "$2" "$here/interrupt_script.m"
interrupt_after "started simplexfit" 1
interrupt_after "started convfit" 1
octave_collect 30
status=0
expect_lines "caught curvetools:simplexfit:interrupted" "caught curvetools:convfit:interrupted" \
             "still usable: 2" || status=1
exit $status
