#!/usr/bin/env bash
# The course crash test run long: every step of each operation, then many SIGKILLs at moments
# spread over each run, ROUNDS times (each round in other seconds, so the kills fall elsewhere).
#   bash scripts/crash-soak.sh [ROUNDS [KILLS]]     defaults: 5 rounds, 200 SIGKILLs an operation
# Builds the test first (--no-build skips that). Exit status 0 when every round passed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
if [ "${1:-}" = "--no-build" ]; then
  shift
else
  [ -f "$build/CMakeCache.txt" ] || bash "$top/scripts/build.sh"
  cmake --build "$build" --target coursestudio_CourseCrashTest >/dev/null
fi
rounds=${1:-5}
kills=${2:-200}
for round in $(seq 1 "$rounds"); do
  echo "round $round of $rounds"
  CRASH_TIMED_KILLS=$kills "$build/tests/coursestudio_CourseCrashTest" --gtest_brief=1
done
