#!/usr/bin/env python3
"""Sorts a spreadsheet's "Unicode Text" (UTF-16LE with its mark) of cells
over two lines, and the same rows in UTF-8, past the memory budget, and
prints how much of each input was read and how long each took.

    utf16_reading.py QARVEL WORK RUNS

The files (about 40 MB of UTF-16, and its UTF-8 form) are made in WORK
where they are not there yet. Each is sorted with QARVEL_MEMORY=256K, so
in runs on disk, whose reader looks a line ahead at every cell that spans
lines and comes back.

Prints two lines. The first: the bytes read from each input, counted by
strace over read and pread64 on the input's descriptor alone (the run
files' reads are not counted), against the input's size; the target is at
most 2. The second: the median wall times in milliseconds of the two jobs,
RUNS rounds after two that warm the caches, the order turning round from
one round to the next, and their ratio, UTF-16 over UTF-8; the target is at
most 1.5. On a machine busy with other work, the ratio of the interleaved
runs says more than either time.
"""

import os
import re
import statistics
import subprocess
import sys
import tempfile

from compare import timed

SIZE = 40 << 20  # bytes of the UTF-16 file
KEYS = ["lUn", "sUcell"]
BUDGET = "256K"


def rows():
    """The title and the rows, as text with LF inside the cells."""
    yield "cell\tn\tnote\r\n"
    i = 0
    while True:
        n = (i * 7919) % 100003
        yield f'"東京都港区芝公園 {i % 997}-{n}\n{n} Tokyo"\t{n}\tnote {i}\r\n'
        i += 1


def made(work):
    """The UTF-16 file and its UTF-8 form in work, made where missing."""
    utf16 = os.path.join(work, "cells-utf16.txt")
    utf8 = os.path.join(work, "cells-utf8.txt")
    if not (os.path.exists(utf16) and os.path.exists(utf8)):
        with open(utf16, "wb") as wide, open(utf8, "wb") as narrow:
            wide.write(b"\xff\xfe")
            written = 2
            for row in rows():
                units = row.encode("utf-16-le")
                if written + len(units) > SIZE:
                    break
                wide.write(units)
                narrow.write(row.encode("utf-8"))
                written += len(units)
    return {"utf16": utf16, "utf8": utf8}


def bytes_read(command, output, path, env):
    """The bytes the command reads from the file at path, by strace."""
    if os.path.exists(output):
        os.remove(output)
    with tempfile.NamedTemporaryFile(mode="r", suffix=".strace") as trace:
        subprocess.run(["strace", "-f", "-y", "-e", "trace=read,pread64", "-o", trace.name]
                       + command, check=True, stdout=subprocess.DEVNULL, env=env)
        call = re.compile(r"\b(?:pread64|read)\((\d+)<([^>]*)>.*\)\s+=\s+(\d+)")
        real = os.path.realpath(path)
        total = 0
        for line in trace:
            found = call.search(line)
            if found and found.group(2) == real:
                total += int(found.group(3))
    return total


def main():
    qarvel, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    os.makedirs(work, exist_ok=True)
    inputs = made(work)
    env = dict(os.environ, QARVEL_MEMORY=BUDGET)
    outputs = {name: os.path.join(work, f"cells-{name}-out.txt") for name in inputs}
    commands = {name: [qarvel, inputs[name], outputs[name]] + KEYS for name in inputs}
    read = {name: bytes_read(commands[name], outputs[name], inputs[name], env)
            for name in inputs}
    times = {name: [] for name in inputs}
    names = list(inputs)
    for round_ in range(runs + 2):
        turn = round_ % len(names)
        for name in names[turn:] + names[:turn]:
            t = timed(commands[name], outputs[name], env)
            if round_ >= 2:
                times[name].append(t)
    print(f"UTF-16 cells over two lines, {os.path.getsize(inputs['utf16'])} bytes "
          f"(UTF-8 form {os.path.getsize(inputs['utf8'])}), QARVEL_MEMORY={BUDGET}, "
          f"{runs} rounds")
    print("bytes read / input size: " + ", ".join(
        f"{name} {read[name]} / {os.path.getsize(inputs[name])} = "
        f"{read[name] / os.path.getsize(inputs[name]):.2f}" for name in names))
    median = {name: statistics.median(times[name]) for name in names}
    print(f"median ms: utf16 {median['utf16']:.0f}, utf8 {median['utf8']:.0f}, "
          f"ratio {median['utf16'] / median['utf8']:.2f}")


if __name__ == "__main__":
    main()
