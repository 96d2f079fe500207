#!/usr/bin/env bash
# Benchmark: qarvel against GNU sort doing the same job on the same file,
# and against two floor programs that do only the work that cannot be
# avoided: bench/floor.cc, with a table of 632-byte records faulted in
# whole, and bench/lean_floor.cc, which reads the input once and keeps one
# 32-byte entry a line.
#
#   bench/run.sh [RUNS]
#
# Seven jobs: the bench file of 200000 and of 20000 lines sorted by name,
# age descending and score; 200000 wide lines (30 to about 950 bytes,
# about 100 MB) sorted the same way; 200000 lines sorted by a 30- to
# 60-byte note, most notes alike in their first 24 bytes and more, then by
# age descending; and the bench file's shape at 2,000,000 lines (about 90
# MB, 5 rounds) and 20,000,000 lines (about 1 GB, 3 rounds), the latter
# also with a budget of 256 MB for both tools (QARVEL_MEMORY, sort -S).
# BENCH_LARGE=no runs the first four alone. GNU sort reads the file
# itself. For each it prints, over RUNS rounds (default 21) in which the
# tools take turns: qarvel's and sort's medians in milliseconds,
# qarvel's median and 90th percentile (p90) over sort's median, the
# floors' medians and qarvel's over each, qarvel's and sort's peak
# resident memory in MB and their ratio, and whether qarvel's output is
# byte for byte sort's.
#
# Last, bench/spreadsheet.py: qarvel alone on the 200000-line job as the
# tab-separated file above and as the same rows saved by a spreadsheet as
# comma-separated text (input-csv-200000.csv: Shift_JIS, CR LF, quoted
# names "Family, Given" and scores with thousands separators, every tenth
# note over two lines), over RUNS rounds taking turns: both medians in
# milliseconds and the ratio CSV/TSV, both peak resident memories in MB and
# their ratio; then the CSV job with a budget of 4 MiB, sorted in runs on
# disk, and whether its output is byte for byte the one sorted in memory.
#
# Then bench/dates.py (unless BENCH_LARGE=no): 2,000,000 records sorted by
# a date key over dates as Excel writes them, against the same file sorted
# by an integer key: both medians over min(RUNS, 5) rounds and their ratio.
# And bench/japanese.py likewise: 2,000,000 records sorted by a j key
# (the Japanese order) over a mixed フリガナ column, against the same job
# with an s key.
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
# name, shape, lines, rounds (of RUNS), memory budget (- for none), keys.
jobs=("200000 short 200000 $runs - sUname lDage dUscore"
      "20000 short 20000 $runs - sUname lDage dUscore"
      "wide wide 200000 $runs - sUname lDage dUscore"
      "long-key long 200000 $runs - sUnote lDage"
      "2M short 2000000 5 - sUname lDage dUscore"
      "20M short 20000000 3 - sUname lDage dUscore"
      "20M-256M short 20000000 3 256M sUname lDage dUscore")
[ "${BENCH_LARGE:-yes}" = yes ] || jobs=("${jobs[@]:0:4}")
for job in "${jobs[@]}"; do
  read -r name shape lines rounds memory keys <<<"$job"
  input="input-$shape-$lines.txt"
  [ -f "$input" ] || python3 "$root/bench/make_input.py" "$lines" "$input" "$shape"
  printf '%-8s ' "$name"
  floors=yes
  [ "$lines" -le 200000 ] || floors=no  # the floors' tables hold 200000 lines
  [ "$memory" = - ] && memory=""
  # shellcheck disable=SC2086  # the keys are words
  BENCH_MEMORY="$memory" BENCH_FLOORS="$floors" python3 "$root/bench/compare.py" \
    "$root/build/tool/qarvel" "$root/build/tool/floor" "$root/build/tool/lean_floor" \
    "$input" "$rounds" $keys
done

echo
python3 "$root/bench/spreadsheet.py" "$root/build/tool/qarvel" "$work" "$runs"
if [ "${BENCH_LARGE:-yes}" = yes ]; then
  echo
  python3 "$root/bench/dates.py" "$root/build/tool/qarvel" "$work" "$((runs < 5 ? runs : 5))"
  echo
  python3 "$root/bench/japanese.py" "$root/build/tool/qarvel" "$work" "$((runs < 5 ? runs : 5))"
fi
