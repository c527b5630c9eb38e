#!/usr/bin/env bash
# CourseStudio started with a home folder it cannot write (a missing one, and a read-only one as a
# school's may be) opens its course with no box over it, and a second start still hands its course
# to the first copy, which opens it.
#   HomeRun.sh <program folder>
set -euo pipefail
program=$(cd "$1" && pwd)
mkdir -p "$program/../tmp"
work=$(mktemp -d "$(cd "$program/.." && pwd)/tmp/studio-home.XXXXXX")
first=""
server=""
trap '[ -z "$first" ] || kill "$first" 2>/dev/null || true; [ -z "$server" ] || kill "$server" 2>/dev/null || true; chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
source "$(dirname "$0")/StudioRun.sh"
source "$(dirname "$0")/../../scripts/program-run.sh"

own_program_folder "$program" "$work/program" CourseStudio
start_course_server "$work" || exit 1
mkdir -p "$work/courses"
cp -r "$program/SampleCourse/数据结构" "$work/courses/A"
cp -r "$program/SampleCourse/数据结构" "$work/courses/B"

# A read-only home: the folder's write bits taken away, or, for root, whom they do not stop, the
# folder mounted read-only in a mount namespace of the program's own.
readonly_home="$work/readonly-home"
mkdir -p "$readonly_home"
chmod 555 "$readonly_home"
wrap=()
if [ "$(id -u)" = 0 ]; then
  unshare -m sh -c 'mount --bind -o ro "$0" "$0" && ! touch "$0/probe" 2>/dev/null' "$readonly_home" ||
    { echo "FAIL no read-only folder can be made here"; exit 1; }
  wrap=(unshare -m sh -c 'mount --bind -o ro "$0" "$0" && exec "$@"' "$readonly_home")
fi

# studio <home> <arguments...>: CourseStudio with that home (ended after $limit seconds when set),
# in place of the shell that runs it: in the background, its process id is the program's.
studio() {
  local home=$1 run=()
  shift
  [ -z "${limit:-}" ] || run=(timeout "$limit")
  [ "$home" != "$readonly_home" ] || run+=("${wrap[@]}")
  HOME="$home" exec "${run[@]}" "$work/program/CourseStudio" "$@"
}

for home in /nonexistent "$readonly_home"; do
  studio "$home" -nologo "$work/courses/A/课程网站/数据结构.ktp" &
  first=$!
  window=$(find_window 60 --title "*数据结构 - *" --pid "$first" || true)
  [ -n "$window" ] || { echo "FAIL with HOME=$home the first copy did not open course A"; exit 1; }
  opened A || { echo "FAIL with HOME=$home Recent0 is not course A: $(recent0)"; exit 1; }
  # A box would come over the frame at once or with the first idle time: none may come.
  sleep 3
  for shown in $(xdotool search --onlyvisible --pid "$first" 2>/dev/null || true); do
    [ "$shown" = "$window" ] && continue
    echo "FAIL with HOME=$home a window besides the course came up: $(xdotool getwindowname "$shown" 2>/dev/null || true)"
    exit 1
  done
  echo "ok   with HOME=$home the course opened with no box"

  status=0
  (cd "$work/courses/B" && limit=30 studio "$home" -nologo "课程网站/数据结构.ktp") || status=$?
  [ "$status" = 0 ] || { echo "FAIL with HOME=$home the second start ended with status $status"; exit 1; }
  opened B || { echo "FAIL with HOME=$home the first copy did not open course B"; exit 1; }
  kill -0 "$first" || { echo "FAIL with HOME=$home the first copy ended"; exit 1; }
  echo "ok   with HOME=$home a second start handed course B to the first copy"

  kill "$first"
  wait "$first" 2>/dev/null || true
  first=""
done

# No folder of the user can be written (the settings' place is below the read-only home): the
# course opens all the same, a box says what was not kept, and the program runs on.
mkdir -p "$program/../screenshots"
shot="$(cd "$program/../screenshots" && pwd)/coursestudio-settings-not-kept.png"
(unset XDG_CONFIG_HOME; studio "$readonly_home" -nologo "$work/courses/A/课程网站/数据结构.ktp") &
first=$!
window=$(find_window 60 --title "*数据结构 - *" --pid "$first" || true)
[ -n "$window" ] || { echo "FAIL with no writable settings folder the course did not open"; exit 1; }
box=$(find_window 30 --title 提示 --pid "$first") || { echo "FAIL no box says that the recent list was not kept"; exit 1; }
sleep 1
import -window root "$shot" || true
focus "$box"
key Return
sleep 2
kill -0 "$first" || { echo "FAIL CourseStudio ended after the box"; exit 1; }
find_window 1 --title "*数据结构 - *" --pid "$first" > /dev/null ||
  { echo "FAIL the course is no longer open after the box"; exit 1; }
echo "ok   with no writable settings folder a box said so and the course stayed open ($shot)"
kill "$first"
wait "$first" 2>/dev/null || true
first=""
