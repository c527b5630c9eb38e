#!/usr/bin/env bash
# Installs what is missing, builds, starts the course server on loopback (it must accept a course
# before the course opens) and the suite's program on the sample course.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh"
bin="$build/bin"
run="$build/run"

# The course server's data: the sample course, no password.
mkdir -p "$run/courseserver/CourseMgr"
{
  printf '; The sample course (format: tools/courseserver/CourseData.h).\r\n'
  printf '[1001]\r\nProvince=0\r\nSchool=\r\nName=数据结构\r\nTeacher=李明\r\nPassword=\r\n'
  printf 'InitialPassword=0\r\nAskPassword=0\r\nRefuse=0\r\n'
} | iconv -f UTF-8 -t CP936 > "$run/courseserver/CourseMgr/Courses.ini"

"$bin/courseserver" --port 0 --data "$run/courseserver" > "$run/courseserver.out" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  port=$(grep -oE '[0-9]+' "$run/courseserver.out" | head -n 1 || true)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "${port:-}" ] || { echo "the course server did not start" >&2; exit 1; }
echo "course server: http://127.0.0.1:$port/ (data in $run/courseserver)"

# The program folder's settings point at it.
ini="$bin/AppInfo.ini"
if [ -f "$ini" ] && grep -qi '^ServerURL=' "$ini"; then
  sed -i -E "s#^(ServerURL=)[^\r]*#\1http://127.0.0.1:$port/#I" "$ini"
elif [ -f "$ini" ] && grep -qi '^\[SysInfo\]' "$ini"; then
  sed -i -E "s#^(\[SysInfo\]\r?)\$#\1\nServerURL=http://127.0.0.1:$port/\r#I" "$ini"
else
  printf '[SysInfo]\r\nServerURL=http://127.0.0.1:%s/\r\n' "$port" >> "$ini"
fi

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
