#!/usr/bin/env bash
# Formats, with the project's .clang-format, the C and C++ files a change touches: those that
# differ from the given commit (main by default) and new files not yet added. A habit before
# committing, not a check of the build.
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-main}
format=$(command -v clang-format-14 || command -v clang-format || true)
if [[ -z $format ]]; then
  echo "format.sh: clang-format-14 is not installed (apt-get install -y clang-format-14)" >&2
  exit 1
fi
mapfile -t files < <({
  git diff --name-only --diff-filter=ACMR "$base" -- '*.h' '*.hpp' '*.c' '*.cpp'
  git ls-files --others --exclude-standard -- '*.h' '*.hpp' '*.c' '*.cpp'
} | sort -u)
((${#files[@]} > 0)) || exit 0
"$format" -i --style=file "${files[@]}"
printf 'format.sh: formatted %s\n' "${files[@]}"
