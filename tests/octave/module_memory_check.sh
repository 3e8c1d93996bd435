#!/bin/bash
# module_memory_check.sh MODE MODULE_DIR CALLS [LIBASAN]: runs
# module_memory_check.m in one octave-cli process on the module files of
# MODULE_DIR, CALLS calls of each module.
#   rss       fails when a module's calls make the resident memory grow by
#             more than RSS_BOUND_KB kB (default 1024)
#   valgrind  under valgrind's memcheck; fails on any error or leak record
#             whose stack passes through a module file
#   asan      for modules built with -fsanitize=address, with LIBASAN (the
#             compiler's libasan.so) preloaded; fails on any AddressSanitizer
#             or LeakSanitizer report whose stack passes through a module
# Every mode also fails when a call misbehaves or the run does not finish.
set -euo pipefail

mode=$1
modules=$(realpath "$2")
calls=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

octave=(octave-cli --norc --no-history --quiet --no-window-system)
bound=Inf
[ "$mode" = rss ] && bound=${RSS_BOUND_KB:-1024}
script="addpath ('$modules'); addpath ('$here'); exit (module_memory_check ($calls, $bound))"

# Reports can name our sources only when the module files carry them.
if [ "$mode" != rss ]; then
  for file in "$modules"/*.mex; do
    # grep reads to the end: with -q, readelf could die of a closed pipe and
    # pipefail would call a file with debug information one without.
    readelf -S "$file" | grep '\.debug_info' > /dev/null || { echo "$file has no debug information" >&2; exit 1; }
  done
fi

status=0
case $mode in
  rss)
    "${octave[@]}" --eval "$script" | tee "$work/out" || status=$?
    ;;
  valgrind)
    # Octave unloads the modules before the leak check at exit; without
    # their kept debug information a leak's stack would not name them.
    valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite,indirect,possible \
             --errors-for-leak-kinds=definite,indirect,possible --keep-debuginfo=yes --num-callers=40 \
             --xml=yes --xml-file="$work/valgrind.xml" \
             "${octave[@]}" --eval "$script" | tee "$work/out" || status=$?
    python3 "$here/module_memory_reports.py" valgrind "$modules" "$work/valgrind.xml" || status=1
    ;;
  asan)
    libasan=$4
    # Octave is not instrumented: its allocations are unwound by the slow
    # unwinder, which needs no frame pointers, so that a leak's stack reaches
    # the module that made it.  LeakSanitizer's exit status is not used
    # (Octave leaks of its own at exit); its reports are filtered below.
    LD_PRELOAD=$libasan \
    ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0:malloc_context_size=40:log_path=$work/asan:stack_trace_format='    #%n %p in %f %S <%m>'" \
      "${octave[@]}" --eval "$script" | tee "$work/out" || true
    shopt -s nullglob
    logs=("$work"/asan.*)
    if [ ${#logs[@]} -gt 0 ]; then
      python3 "$here/module_memory_reports.py" asan "$modules" "${logs[@]}" || status=1
    else
      echo "asan: no reports"
    fi
    ;;
  *)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac

grep -q "^memory check: passed" "$work/out" || { echo "the memory check did not pass or did not finish" >&2; status=1; }
exit $status
