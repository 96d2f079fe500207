#!/usr/bin/env python3
"""Checks the Windows zip: in a folder of its own (qarvel-<version>-win32),
exactly the programs, the batch file a file is dropped on, a readme, the
samples and the license; the batch file as cmd reads it (Shift_JIS, CR
LF) and calling qarvel.exe beside it in the drop mode; the readme readable in Notepad (UTF-8 with a byte-order mark,
CR LF), Japanese first, naming the samples and a batch file's test of the
status that catches a negative one; the CSV sample as Excel saves it
(Shift_JIS, records ending CR LF, a line break inside a quoted cell kept
bare); each program stripped of debug
information, with a version resource in English and in Japanese that names
the product's version.

    check_package.py ZIP
"""

import csv
import io
import re
import sys
import zipfile

FILES = ["LICENSE.txt", "README.txt", "VELDRA.DLL", "qarvel-drop.bat", "qarvel.exe",
         "sample-utf16.txt", "sample.csv", "sample.txt"]


class InFolder:
    """The files of a zip's folder, read by their names in it."""

    def __init__(self, zip_file, folder):
        self.zip_file = zip_file
        self.folder = folder

    def read(self, name):
        return self.zip_file.read(self.folder + name)


def main():
    path = sys.argv[1]
    version = re.search(r"qarvel-(\d+\.\d+\.\d+)-win32\.zip$", path).group(1)
    problems = []
    folder = "qarvel-%s-win32/" % version
    with zipfile.ZipFile(path) as whole:
        listed = sorted(whole.namelist())
        if any(not name.startswith(folder) for name in listed):
            problems.append("not all in the folder %s: %s" % (folder, listed))
        names = sorted(name[len(folder):] for name in listed
                       if name.startswith(folder) and name != folder)
        if names != FILES:
            problems.append("holds %s" % names)
        z = InFolder(whole, folder)
        if "qarvel-drop.bat" in names:
            batch = z.read("qarvel-drop.bat")
            if batch.count(b"\n") != batch.count(b"\r\n"):
                problems.append("qarvel-drop.bat: a line does not end CR LF")
            try:
                text = batch.decode("cp932")
            except UnicodeDecodeError:
                text = ""
                problems.append("qarvel-drop.bat: not Shift_JIS")
            if text and not any(ord(c) > 0x7F for c in text):
                problems.append("qarvel-drop.bat: no Japanese in it")
            for needed in ("@echo off", '"%~dp0qarvel.exe" --drop "%~1"', "pause"):
                if needed not in text:
                    problems.append("qarvel-drop.bat: %r missing" % needed)
        for name in ("qarvel.exe", "VELDRA.DLL"):
            if name not in names:
                continue
            data = z.read(name)
            for text in ("VS_VERSION_INFO", "ProductVersion", version, "040904B0", "041104B0",
                         "LegalCopyright"):
                if text.encode("utf-16-le") not in data:
                    problems.append("%s: no %r in its version resource" % (name, text))
            if b".debug_" in data:
                problems.append("%s: carries debug information" % name)
        if "README.txt" in names:
            readme = z.read("README.txt")
            if not readme.startswith(b"\xef\xbb\xbf"):
                problems.append("README.txt: no UTF-8 byte-order mark")
            if readme.count(b"\n") != readme.count(b"\r\n"):
                problems.append("README.txt: a line does not end CR LF")
            text = readme.decode("utf-8-sig")
            japanese, _, english = text.partition("==== English ====")
            if not english or "使い方" not in japanese:
                problems.append("README.txt: not Japanese, then English")
            # A batch file's test that catches a negative status.
            for needed in ("sample.txt", "sample.csv", "-51", "-22", "-52", "-53", "QARVEL_MEMORY",
                           "set QARVEL_QUOTING=off", "999", "UTF-16", "tU",
                           "if %ERRORLEVEL% neq 0", "if not errorlevel 0"):
                if needed not in japanese or needed not in english:
                    problems.append("README.txt: %r missing in a language" % needed)
        if "sample.txt" in names:
            sample = z.read("sample.txt").decode("cp932")
            if not sample.startswith("id\tname\tage\tcity"):
                problems.append("sample.txt: not the members sample")
            if "sample-utf16.txt" in names:
                utf16 = z.read("sample-utf16.txt")
                if utf16 != b"\xff\xfe" + sample.encode("utf-16-le"):
                    problems.append("sample-utf16.txt: not the sample in UTF-16LE with its mark")
        if "sample.csv" in names:
            try:
                rows = list(csv.reader(io.StringIO(z.read("sample.csv").decode("cp932"), newline="")))
            except UnicodeDecodeError:
                rows = []
            cells = [cell for row in rows for cell in row]
            if not rows or rows[0][:2] != ["氏名", "金額"] or len({len(row) for row in rows}) != 1:
                problems.append("sample.csv: not the Shift_JIS orders sample")
            # Excel ends each record CR LF and writes a line break in a
            # cell as a bare LF inside its quotes: a CR in a cell means the
            # line ends were changed on the way.
            elif not any("\n" in cell for cell in cells) or any("\r" in cell for cell in cells):
                problems.append("sample.csv: no cell with a bare line break inside its quotes")
        if "LICENSE.txt" in names and b"MIT License" not in z.read("LICENSE.txt"):
            problems.append("LICENSE.txt: not the MIT License")
    for p in problems:
        print("package: " + p)
    print("package %s: %s" % (path, "ok" if not problems else "FAILED"))
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
