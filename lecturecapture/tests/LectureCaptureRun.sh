#!/usr/bin/env bash
# LectureCapture itself on a display, each time with a program folder of its own: a missing helper
# program, profile or pointer folder and a missing project file each give their message, in a box
# above every window of the program (the window manager's stacking list), and end the program with
# status 1; a second copy ends at once without a window.
#   LectureCaptureRun.sh <program folder>
set -euo pipefail
program=$(cd "$1" && pwd)
mkdir -p "$program/../tmp"
work=$(mktemp -d "$(cd "$program/.." && pwd)/tmp/recorder-run.XXXXXX")
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
# A runtime folder of its own, closed to others: the recorder keeps its one-copy lock there, which a
# recorder the user runs, or another test run, would otherwise hold.
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
source "$(dirname "$0")/../../scripts/program-run.sh"
own_user "$work/user"
title="翠岭课堂视频授课录制工具V2.0"

# A complete program folder: the program itself linked in (its folder is where it looks), the
# rest linked to the build's.
make_program() {
  local folder=$1
  mkdir -p "$folder"
  ln "$program/LectureCapture" "$folder/LectureCapture" 2>/dev/null || cp "$program/LectureCapture" "$folder/"
  for name in AsfStamp ScriptTidy Standard.prx Recording.gif Paused.gif Cursors Template; do
    ln -s "$program/$name" "$folder/$name"
  done
}

shots="$program/../screenshots"
mkdir -p "$shots"

# The display's client windows as the window manager stacks them, lowest first, as decimal ids.
stacking() {
  local w
  for w in $(xprop -root _NET_CLIENT_LIST_STACKING | sed -n 's/.*# //p' | tr -d ','); do
    printf '%d\n' "$w"
  done
}

# box_on_top <box> <screenshot>: once the window manager has stacked the box and every other window
# of the program, and the display has settled, the box is the topmost window: the teacher sees it
# and answers it, not a blind key. What the screen shows then is the screenshot.
box_on_top() {
  local box=$1 png=$2 w info
  for _ in $(seq 1 60); do
    stacking | grep -qx "$box" && break
    sleep 0.5
  done
  # Each window of the program the window manager is to stack: shown, and not placed by the
  # program itself (override-redirect: a tooltip, a menu).
  for w in $(xdotool search --pid "$pid" 2>/dev/null || true); do
    info=$(xwininfo -id "$w" 2>/dev/null || true)
    grep -q 'Map State: IsViewable' <<<"$info" && grep -q 'Override Redirect State: no' <<<"$info" || continue
    for _ in $(seq 1 60); do
      stacking | grep -qx "$w" && break
      sleep 0.5
    done
  done
  sleep 1
  import -window root "$shots/$png"
  local top
  top=$(stacking | tail -1)
  [ "$top" = "$box" ] || { echo "FAIL the box $box is beneath window $top: $(stacking | tr '\n' ' ')"; return 1; }
}

# answer_box <stderr file> <expected message> [screenshot]: once the program has said the message,
# the dialog window of the recorder's title (its splash has that title too) is its box; it stands
# above every window of the program, and Return answers it.
answer_box() {
  local err=$1 expected=$2 png=${3:-} box=""
  for _ in $(seq 1 120); do
    grep -qF "LectureCapture: $expected" "$err" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  grep -qF "LectureCapture: $expected" "$err" || { echo "FAIL not the message \"$expected\""; cat "$err"; return 1; }
  for _ in $(seq 1 60); do
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
      [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$title" ] || continue
      xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG && box=$w
    done
    [ -n "$box" ] && break
    sleep 0.5
  done
  [ -n "$box" ] || { echo "FAIL no message box"; return 1; }
  box_on_top "$box" "${png:-LectureCaptureRunBox.png}" || return 1
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key --window "$box" Return 2>/dev/null || true
}

# run_case <name> <program folder> <expected message> <arguments...>: the program shows the
# message in a box of the recorder's title; the box is answered and the program ends with status 1.
run_case() {
  local name=$1 folder=$2 expected=$3
  shift 3
  "$folder/LectureCapture" "$@" 2> "$work/$name.err" &
  pid=$!
  answer_box "$work/$name.err" "$expected" "LectureCaptureRun-$name.png" || { echo "FAIL $name"; exit 1; }
  ended || { echo "FAIL $name: the program did not end"; exit 1; }
  [ "$status" = 1 ] || { echo "FAIL $name: exit status $status"; exit 1; }
  echo "ok   $name: $expected"
}

project="$work/课程 视频/Template.prj"
mkdir -p "$(dirname "$project")"
printf '[Project]\r\nName=Template\r\n[Course]\r\nName=网络\r\nTeacherName=李\r\n' | iconv -f UTF-8 -t CP936 > "$project"

for missing in AsfStamp ScriptTidy Standard.prx; do
  make_program "$work/no-$missing"
  rm "$work/no-$missing/$missing"
  run_case "no-$missing" "$work/no-$missing" "对不起，没有找到文件 $missing，程序启动失败！" "$project"
done

make_program "$work/no-cursors"
rm "$work/no-cursors/Cursors"
mkdir "$work/no-cursors/Cursors"
run_case "no-cursors" "$work/no-cursors" "对不起，加载光标出错，程序启动失败！" "$project"

make_program "$work/full"
run_case "no-project" "$work/full" "对不起，无效的工程文件，程序启动失败！" "$work/none/Template.prj"

# While one copy shows its message, a second start ends at once, silently, without a window.
"$work/full/LectureCapture" "$work/none/Template.prj" 2> "$work/first.err" &
pid=$!
for _ in $(seq 1 120); do
  grep -q "LectureCapture: " "$work/first.err" && break
  sleep 0.5
done
second=0
timeout 30 "$work/full/LectureCapture" "$project" 2> "$work/second.err" || second=$?
[ "$second" = 1 ] || { echo "FAIL the second copy ended with status $second"; exit 1; }
[ ! -s "$work/second.err" ] || { echo "FAIL the second copy said something"; cat "$work/second.err"; exit 1; }
kill -0 "$pid" || { echo "FAIL the first copy ended"; exit 1; }
answer_box "$work/first.err" "对不起，无效的工程文件，程序启动失败！" || exit 1
ended || exit 1
echo "ok   a second copy ended at once and silently"
