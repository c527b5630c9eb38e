#!/usr/bin/env bash
# CourseStudio ended from outside (SIGTERM, as the end of a desktop session sends it) right after
# its window shows, also while a dialog is open or after one was answered Cancel and nothing is
# open: it ends as when its window is closed, with status 0, and leaves no temporary in its program
# folder; a page being edited keeps its edit. A temporary that a killed copy left there goes at the
# next start.
#   TerminateRun.sh <program folder>
set -euo pipefail
program=$(cd "$1" && pwd)
mkdir -p "$program/../tmp"
work=$(mktemp -d "$(cd "$program/.." && pwd)/tmp/studio-terminate.XXXXXX")
pid=""
server=""
trap '[ -z "$pid" ] || kill -9 "$pid" 2>/dev/null || true; [ -z "$server" ] || kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "$0")/StudioRun.sh"
source "$(dirname "$0")/../../scripts/program-run.sh"

fail() { echo "FAIL $*"; exit 1; }

own_program_folder "$program" "$work/program" CourseStudio
start_course_server "$work" || exit 1
cp -r "$program/SampleCourse/数据结构" "$work/course"
project="$work/course/课程网站/数据结构.ktp"

temporaries() { find "$work/program" -maxdepth 1 -name '.*.tmp*' -printf '%f\n'; }

# terminated <what>: SIGTERM to the program, which must end with status 0 and leave no temporary.
terminated() {
  kill -TERM "$pid"
  ended || fail "$1: the program did not end on SIGTERM"
  [ "$status" = 0 ] || fail "$1: the program ended with status $status"
  [ -z "$(temporaries)" ] || fail "$1: temporaries were left: $(temporaries)"
  echo "ok   $1: ended with status 0, no temporary left"
}

# windows_shown <test> <count>: waits until the number of the program's visible windows passes
# the test.
windows_shown() {
  for _ in $(seq 100); do
    [ "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" "$1" "$2" ] && return 0
    sleep 0.2
  done
  return 1
}
# A second window (a dialog over the main window); the main window alone (the dialog answered).
second_window() { windows_shown -ge 2; }
main_window_alone() { windows_shown -eq 1; }

# The dialog over the main window answered with Esc (its Cancel), then SIGTERM with nothing open:
# an idle program (no course, no timer) ends as well.
terminated_after_escape() {
  second_window || fail "$1: no dialog"
  key Escape
  main_window_alone || fail "$1: the dialog did not close on Esc"
  sleep 1
  terminated "SIGTERM after $1 was answered Cancel"
}

# Right after the window shows, while the course opens and the settings are written.
for round in 1 2 3; do
  "$work/program/CourseStudio" -nologo "$project" &
  pid=$!
  find_window 60 --pid "$pid" > /dev/null || fail "no window (round $round)"
  terminated "SIGTERM as the window shows (round $round)"
done

# With the course open.
"$work/program/CourseStudio" -nologo "$project" &
pid=$!
find_window 60 --title "*数据结构 - *" --pid "$pid" > /dev/null || fail "the course did not open"
terminated "SIGTERM with the course open"

# With a page edited and not saved (as at logout): nobody can answer whether to save it, so the
# edit is kept in the page, which the course shows again at the next start.
page="$work/course/课程网站/Data/Courseware/NodeResource/N4/Content.htm"
[[ "$(iconv -f CP936 -t UTF-8 "$page")" == *'<h1>课程简介'* ]] || fail "the first section is not the page this test edits"
edit_first_page "TerminateKeepsThis"
terminated "SIGTERM with a page edited"
grep -q 'TerminateKeepsThis' "$page" || fail "the edit was lost on SIGTERM"
"$work/program/CourseStudio" -nologo "$project" &
pid=$!
find_window 60 --title "*数据结构 - *" --pid "$pid" > /dev/null || fail "the course did not open again"
terminated "SIGTERM after the start that follows"
grep -q 'TerminateKeepsThis' "$page" || fail "the kept edit is gone after the next start"
echo "ok   the page edited at SIGTERM holds the edit"

# The same when the page cannot be written (its name taken by a folder): the save's failure and
# the questions after it are answered as nobody can, and the program still ends.
edit_first_page "NotWritten"
mv "$page" "$page.kept"
mkdir "$page"
terminated "SIGTERM with a page edited that cannot be written"
rmdir "$page"
mv "$page.kept" "$page"

# A temporary whose writer is gone goes at the next start; the start dialog is open at SIGTERM.
sleep 0 &
dead=$!
wait "$dead"
mkdir -p "$XDG_CONFIG_HOME/yanhu"
leftover="$XDG_CONFIG_HOME/yanhu/.AppInfo.ini.tmp$dead.0.0badc0de"
printf 'half' > "$leftover"
sed -i 's/^ShowStartupDlg=0/ShowStartupDlg=1/' "$work/program/AppInfo.ini"
"$work/program/CourseStudio" -nologo &
pid=$!
second_window || fail "no start dialog"
[ ! -e "$leftover" ] || fail "the killed copy's temporary is still there"
echo "ok   the killed copy's temporary went at the start"
terminated "SIGTERM with the start dialog open"

"$work/program/CourseStudio" -nologo &
pid=$!
terminated_after_escape "the start dialog"

# A message box open (the course's server is down): it is answered, then the program ends.
kill "$server"
wait "$server" 2>/dev/null || true
server=""
sed -i 's/^ShowStartupDlg=1/ShowStartupDlg=0/' "$work/program/AppInfo.ini"
"$work/program/CourseStudio" -nologo "$project" &
pid=$!
second_window || fail "no message box"
terminated "SIGTERM with a message box open"

"$work/program/CourseStudio" -nologo "$project" &
pid=$!
terminated_after_escape "the error box of the course check"
