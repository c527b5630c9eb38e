#!/usr/bin/env bash
# MirrorAgent itself on a display with command lines it must refuse: each shows "启动参数错误！"
# in a box of its own (no owner window), shows no dialog, and ends with status 1 once the box is
# answered. The first box is pictured in the screenshot folder beside the program folder.
#   AgentRun.sh <program folder>
set -euo pipefail
program=$(cd "$1" && pwd)
work=$(mktemp -d)
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "$0")/../../../scripts/program-run.sh"
screenshots="$program/../screenshots"
mkdir -p "$screenshots"

digest=5ebe2294ecd0e0f08eab7690d2a6ee69
failures=0
pictured=""
while IFS=';' read -r name argument; do
  "$program/MirrorAgent" "$argument" < /dev/null 2> "$work/stderr" &
  pid=$!
  box=$(find_window 30 --pid "$pid" || true)
  if [ -z "$box" ]; then
    echo "FAIL $name: no box"
    failures=$((failures + 1))
    kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; pid=""
    continue
  fi
  title=$(xdotool getwindowname "$box" 2>/dev/null || true)
  windows=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l || true)
  if [ -z "$pictured" ]; then
    sleep 1
    import -window "$box" "$screenshots/mirroragent-bad-arguments.png" || true
    pictured=yes
  fi
  # No window manager runs here: the box gets the focus by hand, then takes Return.
  xdotool windowfocus --sync "$box" || true
  sleep 0.3
  key Return
  status=""
  ended || true
  if [ "$title" != 错误 ] || [ "$windows" != 1 ]; then
    echo "FAIL $name: $windows windows, the first titled \"$title\" (only the box \"错误\" should show)"
    failures=$((failures + 1))
  elif ! grep -q '启动参数错误！' "$work/stderr"; then
    echo "FAIL $name: no \"启动参数错误！\" on standard error"
    failures=$((failures + 1))
  elif [ "$status" != 1 ]; then
    echo "FAIL $name: exit status ${status:-none (still running)}"
    failures=$((failures + 1))
  else
    echo "ok   $name: the box, answered, and exit status 1"
  fi
  [ -z "$pid" ] || { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; pid=""; }
done <<TABLE
five fields;http://127.0.0.1:9/|$work/pkg/Ini.ktp|0|teacher|$digest
seven fields;http://127.0.0.1:9/|$work/pkg/Ini.ktp|0|teacher|$digest|101|x
junk direction;http://127.0.0.1:9/|$work/pkg/Ini.ktp|up|teacher|$digest|101
course id 0;http://127.0.0.1:9/|$work/pkg/Ini.ktp|0|teacher|$digest|0
course id not decimal;http://127.0.0.1:9/|$work/pkg/Ini.ktp|0|teacher|$digest|0x65
digest from an empty input;http://127.0.0.1:9/|$work/pkg/Ini.ktp|0|teacher|-|101
TABLE
exit "$failures"
