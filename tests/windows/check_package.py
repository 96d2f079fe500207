#!/usr/bin/env python3
"""Checks the Windows zip: exactly qarvel.exe, VELDRA.DLL and README.txt,
each program with a version resource that names the product's version.

    check_package.py ZIP
"""

import re
import sys
import zipfile


def main():
    path = sys.argv[1]
    version = re.search(r"qarvel-(\d+\.\d+\.\d+)-win32\.zip$", path).group(1)
    with zipfile.ZipFile(path) as z:
        names = sorted(z.namelist())
        problems = []
        if names != ["README.txt", "VELDRA.DLL", "qarvel.exe"]:
            problems.append("holds %s" % names)
        for name in ("qarvel.exe", "VELDRA.DLL"):
            if name not in names:
                continue
            data = z.read(name)
            for text in ("VS_VERSION_INFO", "ProductVersion", version):
                if text.encode("utf-16-le") not in data:
                    problems.append("%s: no %r in its version resource" % (name, text))
    for p in problems:
        print("package: " + p)
    print("package %s: %s" % (path, "ok" if not problems else "FAILED"))
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
