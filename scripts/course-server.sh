# The course server on loopback as a new user meets it (sourced by run.sh and by the tests that
# take the same way): the sample course, and a user who may synchronise it.

# The login the connect wizard takes (SiteComposer's 同步到服务器, RoomPublisher).
sample_user=teacher
sample_password=123456
# The sample course's password, which the new-course wizard (新建课程) asks for.
sample_course_password=654321

# sample_server_data <data folder>: the sample course (1001, password $sample_course_password) and
# the user $sample_user of an installation without a school name, unless the folder has them already
# (where the course has no password yet, it gets this one).
sample_server_data() {
  local data=$1 digest
  mkdir -p "$data/CourseMgr" "$data/Login"
  digest=$(printf '%s' "$sample_course_password" | md5sum | cut -c1-32)
  if [ -f "$data/CourseMgr/Courses.ini" ]; then
    # A folder of an earlier run kept the course without a password, which the wizard cannot take.
    sed -i -E "/^\[1001\]/,/^\[/ s/^Password=(\r?)\$/Password=$digest\1/" "$data/CourseMgr/Courses.ini"
  else
    # The layout: tools/courseserver/CourseData.h.
    {
      printf '; The sample course (format: tools/courseserver/CourseData.h).\r\n'
      printf '[1001]\r\nProvince=0\r\nSchool=\r\nName=数据结构\r\nTeacher=李明\r\nPassword=%s\r\n' "$digest"
      printf 'InitialPassword=0\r\nAskPassword=0\r\nRefuse=0\r\n'
    } | iconv -f UTF-8 -t CP936 > "$data/CourseMgr/Courses.ini"
  fi
  if [ ! -f "$data/Login/Users.ini" ]; then
    # The layout: tools/courseserver/LoginPages.h.
    digest=$(printf '%s' "$sample_password" | md5sum | cut -c1-32)
    printf '[%s]\r\nSchool=\r\nPassword=%s\r\nCourses=1001\r\n' "$sample_user" "$digest" > "$data/Login/Users.ini"
  fi
}

# offer_installed_templates <program folder> <data folder>: the server offers the site templates the
# installation ships (下载模板 lists them), each copied afresh so that it matches the installed one.
offer_installed_templates() {
  local installed=$1/SysData/Templates offered=$2/www/Templates template
  [ -d "$installed" ] || return 0
  mkdir -p "$offered"
  for template in "$installed"/*/; do
    template=${template%/}
    rm -rf "${offered:?}/$(basename "$template")"
    cp -r "$template" "$offered/"
  done
}

# start_sample_server <program folder> <data folder>: the course server on a free port over the data
# folder with the sample data (sample_server_data) and the installed templates. Sets server (its
# process) and port.
start_sample_server() {
  sample_server_data "$2"
  offer_installed_templates "$1" "$2"
  run_course_server "$1/courseserver" "$2" "$2.out"
}

# run_course_server <courseserver> <data folder> <output file> [options...]: the course server on a
# free port over the data folder, its output in the file. Sets server (its process) and port once it
# listens. The server ends with the shell that started it, however that ends.
run_course_server() {
  # Taken here: in the background command it would name the new process itself.
  local parent=$BASHPID
  "$1" --port 0 --data "$2" --parent "$parent" "${@:4}" > "$3" &
  server=$!
  port=""
  for _ in $(seq 100); do
    port=$(grep -oE '^[0-9]+' "$3" | head -n 1 || true)
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  echo "the course server did not start" >&2
  return 1
}

# point_settings_at_server <AppInfo.ini>: the program folder's settings name the server.
point_settings_at_server() {
  local ini=$1
  if [ -f "$ini" ] && grep -qi '^ServerURL=' "$ini"; then
    sed -i -E "s#^(ServerURL=)[^\r]*#\1http://127.0.0.1:$port/#I" "$ini"
  elif [ -f "$ini" ] && grep -qi '^\[SysInfo\]' "$ini"; then
    sed -i -E "s#^(\[SysInfo\]\r?)\$#\1\nServerURL=http://127.0.0.1:$port/\r#I" "$ini"
  else
    printf '[SysInfo]\r\nServerURL=http://127.0.0.1:%s/\r\n' "$port" >> "$ini"
  fi
}
