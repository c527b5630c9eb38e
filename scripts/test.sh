#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Extra arguments go to ctest (e.g. -L foundation).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
bash "$top/scripts/install-deps.sh"
# The sources as .clang-format lays them out, before anything is built.
bash "$top/scripts/check-format.sh"
SUITE_WARNINGS_AS_ERRORS=ON bash "$top/scripts/build.sh"
# The sanitizer build (label sanitize): the libraries without windows, their tests and the fuzz
# targets. Where it cannot be made the tests still run (without clang the main build has them all),
# and the command fails.
sanitize_status=0
cmake --build "$build" --target sanitize || sanitize_status=$?
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
exit "$sanitize_status"
