#!/usr/bin/env bash
# Installs what is missing, builds, starts the course server on loopback (it must accept a course
# before the course opens, and takes the upload of the course's classroom package) and the suite's
# program on the sample course.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh"
bin="$build/bin"
run="$build/run"
source "$top/scripts/course-server.sh"

mkdir -p "$run"
start_sample_server "$bin" "$run/courseserver"
trap 'kill $server 2>/dev/null || true' EXIT
point_settings_at_server "$bin/AppInfo.ini"
# A server address the user set before (服务器设置) stands over the installation's: it follows too.
# The programs take XDG_CONFIG_HOME only when it is an absolute path.
config_home=${XDG_CONFIG_HOME-}
[[ $config_home == /* ]] || config_home=$HOME/.config
user_settings="$config_home/yanhu/AppInfo.ini"
if [ -f "$user_settings" ] && grep -qi '^ServerURL=' "$user_settings"; then
  point_settings_at_server "$user_settings"
fi
cat <<TEXT
course server: http://127.0.0.1:$port/ (data in $run/courseserver)
To send the sample course to it: 文件 > 合成 > 合成翠岭课堂格式, 开始合成, keep 同步到服务器 ticked,
完成, and log in to the connect wizard with
  服务器地址  http://127.0.0.1:$port/
  用户名      $sample_user
  密码        $sample_password
To make a new course of the sample course: 文件 > 新建课程, choose 数据结构, type its password
  课程密码    $sample_course_password
and go on with 下一步 to 完成.
TEXT

project="$bin/SampleCourse/数据结构/课程网站/数据结构.ktp"
if [ -x "$bin/CourseStudio" ]; then
  "$bin/CourseStudio" "$project"
elif [ -x "$bin/SiteComposer" ]; then
  echo "The course authoring program is not built yet; starting SiteComposer on the sample course."
  echo "Programs in $bin:"
  find "$bin" -maxdepth 1 -type f -executable -printf '  %f\n' | sort
  "$bin/SiteComposer" "$project|H"
else
  echo "Programs in $bin:"
  find "$bin" -maxdepth 1 -type f -executable -printf '  %f\n' | sort
fi
