# shellcheck shell=bash
# The one way the scripts of bench/ compare a program of the suite with a peer doing the same work.
# Sourced by each script:
#
#   . "$(dirname "$0")/common/harness.sh"
#   bench_begin <build targets...>     # $top, $build, a work folder $work removed at the end
#   bench_inputs <paths...>            # read into the page cache before every timed run
#   clear_out() { rm -rf "$work/out"; }
#   ours() { "$build/bench/tool" run "$work/in" "$work/out"; }
#   peer() { cp -r "$work/in" "$work/out"; }
#   bench_compare [--cpus 0] [--before clear_out] [--check check_fn] compose cp ours peer
#
# Both sides are timed alike, as whole processes started from this shell: each run is a subshell
# of it, its wall time read from EPOCHREALTIME and its CPU time (user + system, of every process it
# waited for) from the shell's `times`. Each side runs once unmeasured first, then once more under
# strace to count its flushes to the disk (fsync and its kin), then RUNS pairs (nine unless more
# are asked for: fewer cannot give a median two decimals) of one run of each, the side that starts
# a pair taking turns. Where the program flushes what it
# makes, its peer flushes the same data as often (the counts printed show it); only a database's
# own flushes have no counterpart in a peer. Before
# every run, untimed: the --before function, a sync (the previous run's writes do not fall on this
# one) and the inputs read into the page cache. Prints the medians of the pairs' ratios, each
# with its spread (the lowest and the highest pair's ratio), so that a reader sees the noise:
#   ratio <what>/<peer>: X (spread L-H)       wall time, what a user waits; varies with the load
#   cpu-ratio <what>/<peer>: Y (spread L-H)   CPU time, the work done; steadier, but blind to
#                                             waits and threads
# With --cpus both sides are held to those processors (taskset) and the names get "@<n>core", so
# that a program's threads do not win by free cores alone. A side's standard output goes to
# $work/<its function>.out; the --check function is called with "ours" or "peer" after that side's
# unmeasured run, to see that both did the whole work. bench_server starts the course server.
# A side whose program does more than the work compared (a window program that starts, logs in
# and then plans) times the work itself, from outside the program (the course server's request
# log, for one): its last line "elapsed-us N" (microseconds) then stands for its wall time; its
# CPU time stays that of the whole run.

set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${BUILD_DIR:-$top/build}
source "$top/scripts/course-server.sh"
bench_input_paths=()
work=""

# Configures and builds the targets (none, or BENCH_BUILD=0: the build is taken as it is), and
# makes the work folder. The work folder lies in TMPDIR,
# except where TMPDIR lies in a device or kernel tree (/dev, /proc, /sys): the suite takes no
# course files from there, so such work goes to build/tmp.
bench_begin()
{
  if [ $# -gt 0 ] && [ "${BENCH_BUILD:-1}" != 0 ]; then
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
    cmake --build "$build" --target "$@" >/dev/null
  fi
  local base=${TMPDIR:-/tmp} real
  real=$(realpath -m "$base")
  case "$real/" in
    /dev/* | /proc/* | /sys/*)
      base=$build/tmp
      mkdir -p "$base"
      ;;
  esac
  work=$(mktemp -d "$base/bench-$(basename "$0").XXXXXX")
  trap bench_end EXIT
  echo "work folder: $work ($(df --output=fstype "$work" | tail -n 1)); $(nproc) processors"
}

# Functions run at the end, before the work folder goes (servers to stop).
bench_cleanups=()
bench_end()
{
  local cleanup
  for cleanup in "${bench_cleanups[@]}"; do
    "$cleanup" || true
  done
  [ -z "$work" ] || rm -rf "$work"
}

# Starts tools/courseserver on loopback with that data folder and any further options; sets
# server_url ("http://127.0.0.1:<port>/"). The server stops at the end.
bench_server_pid=""
bench_server()
{
  local server="" port=""
  bench_cleanups+=(bench_stop_server)
  run_course_server "$build/bin/courseserver" "$1" "$work/.server" "${@:2}" || { bench_server_pid=$server; exit 1; }
  bench_server_pid=$server
  server_url="http://127.0.0.1:$port/"
}

bench_stop_server()
{
  [ -z "$bench_server_pid" ] || { kill "$bench_server_pid" 2>/dev/null && wait "$bench_server_pid" 2>/dev/null; }
  bench_server_pid=""
}

bench_inputs()
{
  bench_input_paths=("$@")
}

# Reads the inputs through, so that both sides find them in the page cache.
bench_heat()
{
  [ ${#bench_input_paths[@]} -eq 0 ] || find "${bench_input_paths[@]}" -type f -print0 | xargs -0 -r cat >/dev/null
}

# The load averages of the machine, as uptime gives them.
bench_load()
{
  uptime | sed 's/.*load average: //'
}

# The CPU time of the shell's waited-for children so far (user + system, from `times`), in
# microseconds, into the named variable; without a child of its own, which would count.
bench_child_cpu()
{
  local line part total=0 fraction
  times >"$work/.times"
  { read -r line; read -r line; } <"$work/.times"
  for part in $line; do
    [[ $part =~ ^([0-9]+)m([0-9]+)\.([0-9]+)s$ ]] || { echo "cannot read times: $line" >&2; exit 1; }
    fraction=${BASH_REMATCH[3]}000000
    total=$((total + (10#${BASH_REMATCH[1]} * 60 + 10#${BASH_REMATCH[2]}) * 1000000 + 10#${fraction:0:6}))
  done
  printf -v "$1" '%s' "$total"
}

# One timed run of the function: "wall cpu" in microseconds into the named variable.
bench_run_once()
{
  local side=$1 result=$2 before=$3 start_cpu end_cpu start end
  [ -z "$before" ] || "$before"
  sync
  bench_heat
  bench_child_cpu start_cpu
  start=${EPOCHREALTIME/./}
  ("$side") >"$work/$side.out"
  end=${EPOCHREALTIME/./}
  bench_child_cpu end_cpu
  local own
  own=$(sed -n 's/^elapsed-us \([0-9][0-9]*\)$/\1/p' "$work/$side.out" | tail -n 1)
  printf -v "$result" '%s %s' "${own:-$((end - start))}" "$((end_cpu - start_cpu))"
}

# Flushes to the disk one run of the function makes (calls of fsync, fdatasync, sync, syncfs,
# sync_file_range and msync), or "?" without strace. The run waits until strace holds it: it polls
# rather than stopping itself, since the kernel wakes a stopped process whose group has lost its
# terminal's shell (a bench started with nohup), and the run would then go on untraced.
bench_count_flushes()
{
  local side=$1 before=$2 pid tracer
  command -v strace >/dev/null || { echo "?"; return; }
  [ -z "$before" ] || "$before"
  sync
  (until grep -qE '^TracerPid:[[:space:]]*[1-9]' "/proc/$BASHPID/status"; do sleep 0.01; done
    "$side") >/dev/null &
  pid=$!
  strace -f -qq -c -o "$work/.flushes" -e trace=fsync,fdatasync,sync,syncfs,sync_file_range,msync -p "$pid" &
  tracer=$!
  wait "$pid"
  wait "$tracer" || true
  awk '$NF ~ /^(fsync|fdatasync|sync|syncfs|sync_file_range|msync)$/ { n += $4 } END { print n + 0 }' "$work/.flushes"
}

bench_compare()
{
  local cpus="" before="" check=""
  while [ $# -gt 0 ]; do
    case "$1" in
      --cpus) cpus=$2; shift 2 ;;
      --before) before=$2; shift 2 ;;
      --check) check=$2; shift 2 ;;
      *) break ;;
    esac
  done
  local what=$1 peer_name=$2 ours=$3 peer=$4
  local runs=${RUNS:-9}
  [ "$runs" -ge 9 ] || runs=9
  if [ -n "$cpus" ]; then
    local count
    count=$(taskset -c "$cpus" nproc)
    what="$what@${count}core"
    taskset -pc "$cpus" $$ >/dev/null
  fi
  local load_before
  load_before=$(bench_load)

  local ignored
  bench_run_once "$ours" ignored "$before"
  [ -z "$check" ] || "$check" ours
  bench_run_once "$peer" ignored "$before"
  [ -z "$check" ] || "$check" peer
  local ours_flushes peer_flushes
  ours_flushes=$(bench_count_flushes "$ours" "$before")
  peer_flushes=$(bench_count_flushes "$peer" "$before")

  local pairs=() i a b
  for ((i = 0; i < runs; i++)); do
    if ((i % 2 == 0)); then
      bench_run_once "$ours" a "$before"
      bench_run_once "$peer" b "$before"
    else
      bench_run_once "$peer" b "$before"
      bench_run_once "$ours" a "$before"
    fi
    pairs+=("$a $b")
  done
  [ -z "$cpus" ] || taskset -pc "0-$(($(nproc --all) - 1))" $$ >/dev/null

  printf '%s\n' "${pairs[@]}" | awk -v what="$what" -v peer="$peer_name" -v load="$load_before" \
    -v end_load="$(bench_load)" -v flushes="ours $ours_flushes, $peer_name $peer_flushes" '
    function lowest(values, n,   k, m) {
      m = values[1]
      for (k = 2; k <= n; k++) if (values[k] < m) m = values[k]
      return m
    }
    function highest(values, n,   k, m) {
      m = values[1]
      for (k = 2; k <= n; k++) if (values[k] > m) m = values[k]
      return m
    }
    function median(values, n,   sorted, k, j, t) {
      for (k = 1; k <= n; k++) sorted[k] = values[k]
      for (k = 2; k <= n; k++)
        for (j = k; j > 1 && sorted[j - 1] > sorted[j]; j--) { t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t }
      return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
    }
    { n++; ow[n] = $1 / 1e6; oc[n] = $2 / 1e6; pw[n] = $3 / 1e6; pc[n] = $4 / 1e6
      wr[n] = ow[n] / pw[n]; cr[n] = (pc[n] > 0 ? oc[n] / pc[n] : 0)
      wl = wl sprintf(" %.2f", wr[n]); cl = cl sprintf(" %.2f", cr[n]) }
    END {
      printf "%s/%s: %d pairs; load %s at the start, %s at the end; flushes to disk: %s\n", what, peer, n, load, end_load, flushes
      printf "  %s: wall %.3f s, cpu %.3f s; %s: wall %.3f s, cpu %.3f s (medians)\n", what, median(ow, n), median(oc, n), peer, median(pw, n), median(pc, n)
      printf "  wall ratios of the pairs:%s; cpu ratios:%s\n", wl, cl
      printf "ratio %s/%s: %.2f (spread %.2f-%.2f)\n", what, peer, median(wr, n), lowest(wr, n), highest(wr, n)
      printf "cpu-ratio %s/%s: %.2f (spread %.2f-%.2f)\n", what, peer, median(cr, n), lowest(cr, n), highest(cr, n)
    }'
}
