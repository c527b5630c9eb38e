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
  window=$(find_window 30 --pid "$pid" --class "$class" || true)
  [ -n "$window" ] || { echo "no window for $class $*"; return 1; }
  # No window manager runs here: the keys go to the window that has the focus.
  xdotool windowfocus --sync "$window" || true
  sleep 0.5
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
