#!/usr/bin/env bash
# CourseStudio itself on a display, one copy a user: a second start hands its course (given by a
# relative path) to the running copy, which opens it, and ends with status 0; the course file type
# is written into the user's data folder.
#   ProgramRun.sh <program folder>
set -euo pipefail
program=$(cd "$1" && pwd)
mkdir -p "$program/../tmp"
work=$(mktemp -d "$(cd "$program/.." && pwd)/tmp/studio-run.XXXXXX")
first=""
server=""
trap '[ -z "$first" ] || kill "$first" 2>/dev/null || true; [ -z "$server" ] || kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "$0")/StudioRun.sh"
source "$(dirname "$0")/../../scripts/program-run.sh"

# A program folder of its own (the program itself linked in) and a user of its own.
mkdir -p "$work/program" "$work/home" "$work/xdg" "$work/run"
chmod 700 "$work/run"
ln "$program/CourseStudio" "$work/program/CourseStudio" 2>/dev/null || cp "$program/CourseStudio" "$work/program/"
ln -s "$program/SysData" "$work/program/SysData"
ln -s "$program/CourseStudioRes" "$work/program/CourseStudioRes"
ln -s "$program/htmlpane-webkit.so" "$work/program/htmlpane-webkit.so"
ln -s "$program/coursestudio-media.so" "$work/program/coursestudio-media.so"
own_user "$work/home"
export HOME="$work/home" XDG_DATA_HOME="$work/xdg" XDG_RUNTIME_DIR="$work/run"

start_course_server "$work" || exit 1

mkdir -p "$work/courses"
cp -r "$program/SampleCourse/数据结构" "$work/courses/A"
cp -r "$program/SampleCourse/数据结构" "$work/courses/B"

"$work/program/CourseStudio" -nologo "$work/courses/A/课程网站/数据结构.ktp" &
first=$!
window=$(find_window 60 --title "*数据结构 - *" --pid "$first" || true)
[ -n "$window" ] || { echo "FAIL the first copy did not open course A"; exit 1; }
opened A || { echo "FAIL Recent0 is not course A: $(recent0)"; exit 1; }
echo "ok   the first copy opened course A"
# The course shows without the web engine: WebKit is loaded with the first page shown.
if grep -qE "libwebkit2gtk|libjavascriptcoregtk" "/proc/$first/maps"; then
  echo "FAIL WebKit was loaded before any page was shown"
  exit 1
fi
echo "ok   the course showed without loading WebKit"
# Nor GStreamer or wx's media control: they come with the first video or media question.
if grep -qE "libgst|libwx_gtk3u_media" "/proc/$first/maps"; then
  echo "FAIL GStreamer was loaded before any video was asked for"
  exit 1
fi
echo "ok   the course showed without loading GStreamer"

# The second start, with a path relative to its folder, ends at once with status 0.
status=0
(cd "$work/courses/B" && timeout 30 "$work/program/CourseStudio" -nologo "课程网站/数据结构.ktp") || status=$?
[ "$status" = 0 ] || { echo "FAIL the second start ended with status $status"; exit 1; }
opened B || { echo "FAIL the first copy did not open course B"; exit 1; }
kill -0 "$first" || { echo "FAIL the first copy ended"; exit 1; }
echo "ok   a second start handed course B to the first copy, which opened it"

# A second start without a course only brings the first forward.
status=0
timeout 30 "$work/program/CourseStudio" -nologo || status=$?
[ "$status" = 0 ] || { echo "FAIL the second start without a course ended with status $status"; exit 1; }
[ "$(recent0)" = "$work/courses/B/课程网站/数据结构.ktp" ] || { echo "FAIL the open course changed"; exit 1; }
echo "ok   a second start without a course ended at once"

desktop="$work/xdg/applications/coursestudio.desktop"
grep -q "^Exec=.*CourseStudio %f" "$desktop" || { echo "FAIL no course file type in $desktop"; exit 1; }
echo "ok   the course file type points at the program"
