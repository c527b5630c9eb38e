#!/usr/bin/env bash
# MirrorAgent itself on a display: its dialog, the first window of the run, shows centred on the
# screen (pictured in the screenshot folder beside the program folder), and so does the error box
# of a command line it refuses, which stands alone.
#   CentredRun.sh <program folder>
set -euo pipefail
program=$(cd "$1" && pwd)
work=$(mktemp -d)
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "$0")/../../../scripts/program-run.sh"
own_user "$work/user"
screenshots="$program/../screenshots"
mkdir -p "$screenshots"

read -r screen_width screen_height < <(xdotool getdisplaygeometry)
# centred <window> <what>: the middle of the window lies within 50 pixels of the screen's (its frame's
# title bar moves it down a little).
centred() {
  local x y width height
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=' | tr 'A-Z' 'a-z')"
  local dx=$((x + width / 2 - screen_width / 2)) dy=$((y + height / 2 - screen_height / 2))
  if [ "${dx#-}" -gt 50 ] || [ "${dy#-}" -gt 50 ]; then
    echo "FAIL $2 at $x,$y (${width}x$height) on ${screen_width}x$screen_height"
    return 1
  fi
  echo "ok   $2 centred at $x,$y (${width}x$height)"
}

# first_window <what> <title> <argument>: MirrorAgent started with the argument shows its first
# window, of that title, centred; the program is then ended.
first_window() {
  local shown=0 window
  "$program/MirrorAgent" "$3" < /dev/null 2>/dev/null &
  pid=$!
  window=$(find_window 30 --pid "$pid" --name "^$2\$" || true)
  if [ -z "$window" ]; then
    echo "FAIL no $1"
  else
    sleep 1
    [ "$1" != "dialog" ] || import -window root "$screenshots/mirroragent-centred.png" || true
    centred "$window" "the $1" && shown=1
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  [ "$shown" = 1 ]
}

failures=0
# A server nobody answers: the dialog shows, then its error box over it.
first_window dialog 同步 "http://127.0.0.1:9/|$work/pkg/Ini.ktp|0|teacher|5ebe2294ecd0e0f08eab7690d2a6ee69|101" ||
  failures=$((failures + 1))
# A command line it refuses: its box alone is the first window.
first_window "error box" 错误 bad || failures=$((failures + 1))
exit "$failures"
