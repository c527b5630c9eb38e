#!/usr/bin/env bash
# Voduzadoroz itself on a display: it starts under its own title with its own menus, writes the
# ".dcp" file type (a .desktop file and a shared-mime-info package) into the user's data folder
# beside CourseStudio's, and, while it runs, a start of CourseStudio hands over to it and ends.
#   ProgramRun.sh <program folder>
set -euo pipefail
program=$(cd "$1" && pwd)
mkdir -p "$program/../tmp"
work=$(mktemp -d "$(cd "$program/.." && pwd)/tmp/voduzadoroz-run.XXXXXX")
first=""
trap '[ -z "$first" ] || kill "$first" 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "$0")/../../scripts/program-run.sh"

mkdir -p "$work/program" "$work/home" "$work/xdg" "$work/run"
chmod 700 "$work/run"
for name in Voduzadoroz CourseStudio; do
  ln "$program/$name" "$work/program/$name" 2>/dev/null || cp "$program/$name" "$work/program/"
done
ln -s "$program/SysData" "$work/program/SysData"
ln -s "$program/CourseStudioRes" "$work/program/CourseStudioRes"
ln -s "$program/htmlpane-webkit.so" "$work/program/htmlpane-webkit.so"
ln -s "$program/coursestudio-media.so" "$work/program/coursestudio-media.so"
own_user "$work/home"
export HOME="$work/home" XDG_DATA_HOME="$work/xdg" XDG_RUNTIME_DIR="$work/run"
# No server is asked before a course opens.
printf '[SysInfo]\r\nServerURL=http://127.0.0.1:9/\r\nShowStartupDlg=0\r\n' > "$work/program/AppInfo.ini"

"$work/program/Voduzadoroz" -nologo &
first=$!
window=$(find_window 60 --title "*申报网站开发工具*" --pid "$first" || true)
[ -n "$window" ] || { echo "FAIL Voduzadoroz showed no window"; exit 1; }
title=$(xdotool getwindowname "$window")
[ "$title" = "砚湖课程开发系统2006申报网站开发工具" ] || { echo "FAIL the title is $title"; exit 1; }
echo "ok   Voduzadoroz runs under its own title"
# Its start loads neither GStreamer nor wx's media control: they come with the first video.
if grep -qE "libgst|libwx_gtk3u_media" "/proc/$first/maps"; then
  echo "FAIL GStreamer was loaded at the start"
  exit 1
fi
echo "ok   Voduzadoroz started without loading GStreamer"

desktop="$work/xdg/applications/voduzadoroz.desktop"
mime="$work/xdg/mime/packages/voduzadoroz-dcp.xml"
for _ in $(seq 100); do
  [ -f "$desktop" ] && [ -f "$mime" ] && break
  sleep 0.2
done
grep -q "^Exec=.*Voduzadoroz %f" "$desktop" || { echo "FAIL no program in $desktop"; exit 1; }
grep -q "^MimeType=application/x-yanhu-dcp;" "$desktop" || { echo "FAIL no .dcp type in $desktop"; exit 1; }
grep -q 'glob pattern="\*.dcp"' "$mime" || { echo "FAIL no *.dcp in $mime"; exit 1; }
echo "ok   the .dcp file type points at Voduzadoroz"

# One of the two programs at a time: CourseStudio hands over to the running Voduzadoroz.
status=0
timeout 30 "$work/program/CourseStudio" -nologo || status=$?
[ "$status" = 0 ] || { echo "FAIL CourseStudio ended with status $status"; exit 1; }
kill -0 "$first" || { echo "FAIL Voduzadoroz ended"; exit 1; }
echo "ok   CourseStudio started while Voduzadoroz runs ends at once"
