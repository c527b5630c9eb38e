#!/usr/bin/env bash
# SiteComposer composing the sample course into a classroom package on a display, driven by keys:
# through the target and progress pages to the finish page, whose picture goes to the screenshot
# folder; then a run cancelled on its first page, which leaves no target.
#   PackageRun.sh <program folder> <screenshot folder>
set -euo pipefail
program=$1
shots=$2
work=$(mktemp -d)
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
key() { xdotool key --clearmodifiers "$@"; sleep 0.5; }
mkdir -p "$shots"

# A fresh copy of the sample course whose target page offers <target>.
course() {
  rm -rf "$work/course"
  cp -r "$program/SampleCourse/数据结构" "$work/course"
  project="$work/course/课程网站/数据结构.ktp"
  sed -i '/^\[Compile\]/d; /^LastDir=/d' "$project"
  printf '[Compile]\r\nLastDir=%s\r\n' "$1" >> "$project"
}

start() {
  "$program/SiteComposer" "$@" &
  pid=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" --class SiteComposer | head -1)
  [ -n "$window" ] || { echo "no window for: $*"; return 1; }
  xdotool windowfocus --sync "$window" || true
  sleep 0.5
}

ended() {
  for _ in $(seq 1 60); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  if kill -0 "$pid" 2>/dev/null; then echo "SiteComposer did not end" >&2; return 1; fi
  status=0
  wait "$pid" || status=$?
  pid=""
}

# The node Id of a Book row: the first seven hex digits of the MD5 of its decimal Id.
node_id() { echo $((16#$(printf '%s' "$1" | md5sum | cut -c1-7))); }

# "<sample>.ktp|S": the target page comes first; 开始合成(&S), the finish page, Finish.
case_composed() {
  local target="$work/package out"
  course "$target"
  start "$project|S" || return 1
  key alt+s
  for _ in $(seq 1 60); do
    [ -f "$target/Data/DataBase/Book/NodeList.xml" ] && break
    sleep 0.5
  done
  sleep 2
  import -window root "$shots/sitecomposer-package-finish.png" || true
  key Return
  ended || return 1
  for file in Data/DataBase/Book/NodeList.xml "Data/DataBase/Book/$(node_id 4).xml" \
              "Data/Courseware/Book/$(node_id 8)/Lecture/index.htm" KTSkin/Book/Css/Page.css; do
    [ -f "$target/$file" ] || { echo "missing $file"; return 1; }
  done
  grep -q "Id=\"$(node_id 17)\"" "$target/Data/DataBase/Book/NodeList.xml" || { echo "no node for row 17"; return 1; }
  [ ! -e "$work/.package out.composing" ] || { echo "the work folder stayed"; return 1; }
}

# Cancel on the first page closes the wizard; nothing is written.
case_cancelled() {
  course "$work/never"
  start "$project|S" || return 1
  key Escape
  ended || return 1
  [ ! -e "$work/never" ] || { echo "a cancelled run wrote its target"; return 1; }
}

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
cancelled 2
TABLE
exit "$failures"
