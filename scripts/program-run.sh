# Shared steps of the tests that drive a program itself on a display with keys (sourced).
# The caller sets pid="" and kills "$pid" on exit.

key() { xdotool key --clearmodifiers "$@"; sleep 0.5; }
type_text() { xdotool type --delay 5 "$1"; sleep 0.3; }

# find_window <seconds> <xdotool search options...>: prints the first visible window that matches,
# waiting for it. xdotool's own --sync gives up with an X error when a window it looks at goes
# away meanwhile (a splash, a passing box), so the search is simply asked again.
find_window() {
  local seconds=$1 found=""
  shift
  for _ in $(seq $((seconds * 5))); do
    found=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -1 || true)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.2
  done
  return 1
}

# start_program <program file> <window class> [arguments...]: starts it and waits for its first
# window, which gets the focus; sets pid and window.
start_program() {
  local file=$1 class=$2
  shift 2
  "$file" "$@" &
  pid=$!
  first_window "$class"
}

# start_without_locale <program file> <window class> <error file> [arguments...]: start_program with
# no locale named in the program's environment, as on a system that names none, its standard error
# written to the file.
start_without_locale() {
  local file=$1 class=$2 errors=$3
  shift 3
  env -u LANG -u LANGUAGE -u LC_ALL -u LC_CTYPE -u LC_MESSAGES -u LC_NUMERIC "$file" "$@" 2> "$errors" &
  pid=$!
  first_window "$class"
}

# first_window <window class>: waits for the first window of process $pid, which gets the focus;
# sets window.
first_window() {
  window=$(find_window 30 --pid "$pid" --class "$1" || true)
  [ -n "$window" ] || { echo "no window for $1"; return 1; }
  # The keys go to the window that has the focus, given by hand in case the window manager is slow.
  xdotool windowfocus --sync "$window" || true
  sleep 0.5
}

# reason_in_chinese <file> <text...>: true when the file holds each text and no "?" stands in for
# a character (a C library without a UTF-8 character locale writes its reasons that way).
reason_in_chinese() {
  local file=$1 text
  shift
  for text in "$@"; do
    grep -qF -- "$text" "$file" || { echo "no \"$text\" in: $(cat "$file")"; return 1; }
  done
  if grep -q '??' "$file"; then echo "question marks in: $(cat "$file")"; return 1; fi
}

# focus <window>: the keys go to that window from now on, given by hand in case the window manager
# is slow.
focus() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  sleep 0.3
}

# wait_end <seconds>: true once process $pid has ended, also one this shell did not start.
wait_end() {
  for _ in $(seq $(($1 * 5))); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.2
  done
  return 1
}

# Waits for the program to end and sets status to its exit status.
ended() {
  for _ in $(seq 1 60); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  if kill -0 "$pid" 2>/dev/null; then echo "the program did not end" >&2; return 1; fi
  status=0
  wait "$pid" || status=$?
  pid=""
}

# own_program_folder <program folder> <folder> <programs...>: a program folder of its own in
# <folder>, with a user of its own in the folder beside it: the programs named are linked in (each
# finds its folder from its own file), the rest of the build's folder stands beside them as links,
# settings and ports excepted; the projects folder the programs write into is copied as shipped.
own_program_folder() {
  local from=$1 to=$2 name entry
  shift 2
  local base
  base=$(dirname "$to")
  mkdir -p "$to" "$base/home" "$base/xdg" "$base/run"
  chmod 700 "$base/run"
  for name in "$@"; do
    ln "$from/$name" "$to/$name" 2>/dev/null || cp "$from/$name" "$to/"
  done
  for entry in "$from"/*; do
    name=$(basename "$entry")
    if [ "$name" = Projects ]; then
      [ -e "$to/$name" ] || cp -r "$entry" "$to/$name"
      continue
    fi
    [ -e "$to/$name" ] || [ "$name" = AppInfo.ini ] || [ "$name" = Port.txt ] || ln -s "$entry" "$to/$name"
  done
  export HOME="$base/home" XDG_DATA_HOME="$base/xdg" XDG_RUNTIME_DIR="$base/run"
  export XDG_CONFIG_HOME="$base/home/.config" XDG_CACHE_HOME="$base/home/.cache"
}

# sample_course <program folder> <folder> <compose target>: a copy of the sample course in <folder>
# whose project already names the target, as the compose wizard's target page offers it; sets
# project to the project file.
sample_course() {
  cp -r "$1/SampleCourse/数据结构" "$2"
  project="$2/课程网站/数据结构.ktp"
  sed -i '/^\[Compile\]/d; /^LastDir=/d' "$project"
  printf '[Compile]\r\nLastDir=%s\r\n' "$3" >> "$project"
}

# studio_compose <key>: CourseStudio started on $project (a copy of the sample course), then
# 文件(&F) > 合成(&C) > the item of that key; sets pid, studio and composer, and fails when the
# course did not open or SiteComposer did not start. A menu slow to open under load loses the keys:
# it is closed and asked again.
studio_compose() {
  "$work/program/CourseStudio" -nologo "$project" &
  pid=$!
  composer=""
  studio=$(find_window 120 --pid "$pid" --name "数据结构 - ") || { echo "the course did not open"; return 1; }
  # The keys go to the window that has the focus, given by hand in case the window manager is slow.
  xdotool windowfocus --sync "$studio" || true
  sleep 1
  echo "ok   CourseStudio opened the sample course"
  for _ in 1 2 3; do
    key alt+f
    key c
    key "$1"
    composer=$(find_window 60 --class SiteComposer) && return 0
    key Escape
    key Escape
  done
  echo "SiteComposer did not start"
  return 1
}
