#!/bin/bash
# make-package.sh BUILD_DIR [OUT_DIR]
# Writes the Octave package curvetools-VERSION.tar.gz into OUT_DIR (default
# BUILD_DIR) and prints its path.  VERSION is the first line of the file
# VERSION at the top of the sources, the package's date the file DATE
# beside it; a CMake build in BUILD_DIR must have been configured with the
# same version.  The tarball holds DESCRIPTION, COPYING, INDEX, NEWS,
# CITATION, inst/ (the contents page that `help curvetools` shows, and the
# PKG_ADD that puts it on the path) and src/: the host headers, the kernel,
# the folders the modules link, each module's sources and help file and the
# file VERSION, with a Makefile that builds them with mkoctfile (see
# Makefile.src) and its module rules, BUILD_DIR/packaging/modules.mk, which
# CMake writes from modules/list.cmake.  Every folder keeps its path, which
# the includes name.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 BUILD_DIR [OUT_DIR]" >&2
  exit 2
fi
build=$1
out=${2:-$1}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(dirname "$here")

version=$(head -n 1 "$repo/VERSION")
date=$(head -n 1 "$repo/DATE")
if ! [[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || ! [[ $date =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]]; then
  echo "$0: VERSION must hold a version such as 1.2.3 and DATE a date such as 2026-01-31" >&2
  exit 1
fi
configured=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt" 2> /dev/null || true)
if [ -n "$configured" ] && [ "$configured" != "$version" ]; then
  echo "$0: $build was configured for $configured, VERSION says $version; configure it again" >&2
  exit 1
fi

rules=$build/packaging/modules.mk
if [ ! -f "$rules" ]; then
  echo "$0: $rules is missing; configure $build with CMake first" >&2
  exit 1
fi
read -r -a modules <<< "$(sed -n 's/^CURVETOOLS_MODULES := //p' "$rules")"
if [ ${#modules[@]} -eq 0 ]; then
  echo "$0: $rules names no modules" >&2
  exit 1
fi
# Every folder that some module links (kernel/, parallel/batch/, mincio/, ...).
read -r -a folders <<< "$(sed -n 's/^[A-Za-z0-9_]*_FOLDERS := //p' "$rules" | tr ' ' '\n' | sort -u | tr '\n' ' ')"

name=curvetools-$version
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
root=$stage/$name
mkdir -p "$root/src/host" "$root/src/modules"

sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$date/" "$here/DESCRIPTION.in" > "$root/DESCRIPTION"
sed -e "s/@VERSION@/$version/" -e "s/@YEAR@/${date%%-*}/" "$here/CITATION.in" > "$root/CITATION"
cp "$here/COPYING" "$here/INDEX" "$here/NEWS" "$root/"
cp -r "$here/inst" "$root/"
cp "$here/Makefile.src" "$root/src/Makefile"
cp "$rules" "$root/src/modules.mk"
# The Makefile defines CURVETOOLS_VERSION from this copy, as CMake does.
cp "$repo/VERSION" "$root/src/VERSION"

# The real host's build needs only the host headers, not the embedded host.
cp "$repo"/host/*.h "$root/src/host/"
for folder in "${folders[@]}"; do
  mkdir -p "$root/src/$folder"
  cp "$repo/$folder"/*.cpp "$root/src/$folder/"
  compgen -G "$repo/$folder/*.h" > /dev/null && cp "$repo/$folder"/*.h "$root/src/$folder/"
done

for module in "${modules[@]}"; do
  dir=$repo/modules/$module
  mkdir -p "$root/src/modules/$module"
  cp "$dir"/*.cpp "$root/src/modules/$module/"
  compgen -G "$dir/*.h" > /dev/null && cp "$dir"/*.h "$root/src/modules/$module/"
  if [ -f "$dir/$module.m" ]; then
    cp "$dir/$module.m" "$root/src/modules/$module/"
  else
    echo "$0: warning: $module has no help file" >&2
  fi
done

mkdir -p "$out"
tarball=$(cd "$out" && pwd)/$name.tar.gz
tar -C "$stage" --owner=0 --group=0 --numeric-owner -czf "$tarball" "$name"
echo "$tarball"
