#!/usr/bin/env bash
# The programs of a teacher's afternoon besides CourseStudio, driven by keys and clicks on the
# display of the window test that runs this (AfternoonUiTest.cpp drives CourseStudio itself):
#   AfternoonPrograms.sh packloader <program folder> <WebCT export> <course project>
#       PackLoader started, the export imported into the course, its box answered, closed: 0
#       when it ended with status 0.
#   AfternoonPrograms.sh record <slide show> <clip> [<title>...]
#       The recorder CourseStudio started for a new video section: its project settings take the
#       slides and the clip as video and sound (the test display has no camera), the recording
#       starts from the slide pane's menu, the second slide comes five seconds in, and the end of
#       the clip ends the recording; its box is answered and the recorder ends. With titles (the
#       slides' own, of a .pptx deck for one), the recording's outline (Outline.js in the
#       recorder's project folder) names the first slide "1 <first title>" and the second
#       "2 <second title>".
#   AfternoonPrograms.sh close-recorder
#       The recorder CourseStudio started for 重录, closed before recording: its project settings
#       cancelled by Esc, its window closed by Alt+F4, and the recorder ended.
#   AfternoonPrograms.sh compose-html <target> | compose-package <target>
#       The SiteComposer CourseStudio started: its wizard taken to the end, the application
#       website box cleared (HTML) or the synchronisation box cleared (classroom package).
#   AfternoonPrograms.sh compose-cancel
#       The SiteComposer CourseStudio started: its wizard cancelled on its first page (Esc).
#   AfternoonPrograms.sh compose-failing <screenshot> <reason file>
#       The SiteComposer CourseStudio started for an HTML site the compose cannot make: its wizard
#       taken to the finish page, which tells why, pictured into the screenshot; the page's text,
#       selected and copied as a teacher copies it, written into the reason file; then ended.
# The exit status is 0 when every step was taken; a step that failed names itself on standard
# output.
set -euo pipefail
source "$(dirname "$0")/../../scripts/program-run.sh"
pid=""
clipboard=""
trap '[ -z "$clipboard" ] || kill "$clipboard" 2>/dev/null || true' EXIT

# A step that fails ends the program it drives, so that CourseStudio's wait for it ends too.
fail() {
  echo "FAIL $*"
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  exit 1
}

# wait_gone <seconds> <pid> <window>: true once the process shows the window no more.
wait_gone() {
  for _ in $(seq $(($1 * 5))); do
    xdotool search --onlyvisible --pid "$2" 2>/dev/null | grep -qx "$3" || return 0
    sleep 0.2
  done
  return 1
}

# paste_text <text>: the text put on the clipboard (xclip its owner) and pasted with Ctrl+V: typed
# keys lose Chinese characters on the virtual display.
paste_text() {
  printf '%s' "$1" | xclip -quiet -selection clipboard -i 2> /dev/null &
  clipboard=$!
  sleep 0.5
  key ctrl+v
  kill "$clipboard" 2>/dev/null || true
  wait "$clipboard" 2>/dev/null || true
  clipboard=""
}

# The export folder, Tab Tab, the project, Tab Tab, 开始(S)...; the result box; 关闭(C) by Esc.
packloader() {
  local program=$1 export=$2 project=$3 box=""
  start_program "$program/PackLoader" PackLoader || fail "PackLoader did not show its window"
  type_text "$export"
  key Tab Tab
  paste_text "$project"
  key Tab Tab
  key Return
  for _ in $(seq 300); do
    [ "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" -ge 2 ] && break
    sleep 0.2
  done
  box=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$window" | tail -1 || true)
  [ -n "$box" ] || fail "PackLoader showed no result box"
  focus "$box"
  key Return
  focus "$window"
  key Escape
  ended || fail "PackLoader did not end"
  [ "$status" = 0 ] || fail "PackLoader ended with status $status"
}

# choose_file <pid> <title> <path>: the file dialog of that title takes the path typed into its
# location box.
choose_file() {
  local chooser
  chooser=$(find_window 30 --title "$2" --pid "$1") || fail "no dialog $2"
  focus "$chooser"
  key ctrl+l
  type_text "$3"
  key Return
  wait_gone 30 "$1" "$chooser" || fail "the dialog $2 stayed"
}

# click_slide <window> <button>: a click in the slide pane, the right part of the recorder's window.
click_slide() {
  local x y width height
  eval "$(xdotool getwindowgeometry --shell "$1")"
  x=$((X + WIDTH * 3 / 5))
  y=$((Y + HEIGHT * 3 / 10))
  xdotool mousemove "$x" "$y" click "$2"
  sleep 0.5
}

# recorder_project <pid>: the folder of the project the recorder was started on (its whole command
# line after the program is the project file's path, in double quotes or not).
recorder_project() {
  local line
  line=$(tr '\0' ' ' < "/proc/$1/cmdline" | cut -d' ' -f2- | sed 's/ *$//; s/^"//; s/"$//')
  dirname "$line"
}

# find_recorder: the recorder CourseStudio started, its process in pid and its project settings
# window in settings once shown. Its first window may be its splash, gone a moment later: the
# process is taken from it.
find_recorder() {
  local first
  pid=""
  for _ in $(seq 600); do
    first=$(xdotool search --onlyvisible --class LectureCapture 2>/dev/null | head -1 || true)
    [ -n "$first" ] && pid=$(xdotool getwindowpid "$first" 2>/dev/null) && break
    sleep 0.2
  done
  [ -n "$pid" ] || fail "the recorder did not show its window"
  settings=$(find_window 120 --title "工程属性" --pid "$pid") || fail "the recorder asked for no project settings"
}

record() {
  local slides=$1 clip=$2 title="翠岭课堂视频授课录制工具V2.0" main settings question finished project window
  shift 2
  # The main window is found by its title once the project is open.
  find_recorder
  project=$(recorder_project "$pid")
  focus "$settings"
  # The slide file's box has the focus; the input page comes next. Each source's list offers
  # "查找文件..." last, which opens the file dialog. A source's box is reached by its key pressed
  # twice (each press ticks or clears it).
  key ctrl+Next
  key Tab
  key End
  choose_file "$pid" "选择视频文件" "$clip"
  focus "$settings"
  key alt+u alt+u
  key Tab
  key End
  choose_file "$pid" "选择音频文件" "$clip"
  focus "$settings"
  key alt+u alt+u
  key ctrl+Prior
  type_text "$slides"
  key Return
  # The slides are converted before the project window shows.
  wait_gone 240 "$pid" "$settings" || fail "the project settings stayed"
  main=""
  for _ in $(seq 300); do
    for window in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      [[ "$(xdotool getwindowname "$window" 2>/dev/null)" == "$title - "* ]] && main=$window
    done
    [ -n "$main" ] && break
    sleep 0.2
  done
  [ -n "$main" ] || fail "the recorder opened no project"
  # 开始录制, the menu's first item; the question's 是(Y). The slide pane makes its menu once its
  # page has come: on a loaded machine the first click may come before.
  question=""
  for _ in 1 2 3 4; do
    sleep 2
    focus "$main"
    click_slide "$main" 3
    key Down
    key Return
    question=$(find_window 15 --title "$title" --pid "$pid") && break
    key Escape
  done
  [ -n "$question" ] || fail "the recorder asked nothing before recording"
  focus "$question"
  key alt+y
  wait_gone 30 "$pid" "$question" || fail "the question before recording stayed"
  sleep 5
  # 下一步: a click on the slide.
  click_slide "$main" 1
  # The end of the clip ends the recording; the box says so.
  finished=$(find_window 120 --title "$title" --pid "$pid") || fail "the recording did not end with the clip"
  # The first two slides were shown: the outline (CP936) names them by their titles. It is read
  # while the box shows: once the recorder ends, CourseStudio takes the project folder away.
  local number=1 name outline
  outline=$(iconv -f CP936 -t UTF-8 "$project/CourseInfo/Outline.js" 2>&1 || true)
  for name in "${@:1:2}"; do
    grep -qF "g_arrOutlineName[ g_arrOutlineName.length ] = \"$number $name\";" <<< "$outline" ||
      fail "the outline does not name slide $number \"$name\": $outline"
    number=$((number + 1))
  done
  focus "$finished"
  key Return
  wait_end 120 || fail "the recorder did not end"
}

close_recorder() {
  local title="翠岭课堂视频授课录制工具V2.0" main settings
  find_recorder
  focus "$settings"
  key Escape
  wait_gone 30 "$pid" "$settings" || fail "the project settings stayed"
  main=$(find_window 30 --title "$title" --pid "$pid") || fail "the recorder's window did not stay"
  focus "$main"
  key alt+F4
  wait_end 60 || fail "the recorder did not end"
}

# compose <key...>: SiteComposer's wizard driven by the keys until the target holds the file, then
# the keys that end it.
compose() {
  local target=$1 made=$2 composer
  shift 2
  composer=$(find_window 120 --class SiteComposer) || fail "SiteComposer did not show its wizard"
  pid=$(xdotool getwindowpid "$composer")
  focus "$composer"
  for step in "$@"; do
    if [ "$step" = wait ]; then
      for _ in $(seq 600); do
        [ -f "$target/$made" ] && break
        sleep 0.2
      done
      [ -f "$target/$made" ] || fail "SiteComposer made no $made"
      sleep 2
      focus "$composer"
    else
      key "$step"
    fi
  done
  wait_end 60 || fail "SiteComposer did not end"
}

# The finish page of a compose that fails at once, pictured; its text (the upper part of the
# wizard) clicked into, selected and copied; Finish.
compose_failing() {
  local composer X Y WIDTH HEIGHT SCREEN
  composer=$(find_window 120 --class SiteComposer) || fail "SiteComposer did not show its wizard"
  pid=$(xdotool getwindowpid "$composer")
  focus "$composer"
  without_application_site
  key alt+n
  key alt+s
  sleep 3
  import -window root "$1" || fail "the finish page was not pictured"
  eval "$(xdotool getwindowgeometry --shell "$composer")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 4)) click 1
  sleep 0.5
  key ctrl+a
  key ctrl+c
  timeout 10 xclip -o -selection clipboard > "$2" || fail "the finish page's text could not be copied"
  focus "$composer"
  key Return
  wait_end 60 || fail "SiteComposer did not end"
}

case "${1:-}" in
packloader) packloader "$2" "$3" "$4" ;;
record) record "${@:2}" ;;
close-recorder) close_recorder ;;
# The application website's box has the focus: the check box before it cleared (as
# without_application_site does); Next; 开始合成(S); then Finish.
compose-html) compose "$2" Index.htm shift+Tab space alt+n alt+s wait Return ;;
# The target page first; 开始合成(S); the synchronisation box (S) cleared; Finish.
compose-package) compose "$2" Data/DataBase/Book/NodeList.xml alt+s wait alt+s Return ;;
compose-cancel) compose "" "" Escape ;;
compose-failing) compose_failing "$2" "$3" ;;
*) fail "unknown step ${1:-}" ;;
esac
echo "ok   $1"
