#!/usr/bin/env python3
"""Runs the shell commands that the README and the documents beside it
(README.md, doc/*.md) show in the named sections, as written, from the top
of the tree, and fails on the first one that fails.

A section is the text from its heading to the next heading of any level,
so `Building` is the part before the next heading; its title must head
exactly one section of those files. A command is a line of a ```sh block
(a line ending in a backslash goes on with the next one).

  run_commands.py --section Building --section Packages
  run_commands.py --section "Quick start" --skip scripts/test
"""
import argparse
import pathlib
import re
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]


def documents():
    """The files whose sections can be named: the README and doc/*.md."""
    return [ROOT / "README.md"] + sorted((ROOT / "doc").glob("*.md"))


def section_commands(title):
    """The commands of the sh blocks in the section headed `title`."""
    heading = re.compile(r"^#{1,6} ")
    found = []
    for path in documents():
        lines = path.read_text(encoding="utf-8").splitlines()
        found += [(path, lines, i) for i, line in enumerate(lines)
                  if heading.match(line) and line.split(" ", 1)[1].strip() == title]
    if len(found) != 1:
        raise SystemExit(f"README.md, doc/*.md: {len(found)} sections headed {title!r}")
    path, lines, start = found[0]
    commands, in_block, pending = [], False, ""
    for line in lines[start + 1:]:
        if not in_block and heading.match(line):
            break
        if line.startswith("```"):
            in_block = not in_block and line.strip() == "```sh"
            continue
        if not in_block:
            continue
        if line.endswith("\\"):
            pending += line[:-1] + " "
            continue
        command = (pending + line).strip()
        pending = ""
        if command and not command.startswith("#"):
            commands.append(command)
    if not commands:
        raise SystemExit(f"{path.relative_to(ROOT)}: no sh commands in {title!r}")
    return commands


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--section", action="append", required=True,
                        help="a heading's text, e.g. Building")
    parser.add_argument("--skip", action="append", default=[],
                        help="a command left out, written as in its document")
    parser.add_argument("--remove", action="append", default=[],
                        help="a file (from the top of the tree) that the "
                             "commands make and that is removed before and after")
    args = parser.parse_args()
    commands = [c for title in args.section for c in section_commands(title)]
    unknown = [s for s in args.skip if s not in commands]
    if unknown:
        raise SystemExit(f"those sections show no command {unknown[0]!r}")
    leftovers = [ROOT / name for name in args.remove]
    for path in leftovers:
        path.unlink(missing_ok=True)
    try:
        for command in commands:
            if command in args.skip:
                continue
            print(f"$ {command}", flush=True)
            start = time.monotonic()
            done = subprocess.run(["bash", "-euo", "pipefail", "-c", command], cwd=ROOT)
            if done.returncode != 0:
                print(f"documented command failed with status {done.returncode}: {command}")
                return 1
            print(f"  ok ({time.monotonic() - start:.1f} s)", flush=True)
    finally:
        for path in leftovers:
            path.unlink(missing_ok=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
