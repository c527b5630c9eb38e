#!/usr/bin/env bash
# MirrorAgent itself on a display. Command lines it must refuse: each shows "启动参数错误！" in a
# box of its own (no owner window), shows no dialog, and ends with status 1 once the box is
# answered; the first box is pictured in the screenshot folder beside the program folder. A server
# that cannot be reached: the dialog holds the ports of Port.txt in its program folder, Cancel in
# the error box (pictured) ends it with status 1 and the ports are free again.
#   AgentRun.sh <program folder>
set -euo pipefail
program=$(cd "$1" && pwd)
work=$(mktemp -d)
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "$0")/../../../scripts/program-run.sh"
own_user "$work/user"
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
  # The box gets the focus by hand, in case the window manager is slow, then takes Return.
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

# port_free <port>: whether a socket of this script could bind the port now.
port_free() {
  python3 -c 'import socket, sys; socket.socket().bind(("", int(sys.argv[1])))' "$1" 2>/dev/null
}

# A program folder of its own, so that its Port.txt concerns this run only.
mkdir -p "$work/program"
ln "$program/MirrorAgent" "$work/program/MirrorAgent" 2>/dev/null || cp "$program/MirrorAgent" "$work/program/"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("", 0)); print(s.getsockname()[1])')
printf '%s\r\n' "$port" > "$work/program/Port.txt"
unreachable() {
  local box="" window
  "$work/program/MirrorAgent" "http://127.0.0.1:9/|$work/pkg/Ini.ktp|0|teacher|$digest|101" < /dev/null &
  pid=$!
  # The dialog is a window of the program too: the box is the one titled "错误".
  for _ in $(seq 150); do
    for window in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
      [ "$(xdotool getwindowname "$window" 2>/dev/null || true)" = 错误 ] && box=$window
    done
    [ -n "$box" ] && break
    sleep 0.2
  done
  [ -n "$box" ] || { echo "no error box"; return 1; }
  ! port_free "$port" || { echo "the port of Port.txt is not held"; return 1; }
  sleep 1
  import -window root "$screenshots/mirroragent-unreachable.png" || true
  xdotool windowfocus --sync "$box" || true
  sleep 0.3
  key Escape
  status=""
  ended || return 1
  [ "$status" = 1 ] || { echo "exit status $status"; return 1; }
  port_free "$port" || { echo "the port is still held"; return 1; }
}
if unreachable; then
  echo "ok   unreachable server: the ports held, Cancel, exit status 1, the ports free"
else
  echo "FAIL unreachable server"
  failures=$((failures + 1))
fi
exit "$failures"
