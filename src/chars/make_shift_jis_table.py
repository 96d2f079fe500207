#!/usr/bin/env python3
"""Writes the Shift_JIS (code page 932) table as a C++ source file.

Usage: make_shift_jis_table.py OUTPUT.cc

The table is Python's cp932 codec, which is Windows' code page 932: the
JIS X 0208 characters, the half-width katakana, the NEC and IBM extensions
and the user-defined area. It is made on the build machine at build time,
so that no one edits ten thousand numbers by hand.
"""

import sys

LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
TRAILS = list(range(0x40, 0x7F)) + list(range(0x80, 0xFD))


def decoded(code_bytes):
    """The one character that `code_bytes` stands for, or None."""
    try:
        text = code_bytes.decode("cp932")
    except UnicodeDecodeError:
        return None
    return ord(text) if len(text) == 1 else None


def by_code():
    """(code, character) for every code that stands for a character: a
    single byte as itself, a pair as lead * 256 + trail."""
    pairs = []
    for byte in range(0x100):
        character = decoded(bytes([byte]))
        if character is not None:
            pairs.append((byte, character))
    for lead in LEADS:
        for trail in TRAILS:
            character = decoded(bytes([lead, trail]))
            if character is not None:
                pairs.append((lead << 8 | trail, character))
    return pairs


def by_character(codes):
    """(character, code) for every character the code page writes, with
    the code Windows writes it as where several codes stand for it.

    The codec writes the IBM extensions in their NEC-selected rows (ED and
    EE); Windows writes them in IBM's own rows (FA to FC), where the
    character has a code there."""
    ibm = {character: code for code, character in codes if code >= 0xFA00}
    pairs = []
    for character in range(0x110000):
        if 0xD800 <= character <= 0xDFFF:
            continue
        try:
            code_bytes = chr(character).encode("cp932")
        except UnicodeEncodeError:
            continue
        code = code_bytes[0] if len(code_bytes) == 1 else code_bytes[0] << 8 | code_bytes[1]
        if 0xED00 <= code < 0xEF00:
            code = ibm.get(character, code)
        pairs.append((character, code))
    return pairs


def rows(pairs):
    cells = ["{0x%04X, 0x%04X}" % pair for pair in pairs]
    return "\n".join("    " + ", ".join(cells[i:i + 6]) + "," for i in range(0, len(cells), 6))


def main():
    codes = sorted(by_code())
    characters = sorted(by_character(codes))
    source = f"""// Made by make_shift_jis_table.py from Python's cp932 codec. Do not edit.
#include "chars/shift_jis_table.h"

namespace qarvel::chars::table {{

namespace {{

constexpr CodePair kByCode[] = {{
{rows((code, character) for code, character in codes)}
}};

constexpr CodePair kByCharacter[] = {{
{rows((code, character) for character, code in characters)}
}};

}}  // namespace

std::span<const CodePair> byCode() {{ return kByCode; }}
std::span<const CodePair> byCharacter() {{ return kByCharacter; }}

}}  // namespace qarvel::chars::table
"""
    with open(sys.argv[1], "w", encoding="ascii", newline="\n") as out:
        out.write(source)


if __name__ == "__main__":
    main()
