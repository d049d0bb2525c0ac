#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer test build (clang 14, with the fuzz targets)
# (line tables only, so that sanitizer traces name files and lines without filling the disk)
# and runs every test through ctest, each fuzz target over its seeds and for a few seconds.
set -euo pipefail
cd "$(dirname "$0")"
./deps.sh

build=build/test
jobs=$(nproc)
# lld links the many sanitizer programs several times faster than the default linker; ccache
# (cmake/VorlundBuild.cmake) keeps every object for the next build on this machine. The
# benchmarks are built by ./run.sh's build, where their times mean something.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORLUND_SANITIZE=ON -DVORLUND_FUZZ=ON -DVORLUND_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" -DCMAKE_C_FLAGS_DEBUG="-O1 -gline-tables-only" \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld-14
cmake --build "$build" -j "$jobs"
cd "$build"
# A leak or a sanitizer error is reported with its frames named, file and line.
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
# Under a virtual X server, so that the OpenGL device tests open their windows on Mesa.
xvfb-run -a ctest --output-on-failure -j "$jobs" --timeout 600
