#!/bin/bash
# test-package.sh BUILD_DIR: makes the package tarball, installs it with pkg
# into a temporary prefix in a fresh octave-cli, then in another fresh one
# loads it and runs check_package.m there.  Nothing outside the temporary
# folder is touched: the package list and both prefixes live in it.
set -euo pipefail

build=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Whatever the checks make with tempname goes with the folder.
export TMPDIR=$work

tarball=$(bash "$here/make-package.sh" "$build" "$work")
octave=(octave-cli --norc --no-history --quiet --no-window-system)
setup="pkg ('local_list', '$work/octave_packages'); pkg ('prefix', '$work/share', '$work/lib');"

# -local: as root pkg would otherwise install into the global list.
"${octave[@]}" --eval "$setup pkg ('install', '-local', '$tarball');"

# A fresh process, away from the source tree, so that nothing but the
# installed package can supply the modules; without a display, as on a
# build machine, so that the demos must draw off screen.
cd "$work"
env -u DISPLAY "${octave[@]}" --eval "$setup addpath ('$here'); exit (check_package ());"
