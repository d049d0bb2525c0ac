#!/usr/bin/env bash
# fuzz/run.sh SECONDS: builds the sanitizer build with the fuzz targets (as ./test.sh does)
# and fuzzes every target for SECONDS, FUZZ_JOBS targets at a time (default: the number of
# processors). Corpora grow in build/fuzz/corpus/<Name>, findings land in
# build/fuzz/findings/<Name>/; the executions of each target are printed at the end.
# Exits non-zero when any target found a crash, a leak or a sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS}
jobs=${FUZZ_JOBS:-$(nproc)}

./deps.sh
build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORLUND_SANITIZE=ON -DVORLUND_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g"
cmake --build "$build" -j "$(nproc)"

# Absolute paths: some targets work in a scratch folder of their own.
out=$PWD/build/fuzz
build=$PWD/$build
mkdir -p "$out/logs"
targets=()
for exe in "$build"/fuzz/fuzz_*; do
  [ -x "$exe" ] && targets+=("$(basename "$exe" | sed 's/^fuzz_//')")
done

fuzz_one() {
  local name=$1 status=0
  mkdir -p "$out/corpus/$name" "$out/findings/$name"
  "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -close_fd_mask=3 -print_final_stats=1 \
    -artifact_prefix="$out/findings/$name/" "$out/corpus/$name" "$build/fuzz/seeds/$name" \
    > "$out/logs/$name.log" 2>&1 || status=$?
  echo "$status" > "$out/logs/$name.status"
}

running=0
for name in "${targets[@]}"; do
  fuzz_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=()
for name in "${targets[@]}"; do
  [ "$(cat "$out/logs/$name.status")" = 0 ] || failed+=("$name")
done

printf '%-20s %14s\n' target executions
for name in "${targets[@]}"; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/logs/$name.log" | grep -o '[0-9]*$' || true)
  printf '%-20s %14s\n' "$name" "${runs:-?}"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz/run.sh: findings in: ${failed[*]} (see $out/logs and $out/findings)" >&2
  exit 1
fi
