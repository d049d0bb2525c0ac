#!/usr/bin/env bash
# Installs what the build needs on a Debian 12 machine, as root. Safe to run again:
# only missing packages are installed.
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libtinyxml-dev libsdl2-dev libenet-dev libsndfile1-dev
  libgl-dev libx11-dev xvfb xauth libgl1-mesa-dri
  libfreetype-dev fonts-dejavu-core
  dpkg-dev ccache
  clang libclang-rt-14-dev lld-14 llvm-14
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "deps.sh: missing packages: ${missing[*]}; run as root to install them" >&2
    exit 1
  fi
  echo "deps.sh: installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Further set-up steps (fetched sources built by the project) live beside this script.
for step in tools/setup/*.sh; do
  [ -e "$step" ] || continue
  bash "$step"
done
