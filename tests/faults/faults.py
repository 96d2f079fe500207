#!/usr/bin/env python3
"""Runs qarvel where the world goes wrong under it, and checks that every
run ends by its own status, never by a signal: 0 with the whole output, or
a negative status with its message, no output file and
nothing on standard error.

    faults.py --qarvel PATH [--jobs N] [inject] [memory] [truncate]

inject    makes each system call the tool makes after it opens the input
          fail in turn, one per run (strace's fault injection);
inject-runs  the same where the tool sorts in runs on disk;
memory    runs it under address-space limits from far too small to enough
          (-13 where the input and its records do not fit);
tight     runs it under address-space limits in 256 KiB steps from where it
          gets as far as its input up to 16 MiB, at budgets of 256K and 4M,
          on plain, UTF-16 and long-line inputs, on one thread and two
          (--step sets the steps in KiB, --top the end in MiB: --step 16
          for the finest sweep);
truncate  cuts a large input short at random moments while the tool runs;
kill      ends runs on a large input from outside (SIGTERM, SIGINT,
          SIGKILL) at random moments of the load and the copy pass.
"""

import argparse
import concurrent.futures
import os
import random
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
from e2e_test import message_problem  # noqa: E402

QARVEL = None


def status_of(returncode):
    """The tool's own status from a POSIX exit code (low 8 bits)."""
    return returncode - 256 if returncode > 127 else returncode


class Checker:
    def __init__(self):
        self.outcomes = {}
        self.failures = []

    def check(self, label, result, output, expected, allowed, paths):
        """`result` is a finished process or None when it could not start."""
        if result is None:
            outcome = "cannot start"
        elif result.returncode < 0:
            outcome = "signal %d" % -result.returncode
            self.failures.append("%s: ended by signal %d" % (label, -result.returncode))
        else:
            status = status_of(result.returncode)
            outcome = "status %d" % status
            problems = []
            if result.stderr:
                problems.append("wrote to stderr: %r" % result.stderr[:200])
            if status == 0:
                if result.stdout:
                    problems.append("printed on success: %r" % result.stdout[:200])
                if not os.path.exists(output):
                    problems.append("no output")
                else:
                    with open(output, "rb") as f:
                        got = f.read()
                    if not any(got == e for e in expected):
                        problems.append("output is not a whole sorted file (%d bytes)" % len(got))
            else:
                if status not in allowed:
                    problems.append("unexpected status %d" % status)
                elif message_problem(result.stdout, status, paths.get(status, "")):
                    problems.append("wrong message: %r" % result.stdout[:200])
                if os.path.exists(output):
                    problems.append("left an output file")
            for p in problems:
                self.failures.append("%s: %s" % (label, p))
        self.outcomes[outcome] = self.outcomes.get(outcome, 0) + 1

    def report(self, name):
        runs = sum(self.outcomes.values())
        summary = ", ".join("%s %d" % (k, v) for k, v in sorted(self.outcomes.items()))
        print("%s: %d runs (%s)" % (name, runs, summary))
        for f in self.failures[:20]:
            print("  FAIL " + f)
        return not self.failures


def run(args, cwd, preexec_fn=None, prefix=(), env=None):
    try:
        return subprocess.run(list(prefix) + [QARVEL] + list(args), cwd=cwd,
                              stdin=subprocess.DEVNULL, capture_output=True,
                              preexec_fn=preexec_fn, timeout=120, env=env)
    except OSError:
        return None


def sorted_bytes(scratch, data, keys):
    """What the tool writes for `data` when nothing goes wrong."""
    path = os.path.join(scratch, "expected-in.txt")
    out = os.path.join(scratch, "expected-out.txt")
    with open(path, "wb") as f:
        f.write(data)
    if os.path.exists(out):
        os.remove(out)
    result = run([path, out] + keys, scratch)
    assert result is not None and result.returncode == 0, result
    with open(out, "rb") as f:
        return f.read()


def make_input(lines):
    rng = random.Random(lines)
    rows = [b"id\tname\tage\tscore"]
    for i in range(lines):
        rows.append(b"%d\t%s\t%d\t%.3f" % (i, rng.choice([b"amy", b"bob", b"cy", b"\x83\x41"]),
                                          rng.randint(-50, 99), rng.uniform(-1e3, 1e3)))
    return b"\r\n".join(rows) + b"\r\n"


KEYS = ["sUname", "lDage", "dUscore"]


def setup(scratch, lines):
    """Writes an input of `lines` lines as in.txt; returns what sorting it
    gives and the output's path."""
    data = make_input(lines)
    with open(os.path.join(scratch, "in.txt"), "wb") as f:
        f.write(data)
    return sorted_bytes(scratch, data, KEYS), os.path.join(scratch, "out.txt")


def inject(scratch, lines=50, budget=None):
    """Each system call after the input is opened fails once, in turn; with
    a budget, in a run that sorts in runs on disk."""
    expected, out = setup(scratch, lines)
    # On one thread: strace counts each thread's calls apart, so that with
    # more, "the nth write" would fail in every thread that makes n. The
    # failures on the other threads are the file seam's unit tests'.
    env = dict(os.environ, QARVEL_THREADS="1")
    if budget:
        env["QARVEL_MEMORY"] = budget
    trace = os.path.join(scratch, "trace.txt")
    subprocess.run(["strace", "-f", "-qq", "-o", trace, QARVEL, "in.txt", "out.txt"] + KEYS,
                   cwd=scratch, check=True, capture_output=True, env=env)
    os.remove(out)
    calls = []
    with open(trace) as f:
        for line in f:
            m = re.match(r"(?:\d+\s+)?([a-z_0-9]+)\(", line)
            if m:
                calls.append((m.group(1), line))
    first = next(i for i, (name, line) in enumerate(calls)
                 if name in ("open", "openat") and '"in.txt"' in line)
    seen = {}
    targets = []
    unnamed = None  # which openat makes the unnamed output file
    for i, (name, line) in enumerate(calls):
        seen[name] = seen.get(name, 0) + 1
        # brk never fails with an error code (it answers with the break as
        # it stands), so an injected one only fools the C library. futex
        # fails only for a bad address or operation, which the C library's
        # locks take as a broken program: it stops it at once.
        if i >= first and name not in ("exit_group", "exit", "brk", "futex"):
            targets.append((name, seen[name]))
        if name == "openat" and "O_TMPFILE" in line:
            unnamed = seen[name]
    checker = Checker()
    # A run file names the runs' folder: the output's, here the current one.
    paths = {-11: "in.txt", -21: "out.txt", -22: "out.txt", -23: "."}
    for name, n in targets:
        if os.path.exists(out):
            os.remove(out)
        prefix = ["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + name,
                  "-e", "inject=%s:error=EIO:when=%d" % (name, n)]
        result = run(["in.txt", "out.txt"] + KEYS, scratch, prefix=prefix, env=env)
        checker.check("%s #%d" % (name, n), result, out, [expected],
                      {-11, -12, -13, -14, -21, -22, -23}, paths)
    # A file system without unnamed files: the output is written under a
    # hidden name beside it, renamed at the end, and nothing else is left.
    if unnamed is not None:
        if os.path.exists(out):
            os.remove(out)
        before = set(os.listdir(scratch))
        prefix = ["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=openat",
                  "-e", "inject=openat:error=EOPNOTSUPP:when=%d" % unnamed]
        result = run(["in.txt", "out.txt"] + KEYS, scratch, prefix=prefix, env=env)
        checker.check("no unnamed files", result, out, [expected], set(), paths)
        left = set(os.listdir(scratch)) - before - {"out.txt"}
        if left:
            checker.failures.append("no unnamed files: left %s" % sorted(left))
    return checker.report("fault injection, one failing call a run" +
                          (", sorting in runs" if budget else ""))


def memory(scratch):
    """Address-space limits from far too small to enough."""
    expected, out = setup(scratch, 200000)
    checker = Checker()

    def limit(mib):
        return lambda: resource.setrlimit(resource.RLIMIT_AS, (mib << 20, mib << 20))

    for mib in list(range(4, 240, 4)) + [256, 320]:
        if os.path.exists(out):
            os.remove(out)
        # Below the room its own image needs, the system cannot start the
        # tool at all (exec fails, or the process is ended before its first
        # instruction): then not even a run without arguments reports -51.
        bare = run([], scratch, preexec_fn=limit(mib))
        if bare is None or bare.returncode != (-51 & 0xFF):
            result = None
        else:
            result = run(["in.txt", "out.txt"] + KEYS, scratch, preexec_fn=limit(mib))
        # Too little room for the input and its records is -13; from 128 MiB
        # on the run must succeed.
        allowed = set() if mib >= 128 else {-13}
        checker.check("ulimit -v %d MiB" % mib, result, out, [expected], allowed, {})
    return checker.report("memory limits")


def tight(scratch, step_kib=256, top_mib=16):
    """Limits just above the room the tool needs to start, where every
    allocation may be the one that fails, the threads' among them."""
    inputs = {
        "plain": b"k\n" + b"".join(b"%d\n" % (i * 7919 % 30011) for i in range(30000)),
        "utf16": ("k\r\n" + "".join("%d\u3042\r\n" % (i * 7919 % 30011)
                                    for i in range(30000))).encode("utf-16"),
        "long": b"k\n" + b"".join(b"%d" % (i * 37 % 101) + b"x" * (300 << 10) + b"\n"
                                 for i in range(12)),
    }
    checker = Checker()

    def starts(kib):
        """Whether the tool gets as far as opening its input under a limit
        of `kib`, with the arguments and settings of the runs below, every
        time: the layout of a process varies by a few pages from run to run
        (ASLR), and below that the system cannot start it at all."""
        limit = kib << 10
        bare = [run(["missing.txt", "out.txt", "sUk"], scratch, env=dict(
            os.environ, QARVEL_MEMORY="256K", QARVEL_THREADS="2"),
            preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
            for _ in range(5)]
        return all(b is not None and b.returncode == (-11 & 0xFF) for b in bare)

    # The first limit, in 16 KiB steps, where it starts: found in steps of
    # 256 KiB, then in 16 KiB steps from the last that failed (the same
    # limit as a scan in 16 KiB steps from 256 KiB finds, as a limit that
    # lets it start lets it start under any larger one, in a tenth of the
    # runs).
    start = None
    coarse = next((kib for kib in range(256, top_mib << 10, 256) if starts(kib)), None)
    if coarse is not None:
        fine = next(kib for kib in range(max(256, coarse - 256 + 16), coarse + 16, 16)
                    if kib == coarse or starts(kib))
        start = fine + 16
    if start is None:
        checker.failures.append("the tool does not start below %d MiB" % top_mib)
        return checker.report("tight memory limits")
    out = os.path.join(scratch, "out.txt")
    for name, data in inputs.items():
        with open(os.path.join(scratch, "in.txt"), "wb") as f:
            f.write(data)
        for budget in ("256K", "4M"):
            for threads in ("1", "2"):
                env = dict(os.environ, QARVEL_MEMORY=budget, QARVEL_THREADS=threads)
                if os.path.exists(out):
                    os.remove(out)
                expected = run(["in.txt", "out.txt", "sUk"], scratch, env=env)
                assert expected is not None and expected.returncode == 0, expected
                with open(out, "rb") as f:
                    whole = f.read()
                for kib in range(start, top_mib << 10, step_kib):
                    limit = kib << 10
                    os.remove(out) if os.path.exists(out) else None
                    result = run(["in.txt", "out.txt", "sUk"], scratch, env=env,
                                 preexec_fn=lambda: resource.setrlimit(
                                     resource.RLIMIT_AS, (limit, limit)))
                    checker.check("%s, QARVEL_MEMORY=%s, QARVEL_THREADS=%s, ulimit -v %d"
                                  % (name, budget, threads, kib),
                                  result, out, [whole], {-13}, {})
                left = [n for n in os.listdir(scratch) if n not in ("in.txt", "out.txt")]
                if left:
                    checker.failures.append("%s: left %s" % (name, left))
    return checker.report("tight memory limits, from %d KiB" % start)


def truncate(scratch, runs=20):
    """The input cut short at a random moment of each run."""
    data = make_input(200000)
    expected_whole = sorted_bytes(scratch, data, KEYS)
    rng = random.Random(7)
    checker = Checker()
    src = os.path.join(scratch, "in.txt")
    out = os.path.join(scratch, "out.txt")
    for r in range(runs):
        cut = rng.randrange(len(data) // 4, len(data))
        expected_cut = sorted_bytes(scratch, data[:cut], KEYS)
        with open(src, "wb") as f:
            f.write(data)
        if os.path.exists(out):
            os.remove(out)
        proc = subprocess.Popen([QARVEL, "in.txt", "out.txt"] + KEYS, cwd=scratch,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        time.sleep(rng.uniform(0, 0.12))
        os.truncate(src, cut)
        stdout, stderr = proc.communicate(timeout=120)
        result = subprocess.CompletedProcess(proc.args, proc.returncode, stdout, stderr)
        checker.check("run %d, cut at %d" % (r, cut), result, out,
                      [expected_whole, expected_cut], {-14}, {})
    return checker.report("input truncated while running")


def kill(scratch, runs_per_signal=12):
    """Runs ended from outside at random moments: the output's path then
    holds nothing or the whole output, and the folder nothing else."""
    rng = random.Random(11)
    # Wide lines, about 100 MB: the copy pass takes a while.
    rows = [b"id\tname\tage\tnote"]
    for i in range(200000):
        rows.append(b"%d\t%s\t%d\t%s" % (i, rng.choice([b"amy", b"bob", b"cy"]),
                                         rng.randint(-50, 99), b"n" * rng.randint(300, 600)))
    data = b"\r\n".join(rows) + b"\r\n"
    expected = sorted_bytes(scratch, data, KEYS[:2])
    work = os.path.join(scratch, "work")
    os.mkdir(work)
    with open(os.path.join(work, "in.txt"), "wb") as f:
        f.write(data)
    out = os.path.join(work, "out.txt")
    # Every other run sorts in runs on disk, which it writes and merges.
    in_runs = dict(os.environ, QARVEL_MEMORY="16M")
    whole = 0
    for env in (None, in_runs):
        if os.path.exists(out):
            os.remove(out)
        start = time.perf_counter()
        subprocess.run([QARVEL, "in.txt", "out.txt"] + KEYS[:2], cwd=work, env=env,
                       stdin=subprocess.DEVNULL, capture_output=True)
        whole = max(whole, time.perf_counter() - start)
    checker = Checker()
    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGKILL):
        for r in range(runs_per_signal):
            if os.path.exists(out):
                os.remove(out)
            proc = subprocess.Popen([QARVEL, "in.txt", "out.txt"] + KEYS[:2], cwd=work,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, env=in_runs if r % 2 else None)
            at = rng.uniform(0, whole * 1.1)
            time.sleep(at)
            proc.send_signal(signum)
            stdout, stderr = proc.communicate(timeout=120)
            label = "%s at %.0f ms%s" % (signal.Signals(signum).name, at * 1000,
                                         ", in runs" if r % 2 else "")
            if proc.returncode == -signum:
                outcome = "ended by %s" % signal.Signals(signum).name
                if os.path.exists(out):
                    with open(out, "rb") as f:
                        if f.read() != expected:
                            checker.failures.append(label + ": a partial output at the path")
            else:
                outcome = "finished first"
                result = subprocess.CompletedProcess(proc.args, proc.returncode, stdout, stderr)
                checker.check(label, result, out, [expected], set(), {})
                checker.outcomes.pop("status 0", None)
            left = sorted(set(os.listdir(work)) - {"in.txt", "out.txt"})
            if left:
                checker.failures.append("%s: left %s behind" % (label, left))
                for name in left:
                    os.remove(os.path.join(work, name))
            checker.outcomes[outcome] = checker.outcomes.get(outcome, 0) + 1
    return checker.report("runs ended from outside")


# Each check's processor time, roughly, in seconds, on the release build.
LENGTH = {"tight": 25, "kill": 25, "memory": 11, "truncate": 4, "inject-runs": 3, "inject": 2}


def run_apart(args, checks):
    """Runs each check in a process of its own, `args.jobs` at a time, the
    first named first; prints each one's report whole, in the order named.
    The checks share nothing but the tool: each has its scratch folder."""
    def one(name):
        command = [sys.executable, os.path.abspath(__file__), "--qarvel", QARVEL,
                   "--step", str(args.step), "--top", str(args.top), name]
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True)
        return done.returncode == 0, done.stdout.decode() + done.stderr.decode()

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        # The longest first, so that the others fill the other places.
        started = {name: pool.submit(one, name)
                   for name in sorted(checks, key=lambda n: -LENGTH.get(n, 0))}
        results = [started[name].result() for name in checks]
    for _, text in results:
        print(text, end="", flush=True)
    return all(ok for ok, _ in results)


def main():
    global QARVEL
    parser = argparse.ArgumentParser()
    parser.add_argument("--qarvel", required=True)
    parser.add_argument("checks", nargs="*",
                        default=["inject", "inject-runs", "memory", "tight", "truncate",
                                 "kill"])
    parser.add_argument("--step", type=int, default=256, help="KiB between limits (tight)")
    parser.add_argument("--top", type=int, default=16, help="the last limit in MiB (tight)")
    parser.add_argument("--jobs", type=int, default=1,
                        help="checks run at once, each in a process of its own")
    args = parser.parse_args()
    QARVEL = os.path.abspath(args.qarvel)
    if args.jobs > 1 and len(args.checks) > 1:
        sys.exit(0 if run_apart(args, args.checks) else 1)
    ok = True
    for name in args.checks:
        scratch = tempfile.mkdtemp(prefix="qarvel-faults-")
        try:
            checks = {"inject": inject, "inject-runs": lambda s: inject(s, 8000, "256K"),
                      "memory": memory, "truncate": truncate, "kill": kill,
                      "tight": lambda s: tight(s, args.step, args.top)}
            ok = checks[name](scratch) and ok
        finally:
            shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
