#!/usr/bin/env python3
"""Times qarvel sorting 2,000,000 records by a date key over dates as Excel
writes them (make_input.py's shape dates: 2024/4/1, 2024年4月1日,
令和6年4月1日, some with times) against the same file sorted by an integer
key on its plain number column.

    dates.py QARVEL WORK RUNS

The file is made in WORK where it is not there yet. The two jobs run in
turn, RUNS rounds after one round that warms the caches, the order turning
round from one round to the next, as in compare.py.

Prints a heading and one line: the median wall times in milliseconds of
the integer and date jobs and their ratio, and their peak resident memory
in MB.
"""

import os
import sys

from compare import in_turns, made_input

LINES = 2000000
KEYS = {"integer": ["lUage"], "date": ["tUdate"]}


def main():
    qarvel, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    os.makedirs(work, exist_ok=True)
    path = made_input(work, LINES, "dates", f"input-dates-{LINES}.txt")
    outputs = {name: os.path.join(work, f"dates-{name}-out.txt") for name in KEYS}
    commands = {name: [qarvel, path, outputs[name]] + KEYS[name] for name in KEYS}
    medians, mb = in_turns(commands, outputs, runs, 1)
    for output in outputs.values():
        if os.path.exists(output):
            os.remove(output)

    i, d = medians["integer"], medians["date"]
    print("%-10s %8s %8s %6s %7s %7s" % ("", "l ms", "t ms", "ratio", "l MB", "t MB"))
    print("%-10s %8.1f %8.1f %6.3f %7.1f %7.1f"
          % ("dates-2M", i, d, d / i, mb["integer"], mb["date"]))


if __name__ == "__main__":
    main()
