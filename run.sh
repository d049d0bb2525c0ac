#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it on the sample data in data/.
set -euo pipefail
cd "$(dirname "$0")"
./deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLUND_TESTS=OFF
cmake --build "$build" -j "$(nproc)"

# The game runs in its build folder, where "data" is the built sample data.
cd "$build"
exec ./Src/vorlund "$@"
