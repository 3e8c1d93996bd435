#!/usr/bin/env bash
# voxelfit's rows of the benchmarks: voxels per second per core against an
# Octave loop of single convfit calls, the scaling over threads and over
# MPI processes, the default fitting path against the single-curve one
# (CURVETOOLS_SIMD=scalar) on one core and their per-core scaling, where
# each path's fitting time goes and its share of the machine's limit
# (bench_lane_fit), the 1,000,000-voxel headline with its read, fit and
# write times, and, at full scale on an AVX-512 processor, the lockstep,
# where-the-time-goes and headline rows again from a second build that
# runs only the AVX2 paths.  Prints a Markdown section; the phantoms (known
# parameters, 0.5 % noise, N = 200 samples, 28 frames) come from
# voxelfit_phantom.
#
# usage: bench/voxelfit_bench.sh BUILD_DIR [--tiny] [--out FILE]
# Never fails on speed; fails only when a part cannot run.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/options.sh"
bench_options voxelfit_bench.sh "$here/voxelfit_results.md" "$@"
voxelfit=$build/tools/voxelfit/voxelfit
phantom=$build/tests/tools/voxelfit/voxelfit_phantom
lanefit=$build/bench/bench_lane_fit
for program in "$voxelfit" "$phantom" "$lanefit"; do
  if [ ! -x "$program" ]; then
    echo "voxelfit_bench.sh: $program is missing; build the tree first" >&2
    exit 1
  fi
done
cores=$(nproc)
if [ $scale = full ]; then
  loop=(20 10 10); scaling=(30 30 20); lockstep=(20 20 20); percore=(60 50 40); headline=(100 100 100); mpi_threads=3; repeats=3
else
  loop=(4 2 2); scaling=(4 4 2); lockstep=(4 4 2); headline=(10 10 10); mpi_threads=1; repeats=1
fi
# The fitting paths compared: CURVETOOLS_SIMD=scalar is the single-curve
# path (one fit at a time); unset, the engine takes the widest the
# processor has, named here from the processor's flags.
if grep -qw avx512f /proc/cpuinfo; then widest=avx512; elif grep -qw avx2 /proc/cpuinfo; then widest=avx2; else widest=sse2; fi
path_label() { if [ "$1" = scalar ]; then echo "CURVETOOLS_SIMD=scalar"; else echo "CURVETOOLS_SIMD unset (widest: $widest)"; fi; }
path_env() { if [ "$1" = scalar ]; then echo CURVETOOLS_SIMD=scalar; else echo -u CURVETOOLS_SIMD; fi; }
# The options the README recommends for seconds and Bq/mL.
recommended=(--start 0.005,0.002,0.05 --tolx 1e-7 --tolfun 1e-2 --max-evals 2000)
octave_options='optimset ("TolX", 1e-7, "TolFun", 1e-2, "MaxFunEvals", 2000)'

work=$(mktemp -d "${TMPDIR:-/tmp}/voxelfit-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
step() { echo "== voxelfit: $*" >&2; }
make_phantom() {  # folder nx ny nz
  mkdir -p "$1"
  "$phantom" "$1" "$2" "$3" "$4" 0.005 200
}
# The fit's seconds from voxelfit's --timing line: read, fit, write, total.
timing() { sed -n 's/.*read \([0-9.]*\) s, fit \([0-9.]*\) s, write \([0-9.]*\) s, total \([0-9.]*\) s.*/\1 \2 \3 \4/p'; }
run_fit() {  # folder prefix extra-options...: prints read, fit, write, total
  local folder=$1 prefix=$2
  shift 2
  (cd "$folder" && "$voxelfit" --quiet --timing --clobber "${recommended[@]}" "$@" dynamic.mnc input.txt "$prefix" 2>&1 >/dev/null | timing)
}
# The same, measured (sets wall and others); the four times go to $work/fit.txt.
# run_env: the environment settings of the run (env's arguments; none by default).
run_env=()
run_measured() {
  local folder=$1 prefix=$2
  shift 2
  (cd "$folder" && measured env "${run_env[@]}" "$voxelfit" --quiet --timing --clobber "${recommended[@]}" "$@" dynamic.mnc input.txt "$prefix" \
    2> "$work/fit.err" > /dev/null; timing < "$work/fit.err" > "$work/fit.txt"; echo "$others" > "$work/others.txt")
  others=$(cat "$work/others.txt")
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# spread FORMAT VALUES...: "median (min–max)" in FORMAT.
spread() {
  local form=$1
  shift
  printf '%s\n' "$@" | sort -g | awk -v f="$form" '{ v[NR] = $1 }
    END { printf f " (" f "–" f ")", v[int((NR + 1) / 2)], v[1], v[NR] }'
}
# run_path PATH FOLDER PREFIX THREADS CORES OPTION...: a fit on that path,
# pinned to CORES (a taskset list, or "any"); prints read, fit, write, total.
run_path() {
  local path=$1 folder=$2 prefix=$3 threads=$4 on=$5
  shift 5
  local pin=() setting
  [ "$on" != any ] && pin=(taskset -c "$on")
  read -r -a setting <<< "$(path_env "$path")"
  (cd "$folder" && env "${setting[@]}" "${pin[@]}" "$voxelfit" --quiet --timing --clobber \
    --threads "$threads" "${recommended[@]}" "$@" dynamic.mnc input.txt "$prefix" 2>&1 >/dev/null | timing)
}
# same_images A B: whether the five outputs of prefixes A and B in the lockstep folder are equal.
same_images() {
  local q
  for q in p0 p1 p2 cost exitflag; do
    cmp -s <(mincextract -double "$work/lockstep/$1_$q.mnc") <(mincextract -double "$work/lockstep/$2_$q.mnc") || { echo no; return; }
  done
  echo yes
}
# efficiency_range BASE_RATE THREADS FIT_SECONDS...: min–max of the runs' efficiencies.
efficiency_range() {
  local base=$1 threads=$2
  shift 2
  printf '%s\n' "$@" | awk -v n="$scaling_voxels" -v b="$base" -v t="$threads" \
    '{ e = n / $1 / (b * t); if (NR == 1 || e < lo) lo = e; if (NR == 1 || e > hi) hi = e }
     END { printf "%.2f–%.2f", lo, hi }'
}
rate() { awk -v n="$1" -v s="$2" 'BEGIN { printf "%.0f", n / s }'; }
# The machine's busy CPU seconds so far (every process's), from /proc/stat.
busy() { awk -v tick="$(getconf CLK_TCK)" '/^cpu / { printf "%.2f\n", ($2 + $3 + $4 + $7 + $8 + $9) / tick; exit }' /proc/stat; }
# measured COMMAND...: runs it; sets wall (s) and others: the cores that
# other work kept busy meanwhile (the machine's busy time less the run's
# own CPU time, over the wall time), so that a run of t threads had about
# min(t, cores - others) cores to itself.
measured() {
  local before after
  before=$(busy)
  /usr/bin/time -f "%e %U %S" -o "$work/time.txt" "$@"
  after=$(busy)
  read -r wall user system < "$work/time.txt"
  others=$(awk -v b="$before" -v a="$after" -v u="$user" -v s="$system" -v w="$wall" \
    'BEGIN { o = (a - b - u - s) / w; if (o < 0) o = 0; printf "%.1f", o }')
}
# efficiency RATE BASE THREADS: against the cores the run could have had.
free_efficiency() {
  awk -v r="$1" -v b="$2" -v t="$3" -v c="$cores" -v o="$others" \
    'BEGIN { f = c - o; if (f > t) f = t; if (f < 1) f = 1; printf "%.2f on the %.1f cores free", r / (b * f), f }'
}

rows=$work/rows.md
: > "$rows"
row() { printf '| %s\n' "$*" >> "$rows"; }  # each row ends in its own |

step "Octave loop of convfit against voxelfit on one core"
make_phantom "$work/loop" "${loop[@]}"
loop_voxels=$((loop[0] * loop[1] * loop[2]))
mincextract -double "$work/loop/dynamic.mnc" > "$work/loop/curves.bin"
paste <(mincinfo -varvalues time "$work/loop/dynamic.mnc") \
      <(mincinfo -varvalues time-width "$work/loop/dynamic.mnc") > "$work/loop/frames.txt"
octave-cli --norc --no-history --quiet --no-window-system --eval \
  "addpath('$build/octave'); addpath('$here/octave'); voxelfit_octave_loop('$work/loop', [0.005 0.002 0.05], $octave_options)" \
  > "$work/loop/octave.txt"
read -r _ octave_seconds < "$work/loop/octave.txt"
read -r _ one_fit _ _ < <(run_fit "$work/loop" one --threads 1)
octave_rate=$(rate $loop_voxels "$octave_seconds")
one_rate=$(rate $loop_voxels "$one_fit")
# The same fits: voxelfit's p0 against the loop's, bit for bit.
same=$(/usr/bin/python3 -B - "$work/loop" <<'PY'
import struct, subprocess, sys
folder = sys.argv[1]
fits = open(folder + "/octave_fits.bin", "rb").read()
p0 = subprocess.run(["mincextract", "-double", folder + "/one_p0.mnc"], capture_output=True).stdout
n = len(p0) // 8
print("yes" if all(fits[24 * k:24 * k + 8] == p0[8 * k:8 * k + 8] for k in range(n)) else "no")
PY
)
row "voxels per second, one core | $loop_voxels voxels | $one_rate voxels/s | Octave loop of \`convfit\` (same options, 7-input call) | $octave_rate voxels/s | $(awk -v a="$one_rate" -v b="$octave_rate" 'BEGIN { printf "%.2f× its rate", a / b }'), the same bits: $same |"

step "threads"
make_phantom "$work/scaling" "${scaling[@]}"
scaling_voxels=$((scaling[0] * scaling[1] * scaling[2]))
# Each count is run $repeats times; its rate is the median run's, and the
# efficiency's range takes each run against the one-thread median.
base=""
for threads in 1 2 4 8 "$cores"; do
  fits=()
  for ((k = 0; k < repeats; k++)); do
    run_measured "$work/scaling" t$threads --threads "$threads"
    read -r _ fit _ _ < "$work/fit.txt"
    fits+=("$fit")
  done
  fit=$(median "${fits[@]}")
  r=$(rate $scaling_voxels "$fit")
  [ -z "$base" ] && base=$r
  row "threads | $scaling_voxels voxels, $threads thread(s) | $r voxels/s, $(rate "$r" "$threads") per core (median of $repeats; others: $others cores) | $threads × the one-thread rate | $((base * threads)) voxels/s | efficiency $(awk -v a="$r" -v b="$base" -v t="$threads" 'BEGIN { printf "%.2f", a / (b * t) }') ($(efficiency_range "$base" "$threads" "${fits[@]}"); $(free_efficiency "$r" "$base" "$threads")) |"
done

# The machine's own limit: as many independent one-thread runs at once as
# there are threads above, nothing shared between them.  Like the rows
# above it counts fitting time only (each run's own --timing), so that the
# runs' start-up and reading, which overlap unevenly, stay out of it.
alone=""
for copies in 1 8 "$cores"; do
  rates=()
  for ((k = 0; k < repeats; k++)); do
    measured bash -c 'for i in $(seq "$1"); do
      (cd "$2" && "$3" --quiet --timing --clobber --threads 1 "${@:5}" dynamic.mnc input.txt "copy$i" \
        2> "copy$i.timing" > /dev/null) &
    done; wait' copies "$copies" "$work/loop" "$voxelfit" - "${recommended[@]}"
    total=0
    for ((i = 1; i <= copies; i++)); do
      read -r _ fit _ _ < <(timing < "$work/loop/copy$i.timing")
      total=$(awk -v t="$total" -v n="$loop_voxels" -v s="$fit" 'BEGIN { printf "%.3f", t + n / s }')
    done
    rates+=("$total")
  done
  r=$(median "${rates[@]}")
  r=${r%.*}
  [ -z "$alone" ] && alone=$r
  [ "$copies" = 1 ] && continue
  row "machine limit | $copies independent one-thread runs of $loop_voxels voxels at once | $r voxels/s, $(rate "$r" "$copies") per core (their fitting times; median of $repeats; others: $others cores) | $copies × one such run alone | $((alone * copies)) voxels/s | $(awk -v a="$r" -v b="$alone" -v t="$copies" 'BEGIN { printf "%.2f", a / (b * t) }') of linear: what any program gets here |"
done

step "lockstep lanes against the single-curve path, one core"
make_phantom "$work/lockstep" "${lockstep[@]}"
lockstep_voxels=$((lockstep[0] * lockstep[1] * lockstep[2]))
# lockstep_rows LABEL PREFIX RECURSIVE_TARGET DIRECT_TARGET: the two rows of
# $voxelfit's default path against its single-curve one, the outputs named
# PREFIX...; a target, when given, is printed in the row.
lockstep_rows() {
  local label=$1 prefix=$2 convolution target k fit scalar lanes
  local -A targets=([recursive]=$3 [direct]=$4)
  for convolution in recursive direct; do
    scalar_rates=(); lane_rates=(); ratios=()
    # The two paths in turn, on the same curves and the same core.
    for ((k = 0; k < repeats; k++)); do
      read -r _ fit _ _ < <(run_path scalar "$work/lockstep" ${prefix}s_$convolution 1 0 --convolution $convolution)
      scalar=$(awk -v n=$lockstep_voxels -v s="$fit" 'BEGIN { printf "%.1f", n / s }')
      read -r _ fit _ _ < <(run_path default "$work/lockstep" ${prefix}d_$convolution 1 0 --convolution $convolution)
      lanes=$(awk -v n=$lockstep_voxels -v s="$fit" 'BEGIN { printf "%.1f", n / s }')
      scalar_rates+=("$scalar"); lane_rates+=("$lanes")
      ratios+=("$(awk -v a="$lanes" -v b="$scalar" 'BEGIN { printf "%.3f", a / b }')")
    done
    target=${targets[$convolution]}
    row "${label}lockstep against single-curve, $convolution | $lockstep_voxels voxels, 1 thread on core 0, $(path_label default) | $(spread %.0f "${lane_rates[@]}") voxel-fits/s per core (median, min–max of $repeats) | the same curves on $(path_label scalar), in turn | $(spread %.0f "${scalar_rates[@]}") voxel-fits/s per core | $(spread %.2f× "${ratios[@]}") the single-curve rate, the same bits: $(same_images ${prefix}s_$convolution ${prefix}d_$convolution)${target:+; target for an AVX2-only machine: $target} |"
  done
}
lockstep_rows "" "" "" ""
# Per-core scaling of each path: every core against the one above.  The
# lanes fit the lockstep phantom on every core in a few hundredths of a
# second, where the start and the last, part-filled vectors weigh; they
# get a phantom of about as many seconds as the single-curve path's.
if [ $scale = full ]; then
  make_phantom "$work/percore" "${percore[@]}"
  percore_folder=$work/percore; percore_voxels=$((percore[0] * percore[1] * percore[2]))
else
  percore_folder=$work/lockstep; percore_voxels=$lockstep_voxels
fi
for path in scalar default; do
  if [ $path = scalar ]; then folder=$work/lockstep voxels=$lockstep_voxels; else folder=$percore_folder voxels=$percore_voxels; fi
  fits=()
  for ((k = 0; k < repeats; k++)); do
    read -r _ fit _ _ < <(run_path $path "$folder" c_$path "$cores" any --convolution recursive)
    fits+=("$fit")
  done
  one=()
  for ((k = 0; k < repeats; k++)); do
    read -r _ fit _ _ < <(run_path $path "$folder" o_$path 1 0 --convolution recursive)
    one+=("$fit")
  done
  r=$(rate $voxels "$(median "${fits[@]}")")
  r1=$(rate $voxels "$(median "${one[@]}")")
  row "per-core scaling, recursive | $voxels voxels, $cores threads against 1, $(path_label $path) | $r voxels/s, $(rate "$r" "$cores") per core (median of $repeats) | 1 thread on core 0, the same path | $r1 voxels/s | efficiency $(awk -v a="$r" -v b="$r1" -v t="$cores" 'BEGIN { printf "%.2f", a / (b * t) }') |"
done

step "where each path's time goes, one core"
taskset -c 0 "$lanefit" $([ $scale = tiny ] && echo --tiny) >> "$rows"

mpirun=$(command -v mpirun || true)
if [ -n "$mpirun" ] && ldd "$voxelfit" | grep -q libmpi; then
  step "MPI processes"
  base=""
  for np in 1 2 4; do
    fits=()
    for ((k = 0; k < repeats; k++)); do
      (cd "$work/scaling" && measured "$mpirun" -np $np --oversubscribe --allow-run-as-root --bind-to none \
        "$voxelfit" --quiet --timing --clobber --threads $mpi_threads "${recommended[@]}" \
        dynamic.mnc input.txt m$np 2> "$work/mpi.txt" >/dev/null; echo "$others" > "$work/others.txt")
      others=$(cat "$work/others.txt")
      read -r _ fit _ total < <(timing < "$work/mpi.txt")
      fits+=("$fit")
    done
    fit=$(median "${fits[@]}")
    shares=$(sed -n 's/.*fitting time of each process: //p' "$work/mpi.txt")
    r=$(rate $scaling_voxels "$fit")
    [ -z "$base" ] && base=$r
    for q in p0 p1 p2 cost exitflag; do
      cmp -s <(mincextract -double "$work/scaling/m${np}_$q.mnc") <(mincextract -double "$work/scaling/t1_$q.mnc") || same_mpi=no
    done
    row "MPI processes | $scaling_voxels voxels, $np process(es) × $mpi_threads threads | $r voxels/s (median of $repeats; others: $others cores) | $np × the one-process rate | $((base * np)) voxels/s | efficiency $(awk -v a="$r" -v b="$base" -v t="$np" 'BEGIN { printf "%.2f", a / (b * t) }') ($(efficiency_range "$base" "$np" "${fits[@]}"); $(free_efficiency "$r" "$(awk -v b="$base" -v t=$mpi_threads 'BEGIN { print b / t }')" $((np * mpi_threads)))), images ${same_mpi:-equal} to one thread's${shares:+; each process fitted for $shares in the last run} |"
  done
fi

step "headline: ${headline[*]} voxels"
make_phantom "$work/headline" "${headline[@]}"
headline_voxels=$((headline[0] * headline[1] * headline[2]))
# The recommended options with either convolution, and the fastest run:
# the recursive form with convfit's own tolerances (1, 1, 600) from the
# default start.
# headline_rows LABEL RUN...: each RUN, "path|name|options[|target]", one
# whole run of $voxelfit on the headline phantom; a target is printed in the row.
headline_rows() {
  local label=$1 run path name target
  shift
  for run in "$@"; do
    path=${run%%|*}
    run=${run#*|}
    name=${run%%|*}
    run=${run#*|}
    target=""
    if [[ $run == *"|"* ]]; then target=${run#*|}; run=${run%%|*}; fi
    read -r -a extra <<< "$run"
    read -r -a run_env <<< "$(path_env "$path")"
    run_measured "$work/headline" headline "${extra[@]}"
    run_env=()
    read -r read fit write total < "$work/fit.txt"
    row "${label}whole run, $name | $headline_voxels voxels, N = 200, 28 frames, $cores threads, $(path_label "$path") | $total s (read $read s, fit $fit s, write $write s; others: $others cores) | Octave loop on one core (its rate above) | $(awk -v n=$headline_voxels -v r="$octave_rate" 'BEGIN { printf "%.0f s", n / r }') | $(awk -v n=$headline_voxels -v r="$octave_rate" -v t="$total" 'BEGIN { printf "%.0f× faster", n / r / t }')${target:+; target for an AVX2-only machine: $target} |"
  done
}
# Each on the default path; the recursive form on the single-curve path too.
headline_rows "" "default|recursive|--convolution recursive" "scalar|recursive|--convolution recursive" \
  "default|direct|--convolution direct" \
  "default|recursive, convfit's default tolerances|--convolution recursive --tolx 1 --tolfun 1 --max-evals 600"

# This processor without its AVX-512: a second tree whose
# InstructionSetAvailable stops at AVX2 (CURVETOOLS_ISA_CEILING), so that
# every path choice is an AVX2 machine's; its limits are built without
# AVX-512 too.  Full scale only, since it builds.
ceiling=""
if [ $scale = full ] && [ "$widest" = avx512 ]; then
  ceiling_build=$build/isa-avx2
  step "AVX2 ceiling: building $ceiling_build"
  { cmake -S "$here/.." -B "$ceiling_build" -DCMAKE_BUILD_TYPE=Release -DCURVETOOLS_ISA_CEILING=avx2 \
      -DCURVETOOLS_OCTAVE=OFF -DCURVETOOLS_TESTS=OFF &&
    cmake --build "$ceiling_build" -j "$cores" --target voxelfit bench_lane_fit; } > "$work/ceiling.log" 2>&1 ||
    { cat "$work/ceiling.log" >&2; echo "voxelfit_bench.sh: the AVX2-ceiling build failed" >&2; exit 1; }
  voxelfit=$ceiling_build/tools/voxelfit/voxelfit
  # The path that build's voxelfit takes by default, in its own words.
  widest=$(cd "$work/lockstep" && "$voxelfit" --quiet --timing --clobber "${recommended[@]}" \
    dynamic.mnc input.txt probe 2>&1 >/dev/null | sed -n 's/.*fit path \([a-z0-9]*\),.*/\1/p')
  if [ "$widest" != avx2 ]; then
    echo "voxelfit_bench.sh: the AVX2-ceiling build fits on '$widest' by default, not avx2" >&2
    exit 1
  fi
  ceiling="AVX2 ceiling (this AVX-512 processor running only its AVX2 paths): "
  step "AVX2 ceiling: lockstep lanes against the single-curve path, one core"
  lockstep_rows "$ceiling" a "≥ 5×" "≥ 1.3×"
  step "AVX2 ceiling: where the time goes, one core"
  taskset -c 0 "$ceiling_build/bench/bench_lane_fit" --path avx2 --label "$ceiling" >> "$rows"
  step "AVX2 ceiling: headline"
  headline_rows "$ceiling" "default|recursive|--convolution recursive|≤ 5 s" \
    "default|direct|--convolution direct|≤ 25 s"
fi

{
  echo "## voxelfit"
  echo
  echo "Run of \`make bench\` on $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //') ($cores logical CPUs, shared with other work: load average $(cut -d' ' -f1-3 /proc/loadavg) at the end), $(date -u +%Y-%m-%d)."
  echo "*others*: the cores that other work kept busy during a run (the machine's busy time from /proc/stat less the run's own CPU time, over its wall time); a run of t threads had about min(t, $cores − others) cores to itself, and the efficiency is also given against those."
  echo "Phantoms of known parameters with 0.5 % noise, N = 200 samples, 28 frames; the README's recommended options (\`${recommended[*]}\`), direct convolution unless said. Times are voxelfit's own (\`--timing\`); each thread count, process count and machine limit is the median of $repeats runs (the efficiency's range over the runs in brackets), the other rows one run each."
  echo "*Lockstep* rows: the fitting path that the engine takes by default (\`CURVETOOLS_SIMD\` unset: the widest the processor has, named from its flags) against the single-curve path (\`CURVETOOLS_SIMD=scalar\`, one fit at a time), in turn on the same curves, one thread pinned to core 0 (\`taskset -c 0\`), as voxel-fits per second per core: the median of $repeats runs of each with their min–max, and the median (min–max) of the runs' ratios; *the same bits*: the five output images of the two paths compared byte for byte."
  echo "*Where the time goes* rows (\`bench/bench_lane_fit\`, one thread on core 0): 1000 curves made in memory by the phantom's recipe (its own seed), fitted through \`FitBatch\` with the recommended options on the single-curve path and on every lane path this processor runs, each at its most lanes (\`LaneCountMax\`); the evaluations are the fits' own count. Then the cost alone for as many evaluations, in the same process: \`LaneCosts\` on the same path with that many points per call (\`ConvModelCostWithOptions\` one point at a time for scalar), at points near the fits' results (four per curve, each coordinate moved by up to 0.6 %). The fits and the cost alone run in turn, so that a change of the machine's load falls on both, until the fits have run at least 3 times and 1 s; each time is the median of its runs. The rest (fit time less cost time) is the simplex steps and the engine, idle lanes at the batch's end included; in the direct form, where it is a few percent, a percent or two of timing noise can take it slightly below 0. *The same bits as scalar*: every fit's p, fval, exitflag and counts against the single-curve path's, bit for bit."
  echo "*Term limit* rows: direct form, the terms a path forms per evaluation (N(N+1)/2 one fit at a time; R(R+1)/2 in the lanes, which work a curve out only up to the R samples that the frames read) against \`TermThroughput\` (s = s + (x*y)*h, twelve independent sums in registers, no memory traffic, the widest vectors of the benchmark's build, named in the row); recursive form, N or R terms (one step of the recursion per sample) against the recursion's own limit: as many independent chains s = r*s + f*b as the path has lanes, packed in those vectors, each step waiting for its multiply and add, so the limit is set by latency and grows with the lanes, not with the vector width. Each limit is measured in the same process right after the path's fits (median of 3); the ratios are over the whole fit and over the cost alone."
  if [ -n "$ceiling" ]; then
    echo "*AVX2 ceiling* rows: a second tree (\`$ceiling_build\`, configured with \`-DCURVETOOLS_ISA_CEILING=avx2\`) in which \`InstructionSetAvailable\` reports AVX-512 absent, so that every path choice (lanes, convolution, exponential, frame means) is the one an AVX2 processor makes (its voxelfit names avx2 as its default path), and whose limits are built without AVX-512 (256-bit vectors); the same runs as above on this processor, whose clock and caches stay its own. The targets in those rows are for a machine with AVX2 and no AVX-512; they are printed, not judged."
  fi
  echo
  echo "| Benchmark | Size | voxelfit | Compared with | Their result | Ratio |"
  echo "|---|---|---|---|---|---|"
  cat "$rows"
} > "$out"
cat "$out"
