#!/usr/bin/env bash
# CourseStudio run as a teacher would, by keys on a display: the sample course opened, 合成HTML格式
# chosen from the File menu, SiteComposer's wizard taken through to its end, and the composed
# site's Index.htm a page whose frames are there.
#   ComposeRun.sh <program folder>
set -euo pipefail
program=$(cd "$1" && pwd)
mkdir -p "$program/../tmp" "$program/../screenshots"
work=$(mktemp -d "$(cd "$program/.." && pwd)/tmp/studio-compose.XXXXXX")
pid=""
server=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; [ -z "$server" ] || kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "$0")/../../scripts/program-run.sh"
source "$(dirname "$0")/StudioRun.sh"

own_program_folder "$program" "$work/program" CourseStudio SiteComposer

start_course_server "$work" || exit 1

# The sample course, its target folder chosen before (the wizard's target page offers it).
target="$work/site out"
sample_course "$program" "$work/course" "$target"

# 文件(&F), 合成(&C), 合成HTML格式(&H).
studio_compose h || { echo "FAIL CourseStudio did not start SiteComposer"; exit 1; }
xdotool windowfocus --sync "$composer" || true
sleep 1
echo "ok   合成HTML格式 started SiteComposer"

# The wizard as a teacher takes it: the application-website box cleared, Next, 开始合成(&S), Finish.
without_application_site
key alt+n
key alt+s
for _ in $(seq 1 120); do
  [ -f "$target/Index.htm" ] && [ ! -f "$target/KTCourse.mdb" ] && break
  sleep 0.5
done
sleep 1
import -window root "$program/../screenshots/coursestudio-compose-finish.png" || true
key Return
for _ in $(seq 1 60); do
  xdotool search --onlyvisible --class SiteComposer > /dev/null 2>&1 || break
  sleep 0.5
done
if xdotool search --onlyvisible --class SiteComposer > /dev/null 2>&1; then
  echo "FAIL SiteComposer did not finish"
  exit 1
fi
echo "ok   SiteComposer finished its wizard"

# The site: Index.htm a whole page whose frames and scripts name files that are there.
index="$target/Index.htm"
[ -f "$index" ] || { echo "FAIL no Index.htm in the composed site"; exit 1; }
grep -qi '<html' "$index" && grep -qi '</html>' "$index" || { echo "FAIL Index.htm is not a whole page"; exit 1; }
missing=0
while read -r link; do
  case "$link" in
    *://* | javascript:* | '#'* | '') continue ;;
  esac
  [ -e "$target/${link%%[?#]*}" ] || { echo "FAIL Index.htm names $link, which is not there"; missing=1; }
done < <(grep -oiE '(src|href)="[^"]*"' "$index" | sed -E 's/^[^"]*"//; s/"$//')
[ "$missing" = 0 ] || exit 1
[ -f "$target/Content/Leftmenu.htm" ] || { echo "FAIL no Content/Leftmenu.htm"; exit 1; }
echo "ok   the composed site's Index.htm is a page whose files are there"

# CourseStudio takes input again once the composer ended.
kill -0 "$pid" || { echo "FAIL CourseStudio ended"; exit 1; }
xdotool windowfocus --sync "$studio" || true
echo "ok   CourseStudio runs on"
