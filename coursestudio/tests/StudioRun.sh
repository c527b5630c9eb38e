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
