#!/bin/bash
# make-package.sh BUILD_DIR [OUT_DIR]
# Writes the Octave package curvetools-VERSION.tar.gz into OUT_DIR (default
# BUILD_DIR) and prints its path.  VERSION is the project version of the
# CMake build in BUILD_DIR.  The tarball holds DESCRIPTION, COPYING, INDEX
# and src/: the host header, the kernel and each module's sources and help
# file, with a Makefile that builds them with mkoctfile (see Makefile.src).
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 BUILD_DIR [OUT_DIR]" >&2
  exit 2
fi
build=$1
out=${2:-$1}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(dirname "$here")

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
if [ -z "$version" ]; then
  echo "$0: no project version in $build/CMakeCache.txt; configure the build first" >&2
  exit 1
fi

name=curvetools-$version
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
root=$stage/$name
mkdir -p "$root/src/host" "$root/src/kernel" "$root/src/modules" "$root/inst"

sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$(date -u +%Y-%m-%d)/" \
    "$here/DESCRIPTION.in" > "$root/DESCRIPTION"
cp "$here/COPYING" "$here/INDEX" "$root/"
cp "$here/Makefile.src" "$root/src/Makefile"

# The real host's build needs the host headers (a module may include any of
# them: failure.h, interrupt.h), not the embedded host.
cp "$repo"/host/*.h "$root/src/host/"
cp "$repo"/kernel/*.h "$repo"/kernel/*.cpp "$root/src/kernel/"

modules=()
for dir in "$repo"/modules/*/; do
  module=$(basename "$dir")
  [ -f "$dir/CMakeLists.txt" ] || continue
  mkdir -p "$root/src/modules/$module"
  cp "$dir"/*.cpp "$root/src/modules/$module/"
  compgen -G "$dir/*.h" > /dev/null && cp "$dir"/*.h "$root/src/modules/$module/"
  if [ -f "$dir/$module.m" ]; then
    cp "$dir/$module.m" "$root/src/modules/$module/"
  else
    echo "$0: warning: $module has no help file" >&2
  fi
  modules+=("$module")
done
if [ ${#modules[@]} -eq 0 ]; then
  echo "$0: no modules found in $repo/modules" >&2
  exit 1
fi

mkdir -p "$out"
tarball=$(cd "$out" && pwd)/$name.tar.gz
tar -C "$stage" --owner=0 --group=0 --numeric-owner -czf "$tarball" "$name"
echo "$tarball"
