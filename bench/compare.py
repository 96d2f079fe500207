#!/usr/bin/env python3
"""Times qarvel, GNU sort doing the same job, and the floor program on the
same file.

    compare.py QARVEL FLOOR INPUT RUNS

The three run in turn, RUNS rounds after two rounds that warm the caches,
so that a slow spell of the machine falls on all of them alike; the order
turns round from one round to the next, so that each follows each of the
others equally often (a run that follows GNU sort finds memory in the
state that sort left it in). Prints one
line: the median wall times in milliseconds of qarvel, GNU sort and the
floor; qarvel's 90th percentile; qarvel's median and 90th percentile as a
share of sort's median; qarvel's median over the floor's; qarvel's peak
resident memory (KiB); and whether qarvel and sort wrote the same bytes.
"""

import os
import statistics
import subprocess
import sys
import time

KEYS = ["sUname", "lDage", "dUscore"]
SORT = ("{ head -n1 \"$1\"; tail -n +2 \"$1\" | LC_ALL=C sort -s -t \"$(printf '\\t')\" "
        "-k2,2 -k3,3nr -k4,4g; } > \"$2\"")


def timed(command, output):
    if os.path.exists(output):
        os.remove(output)
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return (time.perf_counter() - start) * 1000


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def main():
    qarvel, floor, source, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    ours, theirs, bare = "qarvel-out.txt", "sort-out.txt", "floor-out.txt"
    tools = {
        "qarvel": lambda: timed([qarvel, source, ours] + KEYS, ours),
        "sort": lambda: timed(["bash", "-c", SORT, "sort-job", source, theirs], theirs),
        "floor": lambda: timed([floor, source, bare], bare),
    }
    times = {name: [] for name in tools}
    names = list(tools)
    for round_ in range(runs + 2):
        turn = round_ % len(names)
        for name in names[turn:] + names[:turn]:
            t = tools[name]()
            if round_ >= 2:
                times[name].append(t)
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
    q, s, f = (statistics.median(times[n]) for n in ("qarvel", "sort", "floor"))
    q90 = percentile(times["qarvel"], 0.9)
    print("%9.1f %8.1f %8.1f %8.1f %6.2f %6.2f %7.2f %9s KiB  %s"
          % (q, s, f, q90, q / s, q90 / s, q / f, rss, same))


if __name__ == "__main__":
    main()
