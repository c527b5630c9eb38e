#!/usr/bin/env bash
# MirrorAgent itself on a display, its transfers broken as a user and a bad link break them, through
# tools/faultproxy in front of the course server:
#   interrupt  a package with a 3 MB file uploaded, and downloaded into an empty package; each way
#              (Esc, kill -9, a link that goes down) breaks five runs in a row at a point of their
#              traffic, then a sixth runs to its end. No broken run shows "同步完成！" or ends with
#              status 0; the last one does, and then every file of the package is byte for byte the
#              same on both sides, the server holds each node's time, and no temporary of a killed
#              run is left in the package or the program folder.
#   link       through a link that cuts every connection after 300 KB (and up to 64 KB more), the
#              upload and the download of the package each complete, byte for byte.
#   Interrupt.sh <program folder> interrupt|link
set -euo pipefail
program=$(cd "$1" && pwd)
mode=$2
source "$(dirname "$0")/../../../scripts/program-run.sh"
source "$(dirname "$0")/SyncRun.sh"
begin_run "sync-$mode"

start_course_server || exit 1
agent_folder || exit 1
served="$work/server/BookData/101"
head -c 3145728 /dev/urandom > "$work/big.bin"

# make_package <folder>: the root and two sections, the first with its page and a 3 MB file.
make_package() {
  local data="$1/Data/DataBase/Book" res="$1/Data/Courseware/Book"
  mkdir -p "$data" "$res/5/讲义" "$res/6"
  printf '<?xml version="1.0" encoding="GB2312"?>\n<Book><Node Id="0" Title="课程"><Node Id="5" Title="第一章" ContentType="0" ContentSize="3145800" TimeLastModified="1500000100"/><Node Id="6" Title="第二章" ContentType="0" ContentSize="30" TimeLastModified="1500000200"/></Node></Book>\n' |
    iconv -f UTF-8 -t CP936 > "$data/NodeList.xml"
  for id in 5 6; do
    printf '<?xml version="1.0" encoding="GB2312"?>\n<Content><body><![CDATA[<p>%s</p>]]></body></Content>' "$id" > "$data/$id.xml"
  done
  cp "$work/big.bin" "$res/5/讲义/全文.bin"
  printf 'small file' > "$res/6/a.txt"
}

# empty_package <folder>: the root alone.
empty_package() {
  mkdir -p "$1/Data/DataBase/Book" "$1/Data/Courseware/Book"
  printf '<?xml version="1.0" encoding="GB2312"?>\n<Book><Node Id="0" Title="课程"/></Book>\n' > "$1/Data/DataBase/Book/NodeList.xml"
}

# in_step <package folder>: both sides hold the same files, the server's node list each node's time.
in_step() {
  local local_files server_files id
  local_files=$(package_files "$1")
  server_files=$(package_files "$served")
  [ -n "$local_files" ] && [ "$local_files" = "$server_files" ] ||
    { echo "the files differ:"; diff <(echo "$local_files") <(echo "$server_files") | head -n 8; return 1; }
  local id time list
  for id in 5 6; do
    time=$((1500000000 + (id - 4) * 100))
    for list in "$served/Data/DataBase/Book/NodeList.xml" "$1/Data/DataBase/Book/NodeList.xml"; do
      LC_ALL=C grep -qE "<Node [^>]*(Id=\"$id\"[^>]*TimeLastModified=\"$time\"|TimeLastModified=\"$time\"[^>]*Id=\"$id\")" "$list" ||
        { echo "$list lacks the time of node $id"; return 1; }
    done
  done
  local left
  left=$(temporaries "$1" "$served" "$scratch")
  [ -z "$left" ] || { echo "temporaries left: $left"; return 1; }
  [ -z "$(ls -A "$scratch" 2>/dev/null)" ] || { echo "the scratch folder is not empty"; return 1; }
  ! grep -q . "$1/Progress.txt" 2>/dev/null || { echo "Progress.txt names unfinished work:"; cat "$1/Progress.txt"; return 1; }
}

# broken_run <package> <direction> <way> <point>: one run broken at about <point> bytes of its
# traffic; it never shows the completion box and never ends with status 0.
broken_run() {
  local package=$1 direction=$2 way=$3 point=$4
  case "$way" in
    cut) start_proxy --cut-at "$point" ;;
    *) start_proxy --stall-at "$point" ;;
  esac
  start_agent "$proxy_url" "$package" "$direction" || return 1
  if [ "$way" = cut ]; then
    # The link goes down at the point; the agent asks again and again, and never gets through.
    proxy_said cut 1 120 || { echo "the run ended before its point"; return 1; }
    proxy_said refused 2 60 || { echo "the agent did not try again"; return 1; }
  else
    # Nothing passes from the point on: the run stands there until Esc or the kill.
    proxy_said stalled 1 120 || { echo "the run ended before its point"; return 1; }
  fi
  if agent_box 提示 > /dev/null; then
    echo "a broken run showed the completion box"
    return 1
  fi
  if [ "$way" = kill ]; then
    kill -9 "$pid"
    wait "$pid" 2>/dev/null || true
    pid=""
  else
    press "$agent" Escape
    ended || return 1
    [ "$status" != 0 ] || { echo "a broken run ended with status 0"; return 1; }
  fi
  stop_proxy
}

# broken_then_whole <name> <package> <direction> <way> <points...>
broken_then_whole() {
  local name=$1 package=$2 direction=$3 way=$4
  shift 4
  local point
  for point in "$@"; do
    broken_run "$package" "$direction" "$way" "$point" || { echo "FAIL $name: broken at $point"; return 1; }
  done
  start_agent "http://127.0.0.1:$port/" "$package" "$direction" || { echo "FAIL $name: the last run"; return 1; }
  agent_completes 180 || { echo "FAIL $name: the last run"; return 1; }
  in_step "$package" || { echo "FAIL $name"; return 1; }
  echo "ok   $name: five broken runs, none reported done; the sixth made both sides equal"
}

failures=0
if [ "$mode" = interrupt ]; then
  for way in Escape kill cut; do
    w=$(echo "$way" | tr 'A-Z' 'a-z')
    [ "$w" = escape ] && w=esc
    rm -rf "$served" "$work/up" "$work/down"
    make_package "$work/up"
    # Each upload run goes on where the one before stopped: five small steps stay below 3 MB.
    broken_then_whole "upload, $way" "$work/up" 0 "$w" 200000 350000 500000 650000 800000 ||
      failures=$((failures + 1))
    # Each download run fetches the file anew: five points across it.
    empty_package "$work/down"
    broken_then_whole "download, $way" "$work/down" 1 "$w" 300000 900000 1500000 2100000 2700000 ||
      failures=$((failures + 1))
  done
else
  make_package "$work/up"
  start_proxy --cut-every 307200 --jitter 65536 --seed 7
  start_agent "$proxy_url" "$work/up" 0 && agent_completes 600 && in_step "$work/up" &&
    echo "ok   upload through a link that cuts every connection after 300 KB" ||
    { echo "FAIL upload through a link that cuts every connection after 300 KB"; failures=$((failures + 1)); }
  [ "$(grep -cx 'cut connection' "$work/proxy.out" || true)" -ge 8 ] ||
    { echo "FAIL the link cut too few connections"; failures=$((failures + 1)); }
  empty_package "$work/down"
  start_agent "$proxy_url" "$work/down" 1 && agent_completes 600 && in_step "$work/down" &&
    echo "ok   download through a link that cuts every connection after 300 KB" ||
    { echo "FAIL download through a link that cuts every connection after 300 KB"; failures=$((failures + 1)); }
  stop_proxy
fi
exit "$failures"
