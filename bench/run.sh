#!/usr/bin/env bash
# Benchmark: qarvel against GNU sort doing the same job on the same file.
#
#   bench/run.sh [RUNS]
#
# For 200000 and 20000 lines it prints the median wall time of each over
# RUNS runs (default 15), their ratio, qarvel's peak resident memory, and
# whether both outputs hold the same lines.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-15}"
source "$root/scripts/deps.sh"
ensure_packages "${BUILD_PACKAGES[@]}" python3 hyperfine time

cmake -S "$root" --preset tool >/dev/null
cmake --build "$root/build/tool" >/dev/null
qarvel="$root/build/tool/qarvel"
work="$root/build/bench"
mkdir -p "$work"
cd "$work"

median() {  # median of hyperfine's JSON export, in milliseconds
  python3 -c 'import json,statistics,sys; print("%.1f" % (1000 * statistics.median(json.load(open(sys.argv[1]))["results"][0]["times"])))' "$1"
}

printf '%-8s %12s %12s %8s %12s  %s\n' lines "qarvel ms" "sort ms" ratio "qarvel RSS" outputs
for lines in 200000 20000; do
  input="input-$lines.txt"
  [ -f "$input" ] || python3 "$root/bench/make_input.py" "$lines" "$input"

  hyperfine --runs "$runs" --warmup 2 -N --style none --export-json qarvel.json \
    --prepare 'rm -f qarvel-out.txt' \
    "$qarvel $input qarvel-out.txt sUname lDage dUscore" >/dev/null
  TAB=$'\t' hyperfine --runs "$runs" --warmup 2 --style none --export-json sort.json \
    "{ head -n1 $input; tail -n +2 $input | LC_ALL=C sort -s -t \"\$TAB\" -k2,2 -k3,3nr -k4,4g; } > sort-out.txt" >/dev/null

  rm -f qarvel-out.txt
  rss=$( { /usr/bin/time -f '%M' "$qarvel" "$input" qarvel-out.txt sUname lDage dUscore; } 2>&1 )
  if cmp -s qarvel-out.txt sort-out.txt; then
    same="identical"
  elif [ "$(sort qarvel-out.txt | md5sum)" = "$(sort sort-out.txt | md5sum)" ]; then
    same="same lines, other order"
  else
    same="DIFFERENT"
  fi
  q=$(median qarvel.json)
  s=$(median sort.json)
  ratio=$(python3 -c "print('%.2f' % ($q / $s))")
  printf '%-8s %12s %12s %8s %9s KiB  %s\n' "$lines" "$q" "$s" "$ratio" "$rss" "$same"
done
