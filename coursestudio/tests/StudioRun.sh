# Shared steps of the tests that run CourseStudio itself (sourced). The caller sets server="" and
# kills "$server" on exit.

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/course-server.sh"

# start_course_server <work folder>: the course server, knowing the sample course, on a free port
# with its data in <work>/server; AppInfo.ini of <work>/program points at it without the start dialog.
start_course_server() {
  local work=$1 port=""
  mkdir -p "$work/server/CourseMgr"
  printf '[1001]\r\nProvince=0\r\nSchool=\r\nName=数据结构\r\nTeacher=李明\r\nPassword=\r\n' |
    iconv -f UTF-8 -t CP936 > "$work/server/CourseMgr/Courses.ini"
  run_course_server "$program/courseserver" "$work/server" "$work/server.out" || return 1
  printf '[SysInfo]\r\nServerURL=http://127.0.0.1:%s/\r\nShowStartupDlg=0\r\n' "$port" > "$work/program/AppInfo.ini"
}

# The course CourseStudio opened last (Recent0 of the user's AppInfo.ini, own_program_folder's user).
recent0() { iconv -f CP936 -t UTF-8 "${XDG_CONFIG_HOME:-$HOME/.config}/yanhu/AppInfo.ini" 2>/dev/null | tr -d '\r' | sed -n 's/^Recent0=//p'; }
# opened <name>: waits until Recent0 names the copy of the sample course in <work>/courses/<name>.
opened() {
  for _ in $(seq 100); do
    [ "$(recent0)" = "$work/courses/$1/课程网站/数据结构.ktp" ] && return 0
    sleep 0.2
  done
  return 1
}
