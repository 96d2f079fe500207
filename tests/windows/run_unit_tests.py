#!/usr/bin/env python3
"""Runs the unit tests of a Windows build under its emulator.

    run_unit_tests.py --tests PATH [--prefix "wine"] [--only PATTERN] [--exclude PATTERN]
                      [--jobs N]

32-bit wine under qemu-i386 now and then ends a process abruptly or leaves
it hanging: GoogleTest on Windows starts a thread that watches the main
thread for its thread-local data, and two threads under the emulator meet
its faults (the crashes seen sit in that code: a plain load reported as an
illegal instruction, wine client errors, hangs). A whole run in one process
rarely gets through, so each suite runs in a process of its own, and a
suite cut short so (no closing line, or longer than a suite ever needs) is
run again, up to six times.
A test that fails is never run again: its failure stands. With --jobs,
that many processes run at once, under one server.

Each start of a process under the emulator costs seconds of the
processor, more than most suites take: with --batch N, N suites share a
process, and where that process is cut short, the suites it did not finish
run again each in a process of its own, as above. The suites --alone names
run each in a process of its own from the start.
"""

import argparse
import concurrent.futures
import fnmatch
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

import under_emulator  # beside this file

ATTEMPTS = 6
SUITE_SECONDS = 45  # the slowest suite needs about 15 s
BATCH_SECONDS = 15  # each further suite in a process: the start is paid once


def run(command, seconds=SUITE_SECONDS):
    # Output to a file, not a pipe: helper processes that wine starts
    # inherit the handles and would hold a pipe open.
    with tempfile.TemporaryFile() as out:
        try:
            status = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=out,
                                    stderr=subprocess.STDOUT, timeout=seconds).returncode
        except subprocess.TimeoutExpired:
            status = "timed out"
        out.seek(0)
        return status, out.read().decode("utf-8", "replace")


def suites(prefix, tests, only, exclude):
    for _ in range(ATTEMPTS):
        status, text = run(prefix + [tests, "--gtest_list_tests",
                                     "--gtest_filter=%s-%s" % (only, exclude)])
        if status == 0:
            return [line[:-1] for line in text.splitlines()
                    if line.endswith(".") and not line.startswith(" ")]
    sys.exit("cannot list the tests:\n" + text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tests", required=True)
    parser.add_argument("--prefix", default="")
    parser.add_argument("--only", default="", help="a GoogleTest positive filter")
    parser.add_argument("--exclude", default="", help="a GoogleTest negative filter")
    parser.add_argument("--jobs", type=int, default=1, help="processes run at once")
    parser.add_argument("--batch", type=int, default=1, help="suites to a process")
    parser.add_argument("--alone", default="",
                        help="suites that run each in a process of its own: "
                             "patterns (* and ?) joined by colons")
    args = parser.parse_args()
    prefix = shlex.split(args.prefix)
    server = None
    if prefix:
        # As in the end-to-end suite: one wine server for the whole run,
        # set up away from any test.
        server = os.path.join(os.path.dirname(shutil.which(prefix[0]) or prefix[0]),
                              "wineserver")
        if os.path.exists(server):
            subprocess.run([server, "-p"], stdin=subprocess.DEVNULL)
        else:
            server = None
        run(under_emulator.wine64_of(prefix) + ["cmd", "/c", "exit"])
    try:
        ok = run_suites(prefix, args)
    finally:
        if server:
            subprocess.run([server, "-k"], stdin=subprocess.DEVNULL)
    sys.exit(0 if ok else 1)


def run_suite(prefix, args, suite):
    """Runs one suite, again where the process was cut short; returns its
    report line, the output to show and the counts of passed and failed."""
    started = time.perf_counter()
    command = prefix + [args.tests, "--gtest_filter=%s.*:-%s" % (suite, args.exclude)]
    notes = []
    for attempt in range(1, ATTEMPTS + 1):
        status, text = run(command)
        closing = re.search(r"^\[==========\] (\d+) tests? from .* ran\.", text, re.M)
        if closing or "[  FAILED  ]" in text:
            break
        notes.append("%s: the process ended early (%s), attempt %d" % (suite, status, attempt))
    ok = re.findall(r"^\[       OK \] ", text, re.M)
    bad = re.findall(r"^\[  FAILED  \] \S+\.\S+ \(", text, re.M)
    shown = notes + ([text] if bad or not closing else [])
    # A suite whose every try was cut short counts as one failure.
    return (report(suite, ok, bad, started), shown, len(ok),
            len(bad) + (0 if closing or bad else 1))


def report(names, ok, bad, started):
    """The line that reports a process's suites."""
    return "%-28s %d passed, %d failed, %.0f s" % (names, len(ok), len(bad),
                                                   time.perf_counter() - started)


def run_batch(prefix, args, batch):
    """Runs suites in one process; those it did not finish, each alone.
    Returns a list of what run_suite returns."""
    if len(batch) == 1:
        return [run_suite(prefix, args, batch[0])]
    started = time.perf_counter()
    command = prefix + [args.tests, "--gtest_filter=%s:-%s" % (
        ":".join(suite + ".*" for suite in batch), args.exclude)]
    status, text = run(command, SUITE_SECONDS + BATCH_SECONDS * (len(batch) - 1))
    ended = set(re.findall(r"^\[----------\] \d+ tests? from (\S+) \(", text, re.M))
    done = [suite for suite in batch if suite in ended]
    # Each test's suite, by the lines that end the test.
    ok = re.findall(r"^\[       OK \] (\S+)\.\S+ \(", text, re.M)
    bad = re.findall(r"^\[  FAILED  \] (\S+)\.\S+ \(", text, re.M)
    ok = [suite for suite in ok if suite in ended]
    # The tests that ran stand; a failure shows the whole output.
    shown = [text] if bad else []
    if len(done) < len(batch):
        shown.append("%s: the process ended early (%s); the suites it did not finish "
                     "run each alone" % (", ".join(batch), status))
    results = [(report(", ".join(done) or "(no suite finished)", ok, bad, started), shown,
                len(ok), len(bad))]
    for suite in batch:
        if suite not in ended and suite not in bad:
            results.append(run_suite(prefix, args, suite))
    return results


def run_suites(prefix, args):
    passed = failed = 0
    names = suites(prefix, args.tests, args.only + ":" if args.only else "", args.exclude)
    size = max(1, args.batch)
    patterns = [p for p in args.alone.split(":") if p]
    alone = [n for n in names if any(fnmatch.fnmatchcase(n, p) for p in patterns)]
    shared = [n for n in names if n not in alone]
    batches = [[n] for n in alone] + [shared[i:i + size] for i in range(0, len(shared), size)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for results in pool.map(lambda b: run_batch(prefix, args, b), batches):
            for line, shown, ok, bad in results:
                for text in shown:
                    print(text, flush=True)
                print(line, flush=True)
                passed += ok
                failed += bad
    print("%d passed, %d failed" % (passed, failed), flush=True)
    return failed == 0


if __name__ == "__main__":
    main()
