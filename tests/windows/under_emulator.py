#!/usr/bin/env python3
"""Runs a program under wine and tries it again where the emulator, not the
program, ended or hung the run.

Where 32-bit wine runs under qemu-i386, the emulator now and then ends wine
itself before the program has said a word (a fault of its own, or wine's
client losing its server), or leaves it hanging. Only such runs are tried
again: a run that wrote to standard output, or placed its output file, or
failed any other way, stands.

As a program:
    under_emulator.py [--cwd DIR] [--timeout S] [--output PATH] [--wine64] -- command...
runs the command with standard output and error as its own, and exits with
its status.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

ATTEMPTS = 5
# Every try so far, for a report of what the emulator cost.
tries = 0


def wine64_of(prefix):
    """`prefix` (a command that runs programs through wine) with 64-bit
    wine's loader in place of `wine`, where `wine` is the one that also runs
    32-bit programs and a 64-bit one is installed beside it; else `prefix`
    itself. Under qemu-i386 every 32-bit program costs seconds of the
    processor to start; a 64-bit one next to nothing. So wine's server and
    services are started by a 64-bit program (the server serves both), and
    batch files run in 64-bit cmd, as 64-bit Windows runs them."""
    if not prefix or os.path.basename(prefix[0]) != "wine":
        return prefix
    for wine64 in (shutil.which("wine64"), "/usr/lib/wine/wine64"):
        if wine64 and os.access(wine64, os.X_OK):
            return [wine64] + prefix[1:]
    return prefix


def emulator_fault(stdout, stderr):
    return stdout == b"" and (b"qemu: uncaught target signal" in stderr or
                              b"wine client error" in stderr)


def run(command, cwd=None, env=None, timeout=120, output=None, fails_with_1=False,
        preexec_fn=None, restart=None, stdin=None):
    """Runs `command` and returns (status, stdout, stderr), status as the
    low byte of the exit status. A run the emulator ended or hung is tried
    again, up to ATTEMPTS times; a hang after `output` (a path) was placed
    stands and raises subprocess.TimeoutExpired. With `fails_with_1`, the
    program itself never exits 1, so status 1 with nothing said is wine
    failing to start it, which happens under load, and is tried again too.
    `restart`, where given, is called before a try that follows a wine
    client error: a server that lost a client so tends to lose the next
    ones too, and a fresh one serves. `stdin`, where given, is the bytes
    of standard input; else it is empty."""
    for attempt in range(ATTEMPTS):
        last = attempt == ATTEMPTS - 1
        try:
            status, stdout, stderr = run_once(command, cwd, env, timeout, preexec_fn, stdin)
        except subprocess.TimeoutExpired:
            if last or (output is not None and os.path.lexists(output)):
                raise
            continue
        start_failed = fails_with_1 and status == 1 and stdout == b""
        if last or not (emulator_fault(stdout, stderr) or start_failed):
            return status, stdout, stderr
        if restart is not None and b"wine client error" in stderr:
            restart()
    raise AssertionError("unreachable")


def run_once(command, cwd, env, timeout, preexec_fn, stdin=None):
    global tries
    tries += 1
    # Output to files, not pipes: helper processes that wine starts
    # inherit the handles and would hold a pipe open. Standard input is a
    # file too, for the same reason.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, \
            tempfile.TemporaryFile() as into:
        into.write(stdin or b"")
        into.seek(0)
        result = subprocess.run(command, cwd=cwd, env=env, stdin=into,
                                stdout=out, stderr=err, timeout=timeout,
                                preexec_fn=preexec_fn)
        out.seek(0)
        err.seek(0)
        return result.returncode & 0xFF, out.read(), err.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cwd")
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("--output")
    parser.add_argument("--stdin", help="a file whose bytes are standard input")
    parser.add_argument("--wine64", action="store_true",
                        help="through 64-bit wine where the command names wine (wine64_of)")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if args.wine64:
        command = wine64_of(command)
    output = None
    if args.output is not None:
        output = os.path.join(args.cwd or ".", args.output)
    stdin = None
    if args.stdin is not None:
        with open(args.stdin, "rb") as f:
            stdin = f.read()
    status, stdout, stderr = run(command, cwd=args.cwd, timeout=args.timeout, output=output,
                                 stdin=stdin)
    sys.stdout.buffer.write(stdout)
    sys.stderr.buffer.write(stderr)
    sys.exit(status)


if __name__ == "__main__":
    main()
