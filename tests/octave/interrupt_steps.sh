# The steps the interrupt checks share (sourced by interrupt_check.sh and
# batch_interrupt_check.sh): octave-cli runs one script in the background,
# its output in a file; SIGINT follows lines of that output; then the run is
# collected and the output searched.  octave_start sets pid and out for the
# other steps.

# octave_start OCTAVE_CLI MODULE_DIR SCRIPT: OCTAVE_CLI on SCRIPT, with the
# Octave modules of MODULE_DIR; its output goes to the file out, removed
# when the calling shell exits.
octave_start() {
  export CURVETOOLS_OCTAVE_DIR=$2
  out=$(mktemp)
  trap 'rm -f "$out"' EXIT
  "$1" --norc --no-history --quiet --no-window-system "$3" > "$out" 2>&1 &
  pid=$!
}

# interrupt_after LINE SECONDS: waits (30 s at most) for LINE in the output,
# SECONDS more, then interrupts once.
interrupt_after() {
  for _ in $(seq 600); do
    grep -q "$1" "$out" && break
    sleep 0.05
  done
  sleep "$2"
  kill -INT "$pid" 2> /dev/null
}

# octave_collect SECONDS: waits SECONDS (a whole number) at most for
# octave-cli to end, kills it if it has not, and prints its output.
octave_collect() {
  for _ in $(seq $(($1 * 10))); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2> /dev/null; then
    echo "octave-cli still running $1 s after the last interrupt"
    kill -KILL "$pid"
  fi
  wait "$pid"
  cat "$out"
}

# expect_lines LINE...: "missing: LINE" for each LINE the output lacks, and
# status 1 if any.
expect_lines() {
  local line missing=0
  for line in "$@"; do
    if ! grep -q "$line" "$out"; then
      echo "missing: $line"
      missing=1
    fi
  done
  return $missing
}
