#!/usr/bin/env bash
# bounded.sh TARGET SECONDS SEEDS CORPUS: runs TARGET over its seeds, then fuzzes it for
# SECONDS with a fresh corpus folder (new inputs go there, the seeds stay as built). A finding
# is written beside the corpus folder as <CORPUS>-crash-... and so on.
set -euo pipefail
target=$1 seconds=$2 seeds=$3 corpus=$4
rm -rf "$corpus"
mkdir -p "$corpus"
exec "$target" -max_total_time="$seconds" -seed=1 -close_fd_mask=3 -print_final_stats=1 \
  -artifact_prefix="$corpus-" "$corpus" "$seeds"
