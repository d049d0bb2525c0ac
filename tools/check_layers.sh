#!/usr/bin/env bash
# Include layers: fails when a file includes a header of a top-level folder its own folder may
# not use. The table below is the whole rule set; a deliberate new edge is one line. Includes
# that name no folder of the tree (system and third-party headers) are not checked.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)

# Folder = the folders its files may include ("*": any).
declare -A allowed=(
  [Common]="Common"
  [Platform]="Common Platform"
  [ZorNet]="ZorNet"
  [ZorInput]="Common Platform ZorInput"
  [ZorRenderer]="Common Platform ZorRenderer"
  [ZorGui]="Common Platform ZorRenderer ZorInput ZorGui"
  [Src]="*"
  [tools]="*"
  [bench]="*"
  [tests]="*"
  [fuzz]="*"
)

cd "$root"
failures=0
checked=0
for folder in "${!allowed[@]}"; do
  [[ -d $folder ]] || continue
  rule=" ${allowed[$folder]} "
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    text=${rest#*:}
    [[ $text =~ include[[:space:]]*[\<\"]([^\">]+) ]] || continue
    path=${BASH_REMATCH[1]}
    # A path that climbs out of the file's folder is judged by where it lands.
    if [[ $path == *../* && -e $(dirname "$file")/$path ]]; then
      path=$(realpath -m --relative-to="$root" "$(dirname "$file")/$path")
    fi
    target=${path%%/*}
    [[ $path == */* && -n ${allowed[$target]+set} ]] || continue
    checked=$((checked + 1))
    if [[ $rule != " * " && $rule != *" $target "* ]]; then
      echo "$file:$line: $folder may not include $target ($path)"
      failures=$((failures + 1))
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^">]+[">]' "$folder" \
             --include='*.h' --include='*.hpp' --include='*.inl' --include='*.c' --include='*.cc' --include='*.cpp' || true)
done

if ((failures > 0)); then
  echo "check_layers: $failures include(s) cross a layer" >&2
  exit 1
fi
echo "check_layers: $checked includes of the tree keep to their layers"
