#!/usr/bin/env bash
# Include layers: fails when a file includes a header of a folder its own folder may not use.
# The table below is the whole rule set; a deliberate new edge is one line. A file belongs to the
# longest folder of the table its path starts with, and so does an included path. Includes that
# name no folder of the tree (system and third-party headers) are not checked.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)

# The network library's layers, lowest first: each may include itself and those below it.
net_layers=(ZorNet/Core ZorNet/Transport ZorNet/Node ZorNet/Connectivity ZorNet/Session)

# The GUI toolkit's folders. Its root holds the system files (the facade, the managers) and the
# small values every folder uses; quad batches know no objects; an object owns its sub-objects
# and a sub-object reads its owner, so those two see each other; the controller drives pointers.
gui_render="ZorGui ZorGui/Render"
gui_objects="$gui_render ZorGui/SubObj ZorGui/Obj"

# Folder = the folders its files may include ("*": any).
declare -A allowed=(
  [Common]="Common"
  [Platform]="Common Platform"
  [ZorNet]="ZorNet ${net_layers[*]}"
  [ZorInput]="Common Platform ZorInput"
  [ZorRenderer]="Common Platform ZorRenderer"
  [ZorGui]="Common Platform ZorRenderer ZorInput $gui_objects"
  [ZorGui/Render]="Common Platform ZorRenderer $gui_render"
  [ZorGui/SubObj]="Common Platform ZorRenderer $gui_objects"
  [ZorGui/Obj]="Common Platform ZorRenderer $gui_objects"
  [ZorGui/Win32]="Common Platform ZorInput ZorGui ZorGui/Win32"
  [Src]="*"
  [tools]="*"
  [bench]="*"
  [tests]="*"
  [fuzz]="*"
)
below=""
for layer in "${net_layers[@]}"; do
  below="$below $layer"
  allowed[$layer]=${below# }
done

# The folder of the table a path belongs to, in REPLY (empty when none).
folder_of() {
  local key
  REPLY=""
  for key in "${!allowed[@]}"; do
    if [[ $1 == "$key"/* && ${#key} -gt ${#REPLY} ]]; then
      REPLY=$key
    fi
  done
}

cd "$root"
failures=0
checked=0
last_file=""
for top in "${!allowed[@]}"; do
  [[ $top != */* && -d $top ]] || continue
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
    [[ $path == */* && -n ${allowed[${path%%/*}]+set} ]] || continue
    folder_of "$path"
    target=$REPLY
    if [[ $file != "$last_file" ]]; then
      folder_of "$file"
      rule=" ${allowed[$REPLY]} "
      folder=$REPLY
      last_file=$file
    fi
    checked=$((checked + 1))
    if [[ $rule != " * " && $rule != *" $target "* ]]; then
      echo "$file:$line: $folder may not include $target ($path)"
      failures=$((failures + 1))
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^">]+[">]' "$top" \
             --include='*.h' --include='*.hpp' --include='*.inl' --include='*.c' --include='*.cc' --include='*.cpp' || true)
done

if ((failures > 0)); then
  echo "check_layers: $failures include(s) cross a layer" >&2
  exit 1
fi
echo "check_layers: $checked includes of the tree keep to their layers"
