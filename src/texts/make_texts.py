"""Makes the header of the tool's texts from their table (texts.txt).

    make_texts.py texts.txt texts.h

Each entry [Name] of the table becomes a constant kName of type texts::Text
(text.h): its Japanese as Shift_JIS bytes (code page 932, as Windows has
it) and as UTF-8, and its English, or null where it has none. Any fault of the table
(an entry without Japanese, a text the code page lacks, English that is
not ASCII, a name twice) stops the build with its line.
"""

import re
import sys

NAME = re.compile(r"\[([A-Z][A-Za-z0-9]*)\]")


def fail(where, why):
    sys.exit(f"{where}: {why}")


def unescape(text, where):
    out = []
    i = 0
    while i < len(text):
        if text[i] != "\\":
            out.append(text[i])
            i += 1
            continue
        code = text[i + 1:i + 2]
        if code not in ("n", "s", "\\"):
            fail(where, f"unknown escape \\{code}")
        out.append({"n": "\n", "s": " ", "\\": "\\"}[code])
        i += 2
    return "".join(out)


def read_table(path):
    """The entries of the table: (name, japanese, english or None)."""
    entries = []
    names = set()
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            where = f"{path}:{number}"
            line = line.rstrip("\n")
            if line.endswith((" ", "\t", "\r")):
                fail(where, "blanks at the end of a line (write \\s)")
            if not line or line.startswith("#"):
                continue
            match = NAME.fullmatch(line)
            if match:
                if match[1] in names:
                    fail(where, f"{match[1]} twice")
                names.add(match[1])
                entries.append([match[1], None, None, where])
                continue
            if not entries or not line.startswith(("ja: ", "en: ")):
                fail(where, 'expected "[Name]", "ja: " or "en: "')
            entry = entries[-1]
            slot = 1 if line.startswith("ja: ") else 2
            if entry[slot] is not None:
                fail(where, f"a second {line[:2]} text for {entry[0]}")
            if slot == 2 and entry[1] is None:
                fail(where, "the English before the Japanese")
            entry[slot] = unescape(line[4:], where)
    for name, japanese, english, where in entries:
        if japanese is None:
            fail(where, f"{name} has no Japanese")
        try:
            japanese.encode("cp932")
        except UnicodeEncodeError as error:
            fail(where, f"{name}: {japanese[error.start]!r} has no Shift_JIS form")
        if english is not None and not english.isascii():
            fail(where, f"{name}: its English is not ASCII")
    return [entry[:3] for entry in entries]


def literal(data):
    """`data` as a C++ string literal, every byte but printable ASCII
    escaped."""
    out = ['"']
    hex_before = False
    for byte in data:
        char = chr(byte)
        if 0x20 <= byte < 0x7F and char not in '"\\?':
            if hex_before and char in "0123456789abcdefABCDEF":
                out.append('" "')  # ends the escape before it
            out.append(char)
            hex_before = False
        elif byte == 0x0A:
            out.append("\\n")
            hex_before = False
        else:
            out.append(f"\\x{byte:02X}")
            hex_before = True
    out.append('"')
    return "".join(out)


HEAD = """\
// The tool's texts, made by make_texts.py from texts.txt at build time:
// edit the table, not this file.
#ifndef QARVEL_TEXTS_TEXTS_H_
#define QARVEL_TEXTS_TEXTS_H_

#include "texts/text.h"

namespace qarvel::texts {

"""

TAIL = """
}  // namespace qarvel::texts

#endif  // QARVEL_TEXTS_TEXTS_H_
"""


def main():
    source, target = sys.argv[1:3]
    lines = [HEAD]
    for name, japanese, english in read_table(source):
        english_literal = literal(english.encode("ascii")) if english is not None else "nullptr"
        lines.append(f"inline constexpr Text k{name} = {{\n"
                     f"    {literal(japanese.encode('cp932'))},\n"
                     f"    {literal(japanese.encode('utf-8'))},\n"
                     f"    {english_literal}}};\n")
    lines.append(TAIL)
    with open(target, "w", encoding="utf-8", newline="\n") as out:
        out.write("".join(lines))

if __name__ == "__main__":
    main()
