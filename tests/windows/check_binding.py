#!/usr/bin/env python3
"""Checks how qarvel.exe binds VELDRA.DLL, from objdump's view of both:

- VELDRA.DLL exports FieldText, FieldLong, FieldDouble and FieldCount at
  ordinals 2, 8, 12 and 14, and no names;
- qarvel.exe imports FieldText, FieldDouble and FieldCount from
  VELDRA.DLL by ordinal alone, and nothing else from it: an integer key
  takes the integer part of the number FieldDouble reads, so FieldLong is
  there for the DLL's other callers;
- neither needs any DLL beyond the system's and VELDRA.DLL.
"""

import argparse
import re
import subprocess
import sys
import unittest

ARGS = None
ORDINALS = {"FieldText": 2, "FieldLong": 8, "FieldDouble": 12, "FieldCount": 14}
IMPORTED = ("FieldText", "FieldDouble", "FieldCount")
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll",
               "ntdll.dll"}


def objdump(*args):
    return subprocess.run([ARGS.objdump, *args], check=True,
                          capture_output=True, text=True).stdout


def imports(binary):
    """{dll name: [(ordinal or None, name or None)]} from `objdump -p`."""
    table, current = {}, None
    for line in objdump("-p", binary).splitlines():
        m = re.match(r"\s*DLL Name: (\S+)", line)
        if m:
            current = table.setdefault(m.group(1), [])
            continue
        if current is None:
            continue
        m = re.match(r"\s*([0-9a-f]+)\s+([0-9a-f]+)\s+(\S+)", line)
        if m:
            # The thunk: its top bit marks an import by ordinal, which is
            # then its low 16 bits (PE32 thunks are 32 bits, PE32+ 64).
            thunk, bits = int(m.group(1), 16), len(m.group(1)) * 4
            by_ordinal = thunk >> (bits - 1) & 1
            name = None if m.group(3) == "<none>" else m.group(3)
            current.append((thunk & 0xFFFF if by_ordinal else None, name))
        elif not line.strip() or "DLL Name" in line:
            current = None
    return table


class Binding(unittest.TestCase):
    def test_dll_exports_by_ordinal_only(self):
        dump = objdump("-p", ARGS.dll)
        rvas = {int(ordinal): int(rva, 16) for ordinal, rva in re.findall(
            r"\+base\[\s*(\d+)\]\s+([0-9a-f]+) Export RVA", dump)}
        self.assertEqual(set(rvas), set(ORDINALS.values()))
        names = re.search(r"\[Ordinal/Name Pointer\] Table\n((?:\s+\[.*\n)*)", dump)
        self.assertTrue(names is None or not names.group(1).strip(),
                        "the DLL exports names")
        # Each ordinal leads to its own operation.
        base = int(re.search(r"ImageBase\s+([0-9a-f]+)", dump).group(1), 16)
        nm = subprocess.run([ARGS.nm, ARGS.dll], check=True,
                            capture_output=True, text=True).stdout
        symbols = {m.group(2): int(m.group(1), 16) for m in re.finditer(
            r"^([0-9a-f]+) T _?(Field[A-Za-z]+)(@\d+)?$", nm, re.M)}
        if not symbols:
            self.skipTest("VELDRA.DLL carries no symbols")
        for name, ordinal in ORDINALS.items():
            self.assertEqual(rvas[ordinal] + base, symbols[name], name)

    def test_exe_imports_its_three_ordinals(self):
        table = {dll.upper(): entries for dll, entries in imports(ARGS.exe).items()}
        self.assertIn("VELDRA.DLL", table)
        entries = table["VELDRA.DLL"]
        self.assertEqual(sorted(o for o, _ in entries), sorted(ORDINALS[n] for n in IMPORTED))
        self.assertTrue(all(name is None for _, name in entries), entries)

    def test_only_system_dlls_besides(self):
        for binary in (ARGS.exe, ARGS.dll):
            with self.subTest(binary):
                dlls = {dll.lower() for dll in imports(binary)}
                self.assertLessEqual(dlls - {"veldra.dll"}, SYSTEM_DLLS)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--nm", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--dll", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
