#!/usr/bin/env bash
# Benchmark: qarvel against GNU sort doing the same job on the same file,
# and against two floor programs that do only the work that cannot be
# avoided: bench/floor.cc, with a table of 632-byte records faulted in
# whole, and bench/lean_floor.cc, which reads the input once and keeps one
# 32-byte entry a line.
#
#   bench/run.sh [RUNS]
#
# Four jobs: the bench file of 200000 and of 20000 lines sorted by name,
# age descending and score; 200000 wide lines (30 to about 950 bytes,
# about 100 MB) sorted the same way; and 200000 lines sorted by a 30- to
# 60-byte note, most notes alike in their first 24 bytes and more, then by
# age descending. For each it prints, over RUNS rounds (default 21) in
# which the four take turns: qarvel's and sort's medians in milliseconds,
# qarvel's median and 90th percentile (p90) over sort's median, the
# floors' medians and qarvel's over each, qarvel's and sort's peak
# resident memory in MB and their ratio, and whether qarvel's output is
# byte for byte sort's.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-21}"
source "$root/scripts/deps.sh"
ensure_packages "${BUILD_PACKAGES[@]}" python3 time

cmake -S "$root" --preset tool >/dev/null
cmake --build "$root/build/tool" --target qarvel floor lean_floor >/dev/null
work="$root/build/bench"
mkdir -p "$work"
cd "$work"

printf '%-8s %9s %8s %6s %6s %8s %6s %7s %6s %7s %7s %5s  %s\n' job "qarvel ms" "sort ms" \
  ratio "p90/s" "floor ms" /floor "lean ms" /lean "q MB" "sort MB" RSS outputs
jobs=("200000 short 200000 sUname lDage dUscore"
      "20000 short 20000 sUname lDage dUscore"
      "wide wide 200000 sUname lDage dUscore"
      "long-key long 200000 sUnote lDage")
for job in "${jobs[@]}"; do
  read -r name shape lines keys <<<"$job"
  input="input-$shape-$lines.txt"
  [ -f "$input" ] || python3 "$root/bench/make_input.py" "$lines" "$input" "$shape"
  printf '%-8s ' "$name"
  # shellcheck disable=SC2086  # the keys are words
  python3 "$root/bench/compare.py" "$root/build/tool/qarvel" "$root/build/tool/floor" \
    "$root/build/tool/lean_floor" "$input" "$runs" $keys
done
