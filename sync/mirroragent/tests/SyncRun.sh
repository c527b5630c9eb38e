# Shared steps of the tests that run MirrorAgent itself against the course server, directly or
# through tools/faultproxy (sourced after scripts/program-run.sh). The caller sets program to the
# build's program folder and calls begin_run first.

source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/course-server.sh"

digest=$(printf '%s' secret1 | md5sum | cut -c1-32)

# begin_run <name>: a work folder of its own below the build folder's tmp ($work) and the
# screenshot folder ($shots); on exit the folder goes, with every program the test started ($pid,
# $proxy, $server and the list $started).
begin_run() {
  mkdir -p "$program/../tmp" "$program/../screenshots"
  shots=$(cd "$program/../screenshots" && pwd)
  work=$(mktemp -d "$(cd "$program/.." && pwd)/tmp/$1.XXXXXX")
  pid=""
  server=""
  proxy=""
  started=""
  trap 'for p in $pid $proxy $started $server; do { kill -9 "$p"; wait "$p"; } 2>/dev/null || true; done; rm -rf "$work"' EXIT
}

# start_course_server [options...]: the course server on a free port with its data in $work/server:
# course 101 and the user "teacher" (password "secret1") of an installation without a school name;
# the options go to the server. Sets port.
start_course_server() {
  mkdir -p "$work/server/CourseMgr" "$work/server/Login"
  printf '[101]\r\nProvince=0\r\nSchool=\r\nName=大学物理\r\nTeacher=王老师\r\n' |
    iconv -f UTF-8 -t CP936 > "$work/server/CourseMgr/Courses.ini"
  printf '[teacher]\r\nSchool=\r\nPassword=%s\r\nCourses=101\r\n' "$digest" > "$work/server/Login/Users.ini"
  run_course_server "$program/courseserver" "$work/server" "$work/server.out" "$@"
}

# first_line <file> <seconds>: the first line a starting program printed there.
first_line() {
  local line=""
  for _ in $(seq $(($2 * 10))); do
    line=$(head -n 1 "$1" 2>/dev/null || true)
    [ -n "$line" ] && [ "$(wc -l < "$1")" -ge 1 ] && { echo "$line"; return 0; }
    sleep 0.1
  done
  return 1
}

# agent_folder: a program folder of its own for MirrorAgent in $work/program (its Port.txt concerns
# this test only), laid out as the build lays out its own, and a user of its own, whose cache holds
# MirrorAgent's scratch folder ($scratch): no TMPDIR, which would take its place.
agent_folder() {
  mkdir -p "$work/program"
  ln "$program/MirrorAgent" "$work/program/MirrorAgent" 2>/dev/null || cp "$program/MirrorAgent" "$work/program/"
  ln -s "$program/MirrorAgentRes" "$work/program/MirrorAgentRes"
  own_user "$work/user"
  unset TMPDIR
  scratch="$XDG_CACHE_HOME/yanhu/Temporary"
}

# start_proxy <options...>: tools/faultproxy in front of the course server; its events go to
# $work/proxy.out. Sets proxy and proxy_url.
start_proxy() {
  : > "$work/proxy.out"
  "$program/faultproxy" --target "$port" "$@" > "$work/proxy.out" &
  proxy=$!
  local proxy_port
  proxy_port=$(first_line "$work/proxy.out" 10) || { echo "the proxy did not start"; return 1; }
  proxy_url="http://127.0.0.1:$proxy_port/"
}

stop_proxy() {
  [ -z "$proxy" ] || { kill "$proxy" 2>/dev/null || true; wait "$proxy" 2>/dev/null || true; }
  proxy=""
}

# proxy_said <event> <count> <seconds>: waits until the proxy printed the event that many times.
proxy_said() {
  for _ in $(seq $(($3 * 10))); do
    [ "$(grep -cx "$1" "$work/proxy.out" || true)" -ge "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

# start_agent <server url> <package folder> <direction>: MirrorAgent with its command line, the
# password digest on its standard input as SiteComposer hands it; sets pid and agent (its dialog).
start_agent() {
  printf '%s\n' "$digest" | "$work/program/MirrorAgent" "$1|$2/Ini.ktp|$3|teacher|-|101" &
  pid=$!
  agent=$(find_window 60 --pid "$pid" --name '^同步$') || { echo "no MirrorAgent dialog"; return 1; }
}

# agent_box <title>: the message box of that title MirrorAgent shows now (none: fails).
agent_box() {
  local window
  for window in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
    [ "$(xdotool getwindowname "$window" 2>/dev/null || true)" = "$1" ] && { echo "$window"; return 0; }
  done
  return 1
}

# wait_agent_box <title> <seconds>
wait_agent_box() {
  for _ in $(seq $(($2 * 5))); do
    agent_box "$1" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}

# press <window> <key>: the key to that window (no window manager gives it the focus).
press() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  sleep 0.3
  key "$2"
}

# agent_completes <seconds>: "同步完成！" shows, is answered, and the dialog (its button now
# 确定) closes with exit status 0.
agent_completes() {
  local box
  box=$(wait_agent_box 提示 "$1") || { echo "no completion box"; return 1; }
  press "$box" Return
  press "$agent" Escape
  ended || return 1
  [ "$status" = 0 ] || { echo "exit status $status after the completion box"; return 1; }
}

# package_files <package folder>: "sha256  path" of every content document and resource file of the
# package's nodes, by path below Data/, sorted.
package_files() {
  (cd "$1/Data" && find DataBase/Book Courseware/Book -type f ! -name NodeList.xml ! -path 'Courseware/Book/KTSkin/*' \
     -printf '%p\0' 2>/dev/null | sort -z | xargs -0 -r sha256sum)
}

# temporaries <folders...>: what any of our temporary files or folders left there.
temporaries() {
  find "$@" -name '.*.tmp[0-9]*.[0-9]*.*' 2>/dev/null || true
}
