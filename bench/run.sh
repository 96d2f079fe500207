#!/usr/bin/env bash
# Benchmark: qarvel against GNU sort doing the same job on the same file.
#
#   bench/run.sh [RUNS]
#
# For 200000 and 20000 lines it prints the median wall time of each over
# RUNS runs (default 21), their ratio, qarvel's peak resident memory, and
# whether both outputs hold the same lines.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-21}"
source "$root/scripts/deps.sh"
ensure_packages "${BUILD_PACKAGES[@]}" python3 time

cmake -S "$root" --preset tool >/dev/null
cmake --build "$root/build/tool" >/dev/null
work="$root/build/bench"
mkdir -p "$work"
cd "$work"

printf '%-8s %12s %12s %8s %13s  %s\n' lines "qarvel ms" "sort ms" ratio "qarvel RSS" outputs
for lines in 200000 20000; do
  input="input-$lines.txt"
  [ -f "$input" ] || python3 "$root/bench/make_input.py" "$lines" "$input"
  printf '%-8s ' "$lines"
  python3 "$root/bench/compare.py" "$root/build/tool/qarvel" "$input" "$runs"
done
