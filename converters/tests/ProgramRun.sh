#!/usr/bin/env bash
# LegacyMigrator and PackLoader themselves on a display, driven by keys: each upgrades or imports
# a course, answers its box, is closed, and leaves its exit status (0 when the run converted
# everything, 2 when closed without a run) and the course behind.
#   ProgramRun.sh <program folder> <bench-migrate> <WebCT export>
set -euo pipefail
program=$1
maker=$2
export_folder=$3
work=$(mktemp -d)
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "$0")/../../scripts/program-run.sh"
own_user "$work/user"
start() { start_program "$program/$1" "$1"; }

# Types the two paths into the dialog's two edits and starts the run.
run_with() {
  type_text "$1"
  key Tab Tab
  type_text "$2"
  key Tab Tab
  key Return
}

# Answers the result box, closes the dialog and expects the exit status (0 unless given).
close_after_run() {
  sleep 1
  key Return
  # The box is gone; without a window manager the dialog takes the focus back only when given it.
  xdotool windowfocus --sync "$window" || true
  key Escape
  ended || return 1
  [ "$status" = "${1:-0}" ] || { echo "ended with $status"; return 1; }
}

sections() {
  sqlite3 "$1" "SELECT COUNT(*) FROM Book WHERE Id > 3"
}

# The project path, the target, 开始..., the result box, 关闭.
case_upgraded() {
  local project target="$work/upgraded"
  project=$("$maker" make "$work/old" 20 20000)
  start LegacyMigrator || return 1
  run_with "$project" "$target"
  for _ in $(seq 1 60); do
    [ -f "$target/Data/DataBase/KTCourse.mdb" ] && [ "$(sections "$target/Data/DataBase/KTCourse.mdb")" = 20 ] && break
    sleep 0.5
  done
  close_after_run || return 1
  [ "$(sections "$target/Data/DataBase/KTCourse.mdb")" = 20 ] || { echo "the upgrade made no sections"; return 1; }
  [ -f "$target/course.ktp" ] || { echo "the project file was not copied"; return 1; }
}

# The export, the course, 开始(&S)..., the result box, 关闭(&C).
case_imported() {
  mkdir -p "$work/course"
  cp -r "$program/SysData/Data" "$work/course/Data"
  printf '[Course]\r\nId=5\r\nName=c\r\nTeacherName=t\r\n' > "$work/course/course.ktp"
  start PackLoader || return 1
  run_with "$export_folder" "$work/course/course.ktp"
  for _ in $(seq 1 60); do
    [ -f "$work/course/Data/Courseware/NodeResource/WebCT/course1/index.html" ] && break
    sleep 0.5
  done
  close_after_run || return 1
  [ "$(sections "$work/course/Data/DataBase/KTCourse.mdb")" = 6 ] || { echo "the import made no sections"; return 1; }
}

# A manifest with nothing to import: the run fails (status 1), no section is added, nothing copied.
case_nothing_to_import() {
  mkdir -p "$work/bare/course1" "$work/empty-course"
  printf '<manifest><resources/></manifest>' > "$work/bare/imsmanifest.xml"
  printf '<html></html>' > "$work/bare/course1/index.html"
  cp -r "$program/SysData/Data" "$work/empty-course/Data"
  printf '[Course]\r\nId=5\r\nName=c\r\nTeacherName=t\r\n' > "$work/empty-course/course.ktp"
  start PackLoader || return 1
  run_with "$work/bare" "$work/empty-course/course.ktp"
  close_after_run 1 || return 1
  [ "$(sections "$work/empty-course/Data/DataBase/KTCourse.mdb")" = 0 ] || { echo "sections were added"; return 1; }
  [ ! -e "$work/empty-course/Data/Courseware/NodeResource/WebCT" ] || { echo "the content was copied"; return 1; }
}

# Closed at once: no run, status 2.
case_closed() {
  start "$1" || return 1
  key Escape
  ended || return 1
  [ "$status" = 2 ] || { echo "$1 closed with $status"; return 1; }
}

failed=0
for run in case_upgraded case_imported case_nothing_to_import "case_closed LegacyMigrator" "case_closed PackLoader"; do
  if $run; then echo "ok: $run"; else echo "FAILED: $run"; failed=1; fi
  # A program a failed case left running would take the next case's keys.
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; pid=""; fi
done
exit $failed
