#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer test build and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")"
./deps.sh

build=build/test
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORLUND_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g"
cmake --build "$build" -j "$jobs"
cd "$build"
# Under a virtual X server, so that the OpenGL device tests open their windows on Mesa.
xvfb-run -a ctest --output-on-failure -j "$jobs" --timeout 300
