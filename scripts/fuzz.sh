#!/usr/bin/env bash
# Runs one fuzz target of the sanitizer build (fuzz/):
#   bash scripts/fuzz.sh NAME SECONDS    fuzzes for that long from the seeds and the corpus so far
#   bash scripts/fuzz.sh NAME FILE...    runs the target once on each file (a finding to look at)
#   bash scripts/fuzz.sh --list          names the targets
# The target is built first (the sanitizer build is made when missing); --no-build skips that.
# What it finds lands in build/sanitize/fuzz/NAME/ (crash-*, timeout-*, leak-*); inputs that reached
# new code are kept in its corpus/ for the next run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
sanitize=${SUITE_SANITIZE_DIR:-$build/sanitize}

build_first=1
if [ "${1:-}" = "--no-build" ]; then
  build_first=0
  shift
fi
if [ "${1:-}" = "--list" ]; then
  ls "$top/fuzz" | sed -n 's/Fuzz\.cpp$//p' | tr '[:upper:]' '[:lower:]'
  exit 0
fi
if [ $# -lt 2 ]; then
  echo "usage: bash scripts/fuzz.sh [--no-build] NAME SECONDS|FILE...  (names: bash scripts/fuzz.sh --list)" >&2
  exit 1
fi
name=$1
shift
program=$sanitize/fuzz/fuzz_$name

if [ $build_first = 1 ]; then
  if [ -f "$sanitize/build.ninja" ]; then
    cmake --build "$sanitize" --target "fuzz_$name"
  else
    cmake --build "$build" --target sanitize
  fi
fi
if [ ! -x "$program" ]; then
  echo "fuzz.sh: no target $name (bash scripts/fuzz.sh --list)" >&2
  exit 1
fi

work=$sanitize/fuzz/$name
# The targets write their inputs to files; a memory file system spares the disk its syncs.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/fuzz/lsan.supp:print_suppressions=0}
if [[ $1 =~ ^[0-9]+$ ]]; then
  mkdir -p "$work/corpus"
  # One input may take at most 10 seconds; a slower one is reported as a hang.
  exec "$program" -max_total_time="$1" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/corpus" "$work/seeds"
fi
exec "$program" -timeout=10 -rss_limit_mb=2048 "$@"
