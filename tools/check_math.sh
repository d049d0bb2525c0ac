#!/usr/bin/env bash
# One math for the simulation: fails when a file of the rules (units, squads, dungeons,
# projectiles, navigation) calls one of the C library's transcendental functions, whose bits
# differ between library builds, so that peers on different machines would part. The rules take
# Sin, Cos, Acos and Atan2 from Common/Math/Scalar.h instead.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
folders=(Src/Actors Src/Projectile Src/Navigation)
names='sin|cos|tan|asin|acos|atan|atan2|sinh|cosh|tanh|exp|exp2|expm1|log|log2|log10|log1p|pow|cbrt|hypot'
pattern="(^|[^A-Za-z0-9_:.>]|std::)(${names})f?[[:space:]]*\\("
found=0
for folder in "${folders[@]}"; do
  [[ -d $root/$folder ]] || continue
  while IFS= read -r line; do
    # Comments name the functions freely.
    code=${line#*:*:}
    [[ $code =~ ^[[:space:]]*// ]] && continue
    echo "check_math: ${line#"$root"/}"
    found=$((found + 1))
  done < <(grep -rnE --include='*.cpp' --include='*.h' "$pattern" "$root/$folder" || true)
done
if ((found > 0)); then
  echo "check_math: $found line(s) of the rules call the C library's transcendental functions"
  exit 1
fi
echo "check_math: the rules take their trigonometry from Common/Math"
