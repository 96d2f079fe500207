#!/usr/bin/env bash
# Benchmark: qarvel against GNU sort doing the same job on the same file,
# and against the floor program (bench/floor.cc), which does only the work
# that cannot be avoided.
#
#   bench/run.sh [RUNS]
#
# For 200000 and 20000 lines it prints, over RUNS rounds (default 21) in
# which the three take turns: the medians in milliseconds, qarvel's 90th
# percentile (p90), qarvel's median and p90 over sort's median, qarvel's
# median over the floor's, qarvel's peak resident memory, and whether
# qarvel's output is byte for byte sort's.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-21}"
source "$root/scripts/deps.sh"
ensure_packages "${BUILD_PACKAGES[@]}" python3 time

cmake -S "$root" --preset tool >/dev/null
cmake --build "$root/build/tool" --target qarvel floor >/dev/null
work="$root/build/bench"
mkdir -p "$work"
cd "$work"

printf '%-7s %9s %8s %8s %8s %6s %6s %7s %13s  %s\n' lines "qarvel ms" "sort ms" \
  "floor ms" "p90 ms" ratio "p90/s" "/floor" "qarvel RSS" outputs
for lines in 200000 20000; do
  input="input-$lines.txt"
  [ -f "$input" ] || python3 "$root/bench/make_input.py" "$lines" "$input"
  printf '%-7s ' "$lines"
  python3 "$root/bench/compare.py" "$root/build/tool/qarvel" "$root/build/tool/floor" \
    "$input" "$runs"
done
