#!/usr/bin/env bash
# The way a new user takes, by keys on a display, in a program folder as the build lays it out: the
# course server set up as scripts/run.sh sets it up, CourseStudio on the sample course, 文件 > 合成 >
# 合成翠岭课堂格式, SiteComposer's wizard to its finish page with 同步到服务器 ticked, the connect
# wizard with the login run.sh prints, and MirrorAgent, started by SiteComposer, through to
# "同步完成！". Then the server holds the package file for file and every node of the package
# carries its time. The finish page, both wizard pages and MirrorAgent's end are pictured in the
# screenshot folder beside the program folder.
# With --installed the suite is first installed as the README says into a prefix of the
# administrator's (root's) own, whose AppInfo.ini names the server, and an ordinary user with a home
# of their own walks the same way on a course they own, after saving a page of it; nothing is
# written below the prefix meanwhile, and the user's settings hold the course.
#   FreshInstall.sh <program folder> [--installed]
set -euo pipefail
program=$(cd "$1" && pwd)
installed=${2:-}
source "$(dirname "$0")/../../../scripts/program-run.sh"
source "$(dirname "$0")/../../../scripts/course-server.sh"
source "$(dirname "$0")/SyncRun.sh"
begin_run fresh-install

fail() { echo "FAIL $*"; exit 1; }

# new_window <pid> <windows...>: a visible window of the process that is none of those given.
new_window() {
  local owner=$1 window
  shift
  for _ in $(seq 300); do
    for window in $(xdotool search --onlyvisible --pid "$owner" 2>/dev/null || true); do
      case " $* " in *" $window "*) ;; *) echo "$window"; return 0 ;; esac
    done
    sleep 0.2
  done
  return 1
}

mine=$work
if [ "$installed" = --installed ]; then
  # Below /tmp, which every user may reach whatever folder the build lies in.
  rmdir "$work"
  work=$(mktemp -d /tmp/installed-walk.XXXXXX)
  chmod 755 "$work"
  prefix="$work/prefix"
  install_suite "$program/.." "$prefix" || fail "the suite did not install"
  echo "ok   cmake --install laid out $prefix"
else
  own_program_folder "$program" "$work/program" CourseStudio SiteComposer MirrorAgent
fi

# The server as run.sh starts it, and the settings pointed at it as run.sh points them.
start_sample_server "$program" "$work/server" || fail "the course server did not start"
point_settings_at_server "$work/program/AppInfo.ini"
served="$work/server/BookData/1001"

# The sample course, its package target chosen before (the target page offers it).
[ "$installed" != --installed ] || mine="$work/teacher"
mkdir -p "$mine"
target="$mine/package"
sample_course "$program" "$mine/course" "$target"

if [ "$installed" = --installed ]; then
  seal_prefix "$prefix"
  before=$(prefix_listing "$prefix")
  teacher "$mine" || fail "no ordinary user"
  # A page edited and saved with Ctrl+S, and the installed program pictured.
  edit_first_page "SavedByTheTeacher"
  key ctrl+s
  page="$mine/course/课程网站/Data/Courseware/NodeResource/N4/Content.htm"
  for _ in $(seq 60); do
    grep -q SavedByTheTeacher "$page" && break
    sleep 0.5
  done
  grep -q SavedByTheTeacher "$page" || fail "the page was not saved"
  import -window root "$shots/installed-coursestudio.png" || true
  [ "$(stat -c %U "$page")" = "$(stat -c %U "$mine/course")" ] || fail "the page changed owner"
  kill "$pid"
  wait_end 60 || fail "CourseStudio did not end"
  pid=""
  echo "ok   the installed CourseStudio saved a page of the teacher's course (installed-coursestudio.png)"
fi

# 文件(&F), 合成(&C), 合成翠岭课堂格式(&S).
studio_compose s || fail "CourseStudio did not start SiteComposer"
started=$pid
started="$started $(xdotool getwindowpid "$composer")"
press "$composer" alt+s
for _ in $(seq 1 240); do
  [ -f "$target/Data/DataBase/Book/NodeList.xml" ] && [ ! -e "$mine/.package.composing" ] && break
  sleep 0.5
done
[ -f "$target/Data/DataBase/Book/NodeList.xml" ] || fail "no package was composed"
sleep 2
import -window root "$shots/fresh-install-finish.png" || true
echo "ok   合成翠岭课堂格式 composed the package"

# Finish with 同步到服务器 ticked: the connect wizard, with the login run.sh prints.
composer_pid=$(xdotool getwindowpid "$composer")
press "$composer" Return
wizard=$(new_window "$composer_pid" "$composer") || fail "no connect wizard"
press "$wizard" ctrl+a
type_text "http://127.0.0.1:$port/"
key Tab
type_text "$sample_user"
key Tab
type_text "$sample_password"
import -window root "$shots/fresh-install-login.png" || true
key alt+n
sleep 2
import -window root "$shots/fresh-install-course.png" || true
press "$wizard" Return
echo "ok   the connect wizard logged in and took the course"

# MirrorAgent, started by SiteComposer, uploads the package.
# A window found may close before it is asked for its owner (a status box shown while the agent
# starts): then the search goes on.
pid=""
for _ in $(seq 1 60); do
  agent=$(find_window 60 --class MirrorAgent) || break
  pid=$(xdotool getwindowpid "$agent" 2>/dev/null) && break
  pid=""
  sleep 0.5
done
[ -n "$pid" ] || {
  import -window root "$shots/fresh-install-mirroragent.png" || true
  fail "MirrorAgent did not start (pictured in fresh-install-mirroragent.png)"
}
started="$started $pid"
box=$(wait_agent_box 提示 300) || {
  import -window root "$shots/fresh-install-mirroragent.png" || true
  fail "MirrorAgent did not report the end (pictured in fresh-install-mirroragent.png)"
}
sleep 1
import -window root "$shots/fresh-install-mirroragent.png" || true
press "$box" Return
# The dialog itself, not a status box found at the start that may have closed since.
agent=$(new_window "$pid" "$box") || fail "MirrorAgent's dialog is gone"
press "$agent" Escape
for _ in $(seq 1 60); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
! kill -0 "$pid" 2>/dev/null || fail "MirrorAgent did not end"
pid=""
echo "ok   MirrorAgent reported 同步完成！"

# The server holds the package file for file, the template folder included.
local_files=$(package_files "$target")
[ -n "$local_files" ] && [ "$local_files" = "$(package_files "$served")" ] ||
  fail "the server's package differs: $(diff <(echo "$local_files") <(package_files "$served") | head -n 6)"
diff -r "$target/KTSkin" "$served/Data/Courseware/Book/KTSkin" > /dev/null || fail "the template folder differs"
list="$target/Data/DataBase/Book/NodeList.xml"
nodes=$(LC_ALL=C grep -ao '<Node [^>]*>' "$list" | grep -c .)
timed=$(LC_ALL=C grep -ao '<Node [^>]*>' "$list" | grep -c 'TimeLastModified=' || true)
[ "$nodes" -gt 1 ] && [ "$timed" -ge $((nodes - 1)) ] || fail "$((nodes - timed)) of $nodes nodes carry no time"
for id in $(LC_ALL=C grep -aoE '<Node [^>]*Id="[0-9]+"' "$list" | grep -oE 'Id="[1-9][0-9]*"' | tr -dc '0-9\n'); do
  LC_ALL=C grep -aq "Id=\"$id\"" "$served/Data/DataBase/Book/NodeList.xml" || fail "the server lacks node $id"
done
echo "ok   the server holds the package file for file; every section's node carries its time"

if [ "$installed" = --installed ]; then
  after=$(prefix_listing "$prefix")
  [ "$before" = "$after" ] || fail "written below the prefix: $(diff <(echo "$before") <(echo "$after") | head -n 8)"
  settings="$mine/home/.config/yanhu/AppInfo.ini"
  iconv -f CP936 -t UTF-8 "$settings" | tr -d '\r' | grep -qxF "Recent0=$project" ||
    fail "the teacher's own settings do not hold the course: $(cat "$settings" 2>/dev/null)"
  echo "ok   nothing was written below the prefix; the teacher's settings hold the course"
fi
