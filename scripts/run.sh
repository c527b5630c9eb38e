#!/usr/bin/env bash
# Installs what is missing, builds, starts the course server on loopback and the main program on
# the sample course.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh"
bin="$build/bin"
if [ ! -x "$bin/CourseStudio" ]; then
  echo "The course authoring program is not built yet. Programs in $bin:"
  find "$bin" -maxdepth 1 -type f -executable -printf '  %f\n' | sort
  exit 0
fi
