#!/usr/bin/env bash
# SiteComposer itself on a display, driven by keys; each case checks the program's exit status
# (0 composed, 1 failed or refused, 2 cancelled), what it left behind and, for a page of 2 GB, its
# peak memory.
#   ProgramRun.sh <program folder>
# The classroom package's finish page is pictured in the screenshot folder beside the program folder.
set -euo pipefail
program=$1
work=$(mktemp -d)
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "$0")/../../scripts/program-run.sh"
own_user "$work/user"

# A fresh copy of the sample course whose target page offers <target>.
course() {
  rm -rf "$work/course"
  cp -r "$program/SampleCourse/数据结构" "$work/course"
  project="$work/course/课程网站/数据结构.ktp"
  # ASCII: the project file is CP936.
  sed -i '/^\[Compile\]/d; /^LastDir=/d' "$project"
  printf '[Compile]\r\nLastDir=%s\r\n' "$1" >> "$project"
}

# Starts SiteComposer with the argument and waits for its first window.
start() { start_program "$program/SiteComposer" SiteComposer "$@"; }

# "<sample>.ktp|H", the application-website box cleared, Next, 开始合成(&S), Finish.
case_composed() {
  local target="$work/site out"
  course "$target"
  start "$project|H" || return 1
  without_application_site
  key alt+n      # to the target page
  key alt+s      # 开始合成(&S): the progress page, then the finish page
  for _ in $(seq 1 60); do
    [ -f "$target/Content/ViewContent3.htm" ] && [ ! -f "$target/KTCourse.mdb" ] && break
    sleep 0.5
  done
  sleep 1
  key Return     # Finish
  ended || return 1
  for file in Index.htm Content/Leftmenu.htm Content/LoadNode3.htm Content/LoadNode5.htm \
              Content/ViewContent17.htm Content/N8/Lecture/index.htm; do
    [ -f "$target/$file" ] || { echo "missing $file"; return 1; }
  done
  [ ! -e "$target/KTCourse.mdb" ] || { echo "the database copy stayed"; return 1; }
}

# An argument of none of the three forms: "启动参数错误！", answered, and the program ends.
case_refused() {
  start "$work/a.ktp|h" || return 1
  key Return
  ended || return 1
}

# Cancel on the first page closes the wizard without a question.
case_cancelled() {
  course "$work/never"
  start "$project|H" || return 1
  key Escape
  ended || return 1
  [ ! -e "$work/never" ] || { echo "a cancelled run wrote its target"; return 1; }
}

# The node Id of a Book row: the first seven hex digits of the MD5 of its decimal Id.
node_id() { echo $((16#$(printf '%s' "$1" | md5sum | cut -c1-7))); }

# "<sample>.ktp|S": the target page comes first; 开始合成(&S), the finish page, Finish.
case_package() {
  local target="$work/package out"
  course "$target"
  start "$project|S" || return 1
  key alt+s
  for _ in $(seq 1 60); do
    [ -f "$target/Data/DataBase/Book/NodeList.xml" ] && break
    sleep 0.5
  done
  sleep 2
  mkdir -p "$program/../screenshots"
  import -window root "$program/../screenshots/sitecomposer-package-finish.png" || true
  # The synchronisation box starts ticked; this run ends without the connect wizard.
  key alt+s
  key Return
  ended || return 1
  for file in Data/DataBase/Book/NodeList.xml "Data/DataBase/Book/$(node_id 4).xml" \
              "Data/Courseware/Book/$(node_id 8)/Lecture/index.htm" KTSkin/Book/Css/Page.css; do
    [ -f "$target/$file" ] || { echo "missing $file"; return 1; }
  done
  grep -q "Id=\"$(node_id 17)\"" "$target/Data/DataBase/Book/NodeList.xml" || { echo "no node for row 17"; return 1; }
  [ ! -e "$work/.package out.composing" ] || { echo "the work folder stayed"; return 1; }
}

# "<sample>.ktp|H" into a folder below a file, SiteComposer started with no locale in its
# environment: the run fails, and the finish page and standard error give the system's reason in
# Chinese, naming the folder chosen and not the composer's work folder beside it.
case_below_a_file() {
  printf 'a file' > "$work/afile"
  local target="$work/afile/sub"
  course "$target"
  start_without_locale "$program/SiteComposer" SiteComposer "$work/reason" "$project|H" || return 1
  without_application_site
  key alt+n
  key alt+s
  sleep 3
  mkdir -p "$program/../screenshots"
  import -window root "$program/../screenshots/sitecomposer-reason-below-a-file.png" || true
  key Return
  ended || return 1
  reason_in_chinese "$work/reason" "课程网站合成：无法创建目录 $target ！(不是目录)" || return 1
  ! grep -q 'composing' "$work/reason" || { echo "the work folder is named: $(cat "$work/reason")"; return 1; }
  [ "$(cat "$work/afile")" = "a file" ] || { echo "the file changed"; return 1; }
}

# "<sample>.ktp|<mode>" over a copy whose first page is 2 GB long and a few kilobytes on the disk:
# the run fails, its standard error names the page and its size in Chinese, SiteComposer's peak
# memory stays below 400 MB, and what it leaves takes no more than a few megabytes of the disk.
large_page() {
  local mode=$1 target="$work/large out" peak
  course "$target"
  rm -rf "$target"
  local page="$work/course/课程网站/Data/Courseware/NodeResource/N4/Content.htm"
  truncate -s 2G "$page"
  "$program/SiteComposer" "$project|$mode" 2> "$work/errors" &
  pid=$!
  first_window SiteComposer || return 1
  if [ "$mode" = H ]; then
    without_application_site
    key alt+n
  fi
  key alt+s
  # The site takes its place though a section failed; the package is refused at its first page
  # and its work folder goes again at once.
  for _ in $(seq 1 120); do
    [ "$mode" = S ] && break
    [ -f "$target/Content/ViewContent3.htm" ] && [ ! -f "$target/KTCourse.mdb" ] && break
    sleep 0.5
  done
  sleep 4
  peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  mkdir -p "$program/../screenshots"
  import -window root "$program/../screenshots/sitecomposer-large-page-$mode.png" || true
  key Return
  ended || return 1
  reason_in_chinese "$work/errors" "栏目【课程简介】没有合成：网页 $page 有 2.0 GB，超过了上限 32 MB。" || return 1
  [ "${peak:-0}" -lt $((400 * 1024)) ] || { echo "SiteComposer's peak memory was ${peak} kB"; return 1; }
  local disk
  disk=$(du -sk "$work/large out" 2>/dev/null | cut -f1)
  [ "${disk:-0}" -lt $((64 * 1024)) ] || { echo "the target takes ${disk} kB of the disk"; return 1; }
}
case_large_page_site() { large_page H; }
case_large_page_package() { large_page S; }

failures=0
while read -r name expected; do
  status=""
  if ! "case_$name"; then
    echo "FAIL $name: the run did not go as expected"
    failures=$((failures + 1))
  elif [ "$status" != "$expected" ]; then
    echo "FAIL $name: exit status $status, expected $expected"
    failures=$((failures + 1))
  else
    echo "ok   $name: exit status $status"
  fi
  [ -z "$pid" ] || { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; pid=""; }
done <<'TABLE'
composed 0
refused 1
cancelled 2
package 0
below_a_file 1
large_page_site 1
large_page_package 1
TABLE
exit "$failures"
