#!/usr/bin/env python3
"""Times qarvel, GNU sort doing the same job, and the two floor programs on
the same file, and measures the peak memory of qarvel and of sort.

    compare.py QARVEL FLOOR LEAN_FLOOR INPUT RUNS KEY...

KEY... are qarvel's keys; sort gets the same ones, in C collation and
stable, with the title line kept first. The four run in turn, RUNS rounds
after two rounds that warm the caches, so that a slow spell of the machine
falls on all of them alike; the order turns round from one round to the
next, so that each follows each of the others equally often (a run that
follows GNU sort finds memory in the state that sort left it in).

Peak resident memory is what /usr/bin/time reports for each tool run
directly (a child of this process would report this process's peak too),
the median of three runs. Sort's is taken on a file of the data lines
alone, since the timed job feeds it through a pipe, where it sorts in
smaller pieces and spills them to temporary files.

Prints one line: the median wall times in milliseconds of qarvel and sort;
qarvel's median and 90th percentile over sort's median; the floor's and
lean floor's medians and qarvel's over each; qarvel's and sort's peak
memory in MB and their ratio; and whether qarvel and sort wrote the same
bytes.
"""

import os
import statistics
import subprocess
import sys
import time

# GNU sort at its best: it reads the file itself (so it sizes its buffer
# and uses both cores), after the title line is passed through.
SORT = ("{ IFS= read -r h; printf '%s\\n' \"$h\"; LC_ALL=C sort -s -t \"$(printf '\\t')\" "
        "\"${@:3}\"; } < \"$1\" > \"$2\"")
SORT_TYPE = {"s": "", "l": "n", "d": "g"}


def sort_keys(source, keys):
    """sort's -k options for qarvel's keys, by the fields of the title."""
    with open(source, "rb") as f:
        title = f.readline().rstrip(b"\r\n").decode("cp932").split("\t")
    options = []
    for key in keys:
        column = title.index(key[2:]) + 1
        flags = SORT_TYPE[key[0]] + ("r" if key[1] == "D" else "")
        options.append(f"-k{column},{column}{flags}")
    return options


def timed(command, output, env=None):
    if os.path.exists(output):
        os.remove(output)
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, env=env)
    return (time.perf_counter() - start) * 1000


def peak_mb(command, output, env=None):
    """The median peak resident memory of three runs of command, in MB."""
    peaks = []
    for _ in range(3):
        if os.path.exists(output):
            os.remove(output)
        report = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, check=True,
                                capture_output=True, text=True, env=env).stderr
        peaks.append(int(report.split()[-1]) * 1024 / 1e6)
    return statistics.median(peaks)


def made_input(work, lines, shape, name):
    """The bench file of `lines` lines of `shape` (make_input.py) named
    `name` in work, made if missing."""
    path = os.path.join(work, name)
    if not os.path.exists(path):
        maker = os.path.join(os.path.dirname(os.path.abspath(__file__)), "make_input.py")
        subprocess.run([sys.executable, maker, str(lines), path, shape], check=True)
    return path


def in_turns(commands, outputs, runs, warmups):
    """Runs the named commands in turn, `runs` counted rounds after
    `warmups` that warm the caches, the order turning round from one round
    to the next; each writes its output (removed before each run). Returns
    each name's median wall time in ms and its peak memory in MB."""
    names = list(commands)
    times = {name: [] for name in names}
    for round_ in range(runs + warmups):
        turn = round_ % len(names)
        for name in names[turn:] + names[:turn]:
            t = timed(commands[name], outputs[name])
            if round_ >= warmups:
                times[name].append(t)
    mb = {name: peak_mb(commands[name], outputs[name]) for name in names}
    return {name: statistics.median(times[name]) for name in names}, mb


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def main():
    qarvel, floor, lean, source = sys.argv[1:5]
    runs, keys = int(sys.argv[5]), sys.argv[6:]
    # A memory budget for both (QARVEL_MEMORY, sort -S), from BENCH_MEMORY;
    # BENCH_FLOORS=no leaves the floor programs out (their tables are
    # fixed in size).
    memory = os.environ.get("BENCH_MEMORY")
    floors = os.environ.get("BENCH_FLOORS", "yes") != "no"
    ours, theirs, bare, leaner = "qarvel-out.txt", "sort-out.txt", "floor-out.txt", "lean-out.txt"
    options = sort_keys(source, keys) + (["-S", memory] if memory else [])
    qarvel_env = dict(os.environ, QARVEL_MEMORY=memory) if memory else None
    tools = {
        "qarvel": lambda: timed([qarvel, source, ours] + keys, ours, qarvel_env),
        "sort": lambda: timed(["bash", "-c", SORT, "sort-job", source, theirs] + options, theirs),
    }
    if floors:
        tools["floor"] = lambda: timed([floor, source, bare], bare)
        tools["lean"] = lambda: timed([lean, source, leaner], leaner)
    times = {name: [] for name in tools}
    names = list(tools)
    for round_ in range(runs + 2):
        turn = round_ % len(names)
        for name in names[turn:] + names[:turn]:
            t = tools[name]()
            if round_ >= 2:
                times[name].append(t)

    data = "data-lines.txt"
    with open(source, "rb") as f, open(data, "wb") as d:
        f.readline()
        d.write(f.read())
    ours_mb = peak_mb([qarvel, source, ours] + keys, ours, qarvel_env)
    sort_env = dict(os.environ, LC_ALL="C")
    theirs_mb = peak_mb(["sort", "-s", "-t", "\t"] + options + [data, "-o", "sort-direct.txt"],
                        "sort-direct.txt", sort_env)
    os.remove(data)
    os.remove("sort-direct.txt")

    with open(ours, "rb") as a, open(theirs, "rb") as b:
        mine, other = a.read(), b.read()
    if mine == other:
        same = "identical"
    elif sorted(mine.split(b"\n")) == sorted(other.split(b"\n")):
        same = "same lines, other order"
    else:
        same = "DIFFERENT"
    q, s = (statistics.median(times[n]) for n in ("qarvel", "sort"))
    f, l = (statistics.median(times[n]) if floors else float("nan") for n in ("floor", "lean"))
    q90 = percentile(times["qarvel"], 0.9)
    print("%9.1f %8.1f %6.3f %6.3f %8.1f %6.2f %7.1f %6.2f %7.1f %7.1f %5.2f  %s"
          % (q, s, q / s, q90 / s, f, q / f, l, q / l, ours_mb, theirs_mb,
             ours_mb / theirs_mb, same))


if __name__ == "__main__":
    main()
