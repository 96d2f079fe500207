#!/usr/bin/env python3
"""Runs qarvel.exe against a VELDRA.DLL written from the operations'
contract alone (outside_veldra.cc): a plain tab-separated file sorts as it
always has, and a CSV with quoted cells sorts too, each key's field handed
to the operations as a line of its own. The outside library ends the
process with status 77 if any call comes from a second thread.

    check_outside_veldra.py --exe qarvel.exe --dll outside/VELDRA.DLL [--prefix wine]
"""

import argparse
import os
import random
import shlex
import shutil
import sys
import tempfile
import unittest

import under_emulator

ARGS = None


def rows_of(count):
    rng = random.Random(34)
    names = ["amy", "bob", "carl", "dora", "eve", "", "zed"]
    return [(rng.choice(names), rng.randint(-300, 300), round(rng.uniform(-50, 50), 3))
            for _ in range(count)]


class OutsideVeldra(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="qarvel-outside-")
        shutil.copy(ARGS.exe, os.path.join(self.dir, "qarvel.exe"))
        shutil.copy(ARGS.dll, os.path.join(self.dir, "VELDRA.DLL"))

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def sort(self, name, data, *keys):
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(data)
        status, stdout, stderr = under_emulator.run(
            shlex.split(ARGS.prefix) + ["qarvel.exe", name, "out", *keys], cwd=self.dir,
            timeout=300, output=os.path.join(self.dir, "out"), fails_with_1=True)
        self.assertEqual((status, stdout), (0, b""), stderr[-2000:])
        with open(os.path.join(self.dir, "out"), "rb") as f:
            out = f.read()
        os.remove(os.path.join(self.dir, "out"))
        return out

    def test_a_plain_tab_separated_file(self):
        rows = rows_of(6000)
        lines = {i: b"%s\t%d\t%r" % (r[0].encode(), r[1], r[2]) for i, r in enumerate(rows)}
        data = b"name\tage\tscore\r\n" + b"".join(lines[i] + b"\r\n" for i in lines)
        order = sorted(lines, key=lambda i: (rows[i][0], -rows[i][1], rows[i][2]))
        self.assertEqual(self.sort("in.txt", data, "sUname", "lDage", "dUscore"),
                         b"name\tage\tscore\r\n" + b"".join(lines[i] + b"\r\n" for i in order))

    def test_a_csv_with_quoted_cells(self):
        rows = rows_of(6000)
        lines = {i: b'"%s","%d",%r,"note\nline %d"' % (r[0].encode(), r[1], r[2], i)
                 for i, r in enumerate(rows)}
        data = b'"name",age,score,note\r\n' + b"".join(lines[i] + b"\r\n" for i in lines)
        order = sorted(lines, key=lambda i: (-rows[i][1], rows[i][0], rows[i][2]))
        self.assertEqual(self.sort("in.csv", data, "lDage", "sUname", "dUscore"),
                         b'"name",age,score,note\r\n' + b"".join(lines[i] + b"\r\n" for i in order))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--dll", required=True)
    parser.add_argument("--prefix", default="")
    ARGS, rest = parser.parse_known_args()
    ARGS.exe = os.path.abspath(ARGS.exe)
    ARGS.dll = os.path.abspath(ARGS.dll)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
