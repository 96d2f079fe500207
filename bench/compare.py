#!/usr/bin/env python3
"""Times qarvel against GNU sort doing the same job on the same file.

    compare.py QARVEL INPUT RUNS

Each tool runs its runs one after another, as hyperfine does, after two
runs to warm the caches. Prints one line: the median wall
times in milliseconds, their ratio, qarvel's peak resident memory (KiB) and
whether both outputs hold the same lines.
"""

import os
import statistics
import subprocess
import sys
import time

KEYS = ["sUname", "lDage", "dUscore"]
SORT = ("{ head -n1 \"$1\"; tail -n +2 \"$1\" | LC_ALL=C sort -s -t \"$(printf '\\t')\" "
        "-k2,2 -k3,3nr -k4,4g; } > \"$2\"")


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return (time.perf_counter() - start) * 1000


def main():
    qarvel, source, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    ours, theirs = "qarvel-out.txt", "sort-out.txt"

    def qarvel_run():
        if os.path.exists(ours):
            os.remove(ours)
        return timed([qarvel, source, ours] + KEYS)

    def sort_run():
        return timed(["bash", "-c", SORT, "sort-job", source, theirs])

    q_times = [qarvel_run() for _ in range(runs + 2)][2:]
    s_times = [sort_run() for _ in range(runs + 2)][2:]
    os.remove(ours)
    rss = subprocess.run(["/usr/bin/time", "-f", "%M", qarvel, source, ours] + KEYS,
                         check=True, capture_output=True, text=True).stderr.split()[-1]
    with open(ours, "rb") as a, open(theirs, "rb") as b:
        mine, other = a.read(), b.read()
    if mine == other:
        same = "identical"
    elif sorted(mine.split(b"\n")) == sorted(other.split(b"\n")):
        same = "same lines, other order"
    else:
        same = "DIFFERENT"
    q, s = statistics.median(q_times), statistics.median(s_times)
    print("%12.1f %12.1f %8.2f %9s KiB  %s" % (q, s, q / s, rss, same))


if __name__ == "__main__":
    main()
