# Shared steps of the tests that run CourseStudio itself (sourced). The caller sets server="" and
# kills "$server" on exit.

# start_course_server <work folder>: the course server, knowing the sample course, on a free port
# with its data in <work>/server; AppInfo.ini of <work>/program points at it without the start dialog.
start_course_server() {
  local work=$1 port=""
  mkdir -p "$work/server/CourseMgr"
  printf '[1001]\r\nProvince=0\r\nSchool=\r\nName=数据结构\r\nTeacher=李明\r\nPassword=\r\n' |
    iconv -f UTF-8 -t CP936 > "$work/server/CourseMgr/Courses.ini"
  "$program/courseserver" --port 0 --data "$work/server" > "$work/server.out" &
  server=$!
  for _ in $(seq 50); do
    port=$(grep -oE '[0-9]+' "$work/server.out" | head -n 1 || true)
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { echo "the course server did not start"; return 1; }
  printf '[SysInfo]\r\nServerURL=http://127.0.0.1:%s/\r\nShowStartupDlg=0\r\n' "$port" > "$work/program/AppInfo.ini"
}
