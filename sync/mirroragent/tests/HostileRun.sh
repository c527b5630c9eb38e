#!/usr/bin/env bash
# MirrorAgent and CourseMirror themselves on a display against tools/courseserver answering badly:
#   memory  each row of the table below: the program runs against a server whose answers to one
#           command misbehave (an answer that never ends, with or without chunks; one that claims
#           more than it sends; one cut short), until the server has seen the command some times;
#           the program's peak memory (VmHWM) stays under 100 MB, and Esc (or Cancel in its failure
#           box) ends it with a status other than 0. A row without a fault runs to its end and
#           shows what a whole run costs.
#   close   MirrorAgent while the server holds its login: Alt+F4 and Esc on the status box
#           "正在连接服务器..." (which has the focus) end the run, exit status 2; the box is pictured.
#   lasting MirrorAgent fetching a section whose file a.bin the server answers with what no retry
#           mends (403, the page's refusal): the run ends by itself with its box and exit status 1,
#           b.bin arrived; a.bin answered 500 three times, then served: the run completes with
#           status 0, and the requests for it came after pauses that grew (the request log's times).
#   HostileRun.sh <program folder> memory|close|lasting
set -euo pipefail
program=$(cd "$1" && pwd)
mode=$2
source "$(dirname "$0")/../../../scripts/program-run.sh"
source "$(dirname "$0")/SyncRun.sh"
begin_run "hostile-$mode"

start_course_server --test-pages --request-log "$work/requests.log" || exit 1
agent_folder || exit 1
served="$work/server/BookData/101"
base_url="http://127.0.0.1:$port/"
limit_kb=$((100 * 1024))

# misbehave <mode> <command>: the server's answers to the command misbehave from now on.
misbehave() {
  curl -sf "${base_url}test/misbehave?mode=$1&count=1000000&command=$2" > /dev/null
}

# asked <command>: how many requests of the command reached the server.
asked() {
  grep -c " > .*[?]$1" "$work/requests.log" || true
}

# wait_asked <command> <count> <seconds>
wait_asked() {
  for _ in $(seq $(($3 * 10))); do
    [ "$(asked "$1")" -ge "$2" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# peak_kb: the highest resident memory of the program so far.
peak_kb() {
  awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status"
}

# server_package: the server's course holds section 5 with a page and two files of 1 MB (16 pieces
# each, fetched over several connections at once).
server_package() {
  local data="$served/Data/DataBase/Book" res="$served/Data/Courseware/Book"
  rm -rf "$served"
  mkdir -p "$data" "$res/5"
  printf '<?xml version="1.0" encoding="GB2312"?>\n<Book><Node Id="0" Title="课程"><Node Id="5" Title="第一章" ContentType="0" ContentSize="2097200" TimeLastModified="1500000100"/></Node></Book>\n' |
    iconv -f UTF-8 -t CP936 > "$data/NodeList.xml"
  printf '<?xml version="1.0" encoding="GB2312"?>\n<Content><body><![CDATA[<p>5</p>]]></body></Content>' > "$data/5.xml"
  head -c 1048576 /dev/urandom > "$res/5/a.bin"
  head -c 1048576 /dev/urandom > "$res/5/b.bin"
}

# local_package <folder> <with files>: the root alone, or the same section as the server's with
# files of its own and a newer time (an upload sends them).
local_package() {
  local data="$1/Data/DataBase/Book" res="$1/Data/Courseware/Book"
  rm -rf "$1"
  mkdir -p "$data" "$res"
  if [ "$2" = yes ]; then
    mkdir -p "$res/5"
    printf '<?xml version="1.0" encoding="GB2312"?>\n<Book><Node Id="0" Title="课程"><Node Id="5" Title="第一章" ContentType="0" ContentSize="2097200" TimeLastModified="1500000200"/></Node></Book>\n' |
      iconv -f UTF-8 -t CP936 > "$data/NodeList.xml"
    printf '<p>5</p>' > "$data/5.xml"
    head -c 1048576 /dev/urandom > "$res/5/c.bin"
  else
    printf '<?xml version="1.0" encoding="GB2312"?>\n<Book><Node Id="0" Title="课程"/></Book>\n' > "$data/NodeList.xml"
  fi
}

# mirror_folder: CourseMirror in a program folder of its own whose settings name the server.
mirror_folder() {
  mkdir -p "$work/mirror"
  ln "$program/CourseMirror" "$work/mirror/CourseMirror" 2>/dev/null || cp "$program/CourseMirror" "$work/mirror/"
  ln -s "$program/CourseMirrorRes" "$work/mirror/CourseMirrorRes"
  point_settings_at_server "$work/mirror/AppInfo.ini"
  # A site of four files of 1 MB: four uploads at once.
  mkdir -p "$work/site"
  for name in a b c d; do head -c 1048576 /dev/urandom > "$work/site/$name.bin"; done
}

# start_mirror: CourseMirror on the site for course 101; sets pid and agent (its dialog).
start_mirror() {
  "$work/mirror/CourseMirror" "101,大学物理,王老师,$work/site" < /dev/null &
  pid=$!
  agent=$(find_window 60 --pid "$pid" --name '^同步$') || { echo "no CourseMirror dialog"; return 1; }
}

# stop_program: a failure box (错误) is answered with Cancel, else Esc goes to the dialog; the
# program must end with a status other than 0.
stop_program() {
  local box
  if box=$(agent_box 错误); then
    press "$box" Escape
  else
    press "$agent" Escape
  fi
  ended || return 1
  [ "$status" != 0 ] || { echo "a run its server answered badly ended with status 0"; return 1; }
}

# memory_row <program> <direction> <command> <fault> <requests>: one run, its peak memory checked
# once the server has seen that many requests of the command.
memory_row() {
  local name="$1 $3 $4" peak
  : > "$work/requests.log"
  curl -sf "${base_url}test/misbehave?mode=none" > /dev/null
  server_package
  if [ "$1" = MirrorAgent ]; then
    if [ "$2" = 1 ]; then local_package "$work/pkg" no; else local_package "$work/pkg" yes; fi
  fi
  [ "$4" = none ] || misbehave "$4" "$3"
  if [ "$1" = MirrorAgent ]; then
    start_agent "$base_url" "$work/pkg" "$2" || return 1
  else
    start_mirror || return 1
  fi
  if [ "$4" = none ]; then
    wait_agent_box 提示 120 > /dev/null || { echo "FAIL $name: no completion box"; return 1; }
  else
    wait_asked "$3" "$5" 120 || { echo "FAIL $name: the server saw $(asked "$3") requests of $3"; return 1; }
    # The last answers taken in whole.
    sleep 1
  fi
  peak=$(peak_kb)
  if [ "$4" = none ]; then
    press "$(agent_box 提示)" Return
    press "$agent" Escape
    ended || return 1
  else
    stop_program || { echo "FAIL $name"; return 1; }
  fi
  if [ "$peak" -ge "$limit_kb" ]; then
    echo "FAIL $name: peak memory $((peak / 1024)) MB (the bound is $((limit_kb / 1024)) MB)"
    return 1
  fi
  echo "ok   $name: peak memory $((peak / 1024)) MB"
}

# close_row <key>: MirrorAgent while the server holds its login; the key on the status box.
close_row() {
  local box="" window started
  : > "$work/requests.log"
  server_package
  local_package "$work/pkg" no
  curl -sf "${base_url}test/misbehave?mode=stall&count=1&command=Login" > /dev/null
  start_agent "$base_url" "$work/pkg" 1 || return 1
  wait_asked Login 1 60 || { echo "FAIL $1: no login reached the server"; return 1; }
  # The box has no title; the dialog is titled 同步.
  for _ in $(seq 100); do
    for window in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
      [ -z "$(xdotool getwindowname "$window" 2>/dev/null || echo x)" ] && box=$window
    done
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || { echo "FAIL $1: no status box"; return 1; }
  focus "$box"
  [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$box" ] || { echo "FAIL $1: the status box has no focus"; return 1; }
  if [ "$1" = alt+F4 ]; then
    sleep 0.5
    import -window root "$shots/mirroragent-status-box-close.png" || true
  fi
  started=$(date +%s%N)
  xdotool key --clearmodifiers "$1"
  wait_end 30 || { echo "FAIL $1 on the status box: the program did not end"; return 1; }
  status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" = 2 ] || { echo "FAIL $1 on the status box: exit status $status"; return 1; }
  echo "ok   $1 on the status box ended the stalled login in $((($(date +%s%N) - started) / 1000000)) ms, status 2"
}

# lasting_row <fault> <count> <status>: a download whose a.bin the server answers with the fault
# that many times; the run ends by itself within a minute with a box and the status.
lasting_row() {
  local name="$1 x$2" box
  : > "$work/requests.log"
  curl -sf "${base_url}test/misbehave?mode=none" > /dev/null
  server_package
  [ "$1" = server-error ] && rm "$served/Data/Courseware/Book/5/b.bin" && head -c 1000 /dev/urandom > "$served/Data/Courseware/Book/5/a.bin"
  local_package "$work/pkg" no
  curl -sf "${base_url}test/misbehave?mode=$1&count=$2&command=DownloadFile&name=a.bin" > /dev/null
  start_agent "$base_url" "$work/pkg" 1 || return 1
  box=$(wait_agent_box 提示 60) || { echo "FAIL $name: the run did not end by itself within a minute"; return 1; }
  sleep 0.5
  import -window root "$shots/mirroragent-lasting-$1.png" || true
  press "$box" Return
  press "$agent" Escape
  ended || return 1
  [ "$status" = "$3" ] || { echo "FAIL $name: exit status $status"; return 1; }
  local res="$work/pkg/Data/Courseware/Book/5"
  if [ "$1" = server-error ]; then
    cmp -s "$res/a.bin" "$served/Data/Courseware/Book/5/a.bin" || { echo "FAIL $name: a.bin did not arrive"; return 1; }
    # The gaps between the last requests for the file (three refused, one served), in microseconds:
    # each longer than the one before.
    grep " > .*DownloadFile" "$work/requests.log" | awk '{ print $1 }' | tail -n 4 > "$work/asked"
    awk 'NR > 1 { gap = $1 - last; if (NR > 2 && gap <= previous) bad = 1; previous = gap } { last = $1 }
         END { exit !(NR == 4 && !bad) }' "$work/asked" ||
      { echo "FAIL $name: the requests for a.bin came at $(tr '\n' ' ' < "$work/asked")"; return 1; }
  else
    cmp -s "$res/b.bin" "$served/Data/Courseware/Book/5/b.bin" || { echo "FAIL $name: b.bin did not arrive"; return 1; }
    [ ! -e "$res/a.bin" ] || { echo "FAIL $name: a.bin arrived"; return 1; }
  fi
  echo "ok   $name: ended by itself with status $status"
}

# warm_display: the first GTK program on a display probes the display's GL visuals (loading the GL
# library, some 50 MB) and keeps them on the display for every later one: a MirrorAgent refusing
# its command line takes that off the runs measured.
warm_display() {
  local box
  "$work/program/MirrorAgent" "refused" < /dev/null 2> /dev/null &
  pid=$!
  box=$(find_window 30 --pid "$pid") || { echo "no box of a refused start"; return 1; }
  press "$box" Return
  ended || return 1
}

failures=0
if [ "$mode" = memory ]; then
  warm_display || exit 1
  mirror_folder
  while read -r name direction command fault requests; do
    memory_row "$name" "$direction" "$command" "$fault" "$requests" || failures=$((failures + 1))
    [ -z "$pid" ] || { kill -9 "$pid"; wait "$pid"; } 2>/dev/null || true
    pid=""
  done <<TABLE
MirrorAgent 1 DownloadFile none 0
MirrorAgent 1 DownloadFile endless 12
MirrorAgent 1 DownloadFile chunked 12
MirrorAgent 1 DownloadFile too-large 12
MirrorAgent 1 DownloadFile bad-length 12
MirrorAgent 1 DownloadFile short 12
MirrorAgent 1 GetFileList chunked 3
MirrorAgent 0 UploadFile chunked 4
CourseMirror 0 UploadFile endless 12
CourseMirror 0 UploadFile chunked 12
CourseMirror 0 GetDirectoryInfo chunked 1
TABLE
elif [ "$mode" = lasting ]; then
  while read -r fault count expected; do
    lasting_row "$fault" "$count" "$expected" || failures=$((failures + 1))
    [ -z "$pid" ] || { kill -9 "$pid"; wait "$pid"; } 2>/dev/null || true
    pid=""
  done <<TABLE
forbidden 1000000 1
refused 1000000 1
server-error 3 0
TABLE
else
  for key in alt+F4 Escape; do
    close_row "$key" || failures=$((failures + 1))
    [ -z "$pid" ] || { kill -9 "$pid"; wait "$pid"; } 2>/dev/null || true
    pid=""
  done
fi
exit "$failures"
