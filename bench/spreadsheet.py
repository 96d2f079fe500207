#!/usr/bin/env python3
"""Times qarvel on the bench file of 200000 lines as it is, tab-separated,
and on the same rows as a spreadsheet saves them as comma-separated text
(make_input.py's shape csv: quoted names and scores, every tenth record
over two lines), and checks that the latter sorted in runs on disk gives
the same bytes as sorted in memory.

    spreadsheet.py QARVEL WORK RUNS

The files are made in WORK where they are not there yet. The two jobs run
in turn, RUNS rounds after two rounds that warm the caches, the order
turning round from one round to the next, as in compare.py.

Prints a heading and two lines. The first: the median wall times in
milliseconds of the tab-separated and comma-separated jobs and their
ratio; their peak resident memory in MB (the median of three runs) and
its ratio. The second: the comma-separated job's peak memory with a budget of 4 MiB
(QARVEL_MEMORY), which makes it sort in runs, and whether its output is
byte for byte the output sorted in memory.
"""

import os
import sys

from compare import in_turns, made_input, peak_mb

LINES = 200000
KEYS = ["sUname", "lDage", "dUscore"]
BUDGET = "4M"


def main():
    qarvel, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    os.makedirs(work, exist_ok=True)
    tsv = made_input(work, LINES, "short", f"input-short-{LINES}.txt")
    csv = made_input(work, LINES, "csv", f"input-csv-{LINES}.csv")
    outputs = {"tsv": os.path.join(work, "sheet-tsv-out.txt"),
               "csv": os.path.join(work, "sheet-csv-out.csv")}
    commands = {"tsv": [qarvel, tsv, outputs["tsv"]] + KEYS,
                "csv": [qarvel, csv, outputs["csv"]] + KEYS}
    medians, mb = in_turns(commands, outputs, runs, 2)

    # The same job in runs on disk, against the output made in memory.
    with open(outputs["csv"], "rb") as f:
        in_memory = f.read()
    in_runs = os.path.join(work, "sheet-csv-runs.csv")
    small = dict(os.environ, QARVEL_MEMORY=BUDGET)
    runs_mb = peak_mb([qarvel, csv, in_runs] + KEYS, in_runs, small)
    with open(in_runs, "rb") as f:
        same = "identical" if f.read() == in_memory else "DIFFER"
    for path in list(outputs.values()) + [in_runs]:
        os.remove(path)

    t, c = medians["tsv"], medians["csv"]
    print("%-10s %8s %8s %6s %7s %7s %6s" % ("", "TSV ms", "CSV ms", "ratio", "TSV MB",
                                             "CSV MB", "ratio"))
    print("%-10s %8.1f %8.1f %6.3f %7.1f %7.1f %6.3f"
          % ("sheet", t, c, c / t, mb["tsv"], mb["csv"], mb["csv"] / mb["tsv"]))
    print("%-10s CSV with QARVEL_MEMORY=%s: %.1f MB, output %s as sorted in memory"
          % ("sheet-runs", BUDGET, runs_mb, same))


if __name__ == "__main__":
    main()
