# Shared steps of the tests that drive a program itself on a display with keys (sourced).
# The caller sets pid="" and kills "$pid" on exit.

# The command in front of a program the tests start for the teacher: empty for the tester
# themselves, set by teacher for an ordinary user of an installed suite.
as_user=()

key() { xdotool key --clearmodifiers "$@"; sleep 0.5; }
type_text() { xdotool type --delay 5 "$1"; sleep 0.3; }

# find_window <seconds> [--title <pattern>] <xdotool search options...>: prints the first visible
# window that matches, waiting for it; with --title, the first whose whole title matches the shell
# pattern, read window by window, as xdotool's own --name does not match Chinese titles here. With
# --pid, the wait ends when that process does. xdotool's own --sync gives up with an X error when a
# window it looks at goes away meanwhile (a splash, a passing box), so the search is simply asked again.
find_window() {
  local seconds=$1 title="" pid="" window
  shift
  if [ "${1-}" = --title ]; then
    title=$2
    shift 2
  fi
  local options=("$@") i
  for ((i = 0; i + 1 < ${#options[@]}; i++)); do
    [ "${options[i]}" = --pid ] && pid=${options[i + 1]}
  done
  for _ in $(seq $((seconds * 5))); do
    for window in $(xdotool search --onlyvisible "$@" 2>/dev/null || true); do
      # shellcheck disable=SC2053 # the title is a pattern
      if [ -z "$title" ] || [[ "$(xdotool getwindowname "$window" 2>/dev/null)" == $title ]]; then
        echo "$window"
        return 0
      fi
    done
    [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null || return 1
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

# without_application_site: on SiteComposer's course-site settings page, which opens with the focus
# in the application-website project's box, "合申报网站一起合成" (the check box before that box)
# cleared: the site is composed alone.
without_application_site() { key shift+Tab space; }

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

# own_user <folder>: what the programs write for their user (settings, scratch space, downloaded
# templates, new courses) lands in the folder, never in the tester's own home.
own_user() {
  export XDG_CONFIG_HOME="$1/.config" XDG_CACHE_HOME="$1/.cache" XDG_DATA_HOME="$1/.local/share"
}

# own_program_folder <program folder> <folder> <programs...>: a program folder of its own in
# <folder>, with a user of its own in the folder beside it: the programs named are linked in (each
# finds its folder from its own file), the rest of the build's folder stands beside them as links,
# settings and ports excepted. The user's own folders (settings, cache, data: where the programs
# write for their user) lie in that user's home.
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
    [ -e "$to/$name" ] || [ "$name" = AppInfo.ini ] || [ "$name" = Port.txt ] || ln -s "$entry" "$to/$name"
  done
  own_user "$base/home"
  export HOME="$base/home" XDG_DATA_HOME="$base/xdg" XDG_RUNTIME_DIR="$base/run"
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
  "${as_user[@]}" "$work/program/CourseStudio" -nologo "$project" &
  pid=$!
  composer=""
  studio=$(find_window 120 --title "*数据结构 - *" --pid "$pid") || { echo "the course did not open"; return 1; }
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

# web_process_under <pid>: waits (up to 60 s, as a loaded machine may need) until a WebKit web
# process runs below the program, as the editor's panes start one to show the page.
web_process_under() {
  for _ in $(seq 300); do
    ps -eo pid=,ppid=,comm= | awk -v top="$1" '
      { parent[$1] = $2; name[$1] = $3 }
      END {
        for (p in name) {
          if (name[p] !~ /^WebKitWebProc/) continue
          for (q = parent[p]; q > 1; q = parent[q]) if (q == top) exit 0
        }
        exit 1
      }' && return 0
    sleep 0.2
  done
  return 1
}

# pane_holds <window> <text>: waits (up to 60 s) until the design pane's text, selected and
# copied, holds the text: the page has loaded, or what was typed has reached it.
pane_holds() {
  for _ in $(seq 60); do
    xdotool mousemove --window "$1" 700 600 click 1
    key ctrl+a
    key ctrl+c
    [[ "$(xclip -o -selection clipboard 2>/dev/null || true)" == *"$2"* ]] && return 0
    sleep 0.5
  done
  return 1
}

# edit_first_page <text>: CourseStudio started on $project (a copy of the sample course, as the
# user $as_user names, if any), the text typed at the end of the first section's page; sets pid and
# window. The tree has the focus on its root: the first section, then 编辑(E) >
# 编辑栏目文件(E) opens the editor; a click in the design pane puts the caret in the page. The
# page must be in the pane before typing, and the typing in the page before the SIGTERM: a loaded
# machine may take longer than a fixed wait.
edit_first_page() {
  "${as_user[@]}" "$work/program/CourseStudio" -nologo "$project" &
  pid=$!
  window=$(find_window 60 --title "*数据结构 - *" --pid "$pid") || fail "the course did not open for editing"
  xdotool windowfocus --sync "$window" || true
  key Down
  key alt+e
  key e
  web_process_under "$pid" || fail "the editor started no web process"
  pane_holds "$window" "课程简介" || fail "the page did not load in the editor"
  xdotool mousemove --window "$window" 700 600 click 1
  sleep 0.5
  key ctrl+End
  type_text "$1"
  pane_holds "$window" "$1" || fail "the typed text did not reach the page"
}

# install_suite <build folder> <prefix>: the suite installed as an administrator installs it
# (cmake --install, the README's way); $work/program names the installed program folder.
install_suite() {
  cmake --install "$1" --prefix "$2" > "$work/install.out" 2>&1 || { cat "$work/install.out"; return 1; }
  ln -sfn "$2/lib/yanhu" "$work/program"
}

# seal_prefix <prefix>: the installation made the administrator's alone, as on a school's machine:
# owned by root and written by nobody else (a tester who is not root takes its write bits away).
seal_prefix() {
  if [ "$(id -u)" = 0 ]; then
    chown -R root:root "$1"
    chmod -R go-w,a+rX "$1"
  else
    chmod -R a-w "$1"
  fi
}

# prefix_listing <prefix>: every entry below the prefix with its size, time, mode and owner, to
# compare before and after the programs ran.
prefix_listing() { find "$1" -printf '%P %y %s %T@ %m %U\n' | LC_ALL=C sort; }

# teacher <folder>: an ordinary user with a home of its own in the folder, which the user owns
# ($mine), and the display's key: as root the user nobody, taken on without a new process, so that
# a program's process id is the one started; for another tester, the tester. Sets as_user.
teacher() {
  mine=$1
  mkdir -p "$mine/home" "$mine/run"
  chmod 755 "$mine"
  chmod 700 "$mine/run"
  [ -z "${XAUTHORITY:-}" ] || cp "$XAUTHORITY" "$mine/home/.Xauthority"
  local own=(env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME HOME="$mine/home" XDG_RUNTIME_DIR="$mine/run")
  [ -z "${XAUTHORITY:-}" ] || own+=(XAUTHORITY="$mine/home/.Xauthority")
  if [ "$(id -u)" = 0 ]; then
    chown -R nobody:nogroup "$mine"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups "${own[@]}")
    "${as_user[@]}" test -w "$mine/home" || { echo "the user nobody cannot reach $mine"; return 1; }
  else
    as_user=("${own[@]}")
  fi
}
