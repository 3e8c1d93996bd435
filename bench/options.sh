# The benchmark scripts' shared command line, BUILD_DIR [--tiny] [--out FILE];
# sourced by them.
# bench_options NAME DEFAULT_OUT "$@" sets build (BUILD_DIR, absolute),
# scale (full, or tiny with --tiny) and out (FILE, or DEFAULT_OUT); an
# unknown option ends the script with status 2, NAME saying which.
bench_options() {
  local name=$1
  out=$2
  shift 2
  build=$(cd "$1" && pwd)
  shift
  scale=full
  while [ $# -gt 0 ]; do
    case $1 in
      --tiny) scale=tiny ;;
      --out) out=$2; shift ;;
      *) echo "$name: unknown option $1" >&2; exit 2 ;;
    esac
    shift
  done
}
