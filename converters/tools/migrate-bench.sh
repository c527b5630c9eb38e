#!/usr/bin/env bash
# Upgrades a generated 2.5 course of 2,000 sections holding 500 MB, against mdb-export of its
# TextBook table plus cp -r of its Upload_Book folder in the same run. Prints the best of five
# runs of each and `ratio migrate/tools: X`.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$build" --target bench-migrate suite_program_folder >/dev/null
tool=$build/bench/bench-migrate

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Seconds of one run; the output is removed before and after it, untimed.
time_once() {
  rm -rf "$work/out"
  sync
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  rm -rf "$work/out"
  echo "$start $end" | awk '{ print $2 - $1 }'
}

tools() {
  mdb-export "$work/old/Data/DataBase/Ridgeroom_Book.mdb" TextBook >/dev/null
  mkdir -p "$work/out"
  cp -r "$work/old/Data/Courseware/Upload_Book" "$work/out/"
}

project=$("$tool" make "$work/old" "${SECTIONS:-2000}" "${BYTES:-500000000}")
echo "course: $(find "$work/old" -type f | wc -l) files, $(du -sb "$work/old" | cut -f1) bytes"
migrate=1e9
other=1e9
for _ in 1 2 3 4 5; do
  t=$(time_once "$tool" migrate "$project" "$work/out")
  migrate=$(echo "$t $migrate" | awk '{ print ($1 < $2 ? $1 : $2) }')
  t=$(time_once tools)
  other=$(echo "$t $other" | awk '{ print ($1 < $2 ? $1 : $2) }')
done
echo "migrate: ${migrate}s  mdb-export + cp -r: ${other}s"
echo "ratio migrate/tools: $(echo "$migrate $other" | awk '{ printf "%.2f", $1 / $2 }')"
