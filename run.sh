#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it on the sample data in data/.
set -euo pipefail
cd "$(dirname "$0")"
./deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLUND_TESTS=OFF
cmake --build "$build" -j "$(nproc)"

if [ -x "$build/Src/vorlund" ]; then
  exec "$build/Src/vorlund" "$@"
fi
echo "run.sh: everything built, but the game cannot start yet: the program entry does not exist."
