#!/usr/bin/env bash
# Fetches Debian's Lua 5.1 source package into .deps/lua5.1 (ignored by git), where the
# build compiles it (cmake/Lua.cmake). It uses a private source list, package lists and
# cache, so the machine's own package lists stay untouched. A second run reuses the tree.
set -euo pipefail
cd "$(dirname "$0")/../.."

deps=$PWD/.deps
tree=$deps/lua5.1
if [ -f "$tree/src/lapi.c" ] && [ -f "$tree/.vorlund-fetched" ]; then
  exit 0
fi

apt_dir=$deps/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$deps/fetch"
echo "deb-src http://deb.debian.org/debian bookworm main" > "$apt_dir/sources.list"
apt_opts=(
  -o Dir::Etc::SourceList="$apt_dir/sources.list"
  -o Dir::Etc::SourceParts=/dev/null
  -o Dir::State::Lists="$apt_dir/lists"
  -o Dir::Cache="$apt_dir/cache"
  -o APT::Sandbox::User=root
)

fetch=$deps/fetch
if ! ls "$fetch"/lua5.1_*.dsc >/dev/null 2>&1; then
  echo "lua.sh: fetching the lua5.1 source package"
  apt-get "${apt_opts[@]}" update -qq
  (cd "$fetch" && apt-get "${apt_opts[@]}" source --download-only -qq lua5.1)
fi

# dpkg-source unpacks the upstream tree and applies Debian's patches.
dsc=$(ls "$fetch"/lua5.1_*.dsc | head -n 1)
rm -rf "$tree" "$tree.tmp"
dpkg-source --no-check -x "$dsc" "$tree.tmp" >/dev/null
mv "$tree.tmp" "$tree"
rm -f "$deps"/lua5.1_*.orig.tar.*
touch "$tree/.vorlund-fetched"
echo "lua.sh: Lua 5.1 source ready in $tree"
