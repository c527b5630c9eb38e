#!/usr/bin/env bash
# Fails, naming the files, when a C++ source of the tree differs from .clang-format.
#   check-format.sh        lists the files that differ
#   check-format.sh --fix  formats them in place
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
format=$(command -v clang-format-14) || {
  echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
}
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
fi
if [ "${1:-}" = --fix ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 20 "$format" -i
  exit 0
fi
differ=$(printf '%s\0' "${files[@]}" |
  xargs -0 -P "$(nproc)" -n 20 "$format" --dry-run 2>&1 | grep -oE '^[^:]+:[0-9]+:[0-9]+: warning' |
  cut -d: -f1 | sort -u || true)
if [ -n "$differ" ]; then
  echo "check-format: these files differ from .clang-format (bash scripts/check-format.sh --fix):" >&2
  echo "$differ" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files as .clang-format wants them"
