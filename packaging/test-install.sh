#!/bin/bash
# test-install.sh BUILD_DIR [--propstamp] MODULE...: installs the build
# into a temporary prefix with cmake --install and checks what a user finds
# there: each module with its help file in one folder that works on Octave's
# path and, with --propstamp, the program and its man page.
set -euo pipefail

build=$1
shift
with_propstamp=false
if [ "${1:-}" = --propstamp ]; then
  with_propstamp=true
  shift
fi
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null

failures=0
fail() { echo "install check: $*" >&2; failures=$((failures + 1)); }

octave_dir=$(find "$prefix" -type d -path '*/curvetools/octave')
[ -n "$octave_dir" ] || { fail "no curvetools/octave folder under the prefix"; exit 1; }
for module in "$@"; do
  [ -f "$octave_dir/$module.mex" ] || fail "$module.mex is not installed"
  [ -f "$octave_dir/$module.m" ] || fail "$module.m (help) is not installed beside $module.mex"
  # Run from the prefix, so that nothing but the installed folder supplies it.
  (cd "$prefix" && octave-cli --norc --no-history --quiet --no-window-system --eval \
     "addpath ('$octave_dir'); [~, format] = get_help_text ('$module'); \
      exit (! strcmp (which ('$module'), '$octave_dir/$module.mex') || ! any (strcmp (format, {'plain text', 'texinfo'})))" \
     2> /dev/null) || fail "$module is not found with its help from the installed folder"
done

if $with_propstamp; then
  propstamp=$prefix/bin/propstamp
  if [ -x "$propstamp" ]; then
    "$propstamp" --help | grep -q "^propstamp .*<file name>" || fail "installed propstamp --help does not print its usage text"
  else
    fail "propstamp is not installed in bin/"
  fi
  page=$(find "$prefix" -path '*/man1/propstamp.1')
  if [ -n "$page" ]; then
    man -l "$page" 2> /dev/null | grep -q "SYNOPSIS" || fail "man -l does not show the installed propstamp.1"
  else
    fail "propstamp.1 is not installed in a man1 folder"
  fi
fi

[ "$failures" -eq 0 ] && echo "install check: everything is in place under the prefix"
exit $((failures > 0))
