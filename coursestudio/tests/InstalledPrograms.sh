#!/usr/bin/env bash
# Every program of the suite started once from an installation for all users (cmake --install into
# a prefix of the administrator's own), as an ordinary user with a home of their own: each shows its
# first window, pictured, and is closed as a user closes it, or, without windows, ends with the
# status it gives for no arguments; none ends on a write it is refused, what the user changed lands
# in the user's own settings, and nothing is written below the installation.
#   InstalledPrograms.sh <program folder>
set -euo pipefail
program=$(cd "$1" && pwd)
source "$(dirname "$0")/../../scripts/program-run.sh"
mkdir -p "$program/../screenshots"
shots=$(cd "$program/../screenshots" && pwd)
# Below /tmp, which every user may reach whatever folder the build lies in.
work=$(mktemp -d /tmp/installed-programs.XXXXXX)
pid=""
trap '[ -z "$pid" ] || kill -9 "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL $*"; exit 1; }

chmod 755 "$work"
prefix="$work/prefix"
install_suite "$program/.." "$prefix" || fail "the suite did not install"
for entry in CourseStudio Voduzadoroz SiteComposer MirrorAgent CourseMirror RoomPublisher LectureCapture \
             LegacyMigrator PackLoader WebFetch WebFetchWindow Quillpress ScriptTidy AsfStamp asfstamp \
             htmlpane-webkit.so coursestudio-media.so SysData/Data/DataBase/KTCourse.mdb SysData/Templates \
             CourseStudioRes Template Cursors Standard.prx; do
  [ -e "$work/program/$entry" ] || fail "the installation lacks $entry"
done
for entry in courseserver faultproxy SampleCourse AppInfo.ini Projects; do
  [ ! -e "$work/program/$entry" ] || fail "the installation holds the build's own $entry"
done
for entry in bin/CourseStudio share/applications/yanhu-coursestudio.desktop share/applications/yanhu-voduzadoroz.desktop \
             share/mime/packages/coursestudio-ktp.xml share/mime/packages/voduzadoroz-dcp.xml; do
  [ -e "$prefix/$entry" ] || fail "the installation lacks $entry"
done
echo "ok   cmake --install laid out the program folder, the links, the desktop entries and the file types"

mine="$work/teacher"
mkdir -p "$mine"
sample_course "$program" "$mine/course" "$mine/合成"
seal_prefix "$prefix"
before=$(prefix_listing "$prefix")
teacher "$mine" || fail "no ordinary user"

# run <name> <keys> [arguments...]: the program started as the teacher; its first window, when it
# shows one, pictured into installed-<name>.png and answered with the keys ("text:" and a word:
# typed), then closed as a user closes a window. It must end by itself with status 0, 1 or 2.
run() {
  local name=$1 keys=$2 window="" status=0 stroke
  shift 2
  "${as_user[@]}" "$work/program/$name" "$@" 2> "$work/$name.err" &
  pid=$!
  for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)
    [ -n "$window" ] || kill -0 "$pid" 2>/dev/null || break
    [ -z "$window" ] || break
    sleep 0.2
  done
  if [ -n "$window" ]; then
    sleep 2
    import -window root "$shots/installed-$name.png" || true
    focus "$window"
    for stroke in $keys; do
      case "$stroke" in
        text:*) type_text "${stroke#text:}" ;;
        *) key "$stroke" ;;
      esac
    done
    # What stays open is closed through the window manager (Alt+F4), as a user closes it.
    for _ in $(seq 10); do
      kill -0 "$pid" 2>/dev/null || break
      window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -1 || true)
      [ -z "$window" ] || { focus "$window"; key alt+F4; }
      sleep 1
    done
  fi
  wait_end 60 || fail "$name did not end"
  wait "$pid" || status=$?
  pid=""
  [ "$status" -le 2 ] || fail "$name ended with status $status: $(head -c 600 "$work/$name.err")"
  ! grep -q "Unhandled" "$work/$name.err" || fail "$name: $(head -c 600 "$work/$name.err")"
  echo "ok   $name ran from the installation and ended with status $status"
}

# CourseStudio asks for the server's address (the installation names none) and keeps it for the user.
run CourseStudio "text:http://127.0.0.1:9/ alt+o Escape" -nologo
run Voduzadoroz "Escape" -nologo
run SiteComposer "Escape alt+y" "$project|H"
run MirrorAgent "Return"
run CourseMirror "Return"
run RoomPublisher "Escape"
run LectureCapture "Escape"
run LegacyMigrator "Escape"
run PackLoader "Escape"
for name in WebFetch WebFetchWindow Quillpress ScriptTidy AsfStamp; do
  run "$name" ""
done

settings="$mine/home/.config/yanhu"
iconv -f CP936 -t UTF-8 "$settings/AppInfo.ini" | tr -d '\r' | grep -qx "ServerURL=http://127.0.0.1:9/" ||
  fail "the server address is not in the teacher's settings: $(ls -la "$settings" 2>&1)"
[ -f "$settings/Config.ini" ] || fail "the recorder kept no settings for the teacher"
after=$(prefix_listing "$prefix")
[ "$before" = "$after" ] || fail "written below the prefix: $(diff <(echo "$before") <(echo "$after") | head -n 8)"
echo "ok   nothing was written below the prefix; the teacher's settings are the teacher's own"
