#!/usr/bin/env bash
# SiteComposer itself on a display: "<sample>.ktp|H", the application-website box cleared, Next,
# 开始合成(&S), then Finish on the finish page; the program ends and the site is complete.
#   ProgramRun.sh <program folder>
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r "$program/SampleCourse/数据结构" "$work/course"
project="$work/course/课程网站/数据结构.ktp"
# ASCII: the project file is CP936.
target="$work/site out"
# The target page offers the remembered folder.
sed -i '/^\[Compile\]/d; /^LastDir=/d' "$project"
printf '[Compile]\r\nLastDir=%s\r\n' "$target" >> "$project"

"$program/SiteComposer" "$project|H" &
pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" --class SiteComposer | head -1)
[ -n "$window" ] || { echo "no wizard window"; exit 1; }
key() { xdotool key --clearmodifiers "$@"; sleep 0.5; }
key space      # clears "合申报网站一起合成", which has the focus
key alt+n      # to the target page
key alt+s      # 开始合成(&S): the progress page, then the finish page
for _ in $(seq 1 60); do
  [ -f "$target/Content/ViewContent3.htm" ] && [ ! -f "$target/KTCourse.mdb" ] && break
  sleep 0.5
done
sleep 1
key Return     # Finish
for _ in $(seq 1 60); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
if kill -0 "$pid" 2>/dev/null; then echo "SiteComposer did not end after Finish"; exit 1; fi
wait "$pid" || true
for file in Index.htm Content/Leftmenu.htm Content/LoadNode3.htm Content/LoadNode5.htm Content/ViewContent17.htm \
            Content/N8/Lecture/index.htm; do
  [ -f "$target/$file" ] || { echo "missing $file"; exit 1; }
done
[ ! -e "$target/KTCourse.mdb" ] || { echo "the database copy stayed"; exit 1; }
echo "composed $(find "$target" -type f | wc -l) files into $target"
