#!/usr/bin/env python3
"""Writes the Japanese order's weights as a C++ source file.

Usage: make_collation_table.py OUTPUT.cc

Each character of the Basic Multilingual Plane that the order knows gets
one 32-bit entry (collation_table.h tells its fields): its primary weight,
the secondary, tertiary and variant weights that break ties, what kind of
character it is, and whether another character (or another Shift_JIS code
for it) shares all its weights. The weights come from the two sources the
build machine has: Unicode's own data (Python's unicodedata: categories,
decompositions, the width and compatibility forms) and code page 932
(Python's cp932 codec, through make_shift_jis_table.py), whose JIS X 0208
codes give the order of the kanji and of the symbols.

The classes come in this order: blanks, symbols, digits, Latin, Greek,
Cyrillic, kana, the kanji of JIS X 0208. Kanji outside JIS X 0208 and
everything else the order places by code point; the table tells which
kanji those are.
"""

import os
import re
import sys
import unicodedata

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "chars"))
import make_shift_jis_table  # noqa: E402



def header_facts():
    """The kinds and the weights that collation_table.h states, so that
    the numbers have one source."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "collation_table.h")
    with open(path, encoding="utf-8") as header:
        text = header.read()
    body = re.search(r"enum Kind : uint8_t \{(.*?)\};", text, re.S).group(1)
    kinds = re.findall(r"^\s*([A-Z_]+),", body, re.M)
    constants = {name: int(value) for name, value in
                 re.findall(r"constexpr uint8_t (k\w+) = (\d+);", text)}
    return {name: index for index, name in enumerate(kinds)}, constants


KINDS, WEIGHTS = header_facts()
OTHER, PLAIN, HIRAGANA, KATAKANA, PROLONGED, ITERATION_HIRAGANA, ITERATION_KATAKANA, MARK, \
    IGNORABLE, KANJI_OUTSIDE = (KINDS[name] for name in (
        "OTHER", "PLAIN", "HIRAGANA", "KATAKANA", "PROLONGED", "ITERATION_HIRAGANA",
        "ITERATION_KATAKANA", "MARK", "IGNORABLE", "KANJI_OUTSIDE"))

# Secondary weights: none, the voiced and semi-voiced marks, then the
# accents in the order the Unicode collation gives them.
COMMON_SECONDARY = WEIGHTS["kCommonSecondary"]
KANA_MARKS = {0x3099: WEIGHTS["kVoicedSecondary"], 0x309A: WEIGHTS["kSemiVoicedSecondary"]}
ACCENTS = [0x0301, 0x0300, 0x0306, 0x0302, 0x030C, 0x030A, 0x0308, 0x0303, 0x0307, 0x0327,
           0x0328, 0x0304]
SECONDARY_OF_MARK = dict(KANA_MARKS)
SECONDARY_OF_MARK.update({mark: WEIGHTS["kFirstAccentSecondary"] + i
                          for i, mark in enumerate(ACCENTS)})

T_SMALL, T_COMMON, T_UPPER, T_FINAL = (WEIGHTS[name] for name in (
    "kSmallTertiary", "kCommonTertiary", "kUpperTertiary", "kFinalSigmaTertiary"))

GOJUON_ROWS = ["あいうえお", "かきくけこ", "さしすせそ", "たちつてと", "なにぬねの",
               "はひふへほ", "まみむめも", "や・ゆ・よ", "らりるれろ", "わゐ・ゑを", "ん"]
SMALL_KANA = dict(zip("ぁぃぅぇぉっゃゅょゎゕゖ", "あいうえおつやゆよわかけ"))

MAX_VARIANT = 7


def cp932_codes():
    """{character: the code Windows writes it as} and the characters that
    more than one code stands for."""
    codes = make_shift_jis_table.by_code()
    count = {}
    for _, character in codes:
        count[character] = count.get(character, 0) + 1
    written = dict(make_shift_jis_table.by_character(sorted(codes)))
    return written, {character for character, n in count.items() if n > 1}


def nfkc_one(c):
    """The one character `c` stands for by compatibility, or `c`."""
    folded = unicodedata.normalize("NFKC", chr(c))
    return ord(folded) if len(folded) == 1 else c


def base_and_mark(c):
    """`c` as a base character and the secondary weight of its one mark
    (COMMON_SECONDARY with none); None where it decomposes otherwise."""
    parts = [ord(x) for x in unicodedata.normalize("NFD", chr(c))]
    if len(parts) == 1:
        return parts[0], COMMON_SECONDARY
    if len(parts) == 2 and parts[1] in SECONDARY_OF_MARK:
        return parts[0], SECONDARY_OF_MARK[parts[1]]
    return None


def is_han(c):
    """Whether `c` is a kanji: a unified or compatibility ideograph."""
    return unicodedata.name(chr(c), "").startswith(("CJK UNIFIED IDEOGRAPH-",
                                                    "CJK COMPATIBILITY IDEOGRAPH-"))


def classify(c, written):
    """(class, order within the class, secondary, tertiary, kind) of `c`,
    or None for a character the table leaves to the order's rule."""
    name_category = unicodedata.category(chr(c))
    if c in (0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20):
        return ("blank", c, COMMON_SECONDARY, T_COMMON, PLAIN)
    if name_category in ("Cc", "Cf"):
        return ("ignorable", 0, 0, 0, IGNORABLE)
    if name_category == "Zs" and nfkc_one(c) == 0x20:
        return ("blank", 0x20, COMMON_SECONDARY, T_COMMON, PLAIN)
    if c in KANA_MARKS or c in (0xFF9E, 0xFF9F):
        combining = c if c in KANA_MARKS else c - 0xFF9E + 0x3099
        # Alone, a mark orders as the spacing mark ゛ or ゜.
        spacing = combining + 2
        mark = KANA_MARKS[combining]
        return ("symbol", ("jis", written[spacing]), mark, T_COMMON + (c >= 0xFF00), MARK)
    if c in SECONDARY_OF_MARK:
        return ("other-mark", 0, SECONDARY_OF_MARK[c], T_COMMON, MARK)
    folded = nfkc_one(c)
    split = base_and_mark(folded)
    if split is not None:
        base, secondary = split
        # A compatibility form other than the full- and half-width ones
        # (① ⅰ ¹) orders after its plain and wide forms.
        compatibility = int(folded != c and unicodedata.decomposition(chr(c)).startswith("<")
                            and not unicodedata.decomposition(chr(c)).startswith(("<wide>", "<narrow>")))
        if 0x30 <= base <= 0x39:
            return ("digit", base, secondary, T_COMMON + compatibility, PLAIN)
        lower = ord(chr(base).lower()) if len(chr(base).lower()) == 1 else base
        tertiary = (T_UPPER if lower != base else T_COMMON) + compatibility
        if 0x41 <= base <= 0x5A or 0x61 <= base <= 0x7A:
            return ("latin", lower, secondary, tertiary, PLAIN)
        if 0x0391 <= base <= 0x03A9 or 0x03B1 <= base <= 0x03C9:
            if base == 0x03C2:  # the final sigma: σ, after its capital
                return ("greek", 0x03C3, secondary, T_FINAL + compatibility, PLAIN)
            return ("greek", lower, secondary, tertiary, PLAIN)
        if 0x0400 <= folded <= 0x045F:
            # й is a letter of its own, not и with a breve.
            if folded in (0x0419, 0x0439):
                base, secondary, lower = folded, COMMON_SECONDARY, 0x0439
                tertiary = (T_UPPER if folded == 0x0419 else T_COMMON) + compatibility
            if 0x0400 <= lower <= 0x045F:
                return ("cyrillic", lower, secondary, tertiary, PLAIN)
    kana = kana_of(c)
    if kana is not None:
        return kana
    if written.get(c, 0) >= 0x889F and written[c] <= 0xEAA4 and is_han(c):
        return ("kanji", written[c], COMMON_SECONDARY, T_COMMON, PLAIN)
    if is_han(c):
        decomposed = unicodedata.normalize("NFD", chr(c))
        if decomposed != chr(c) and written.get(ord(decomposed), 0) in range(0x889F, 0xEAA5):
            return ("kanji", written[ord(decomposed)], COMMON_SECONDARY, T_COMMON, PLAIN)
        return ("kanji-outside", 0, COMMON_SECONDARY, T_COMMON, KANJI_OUTSIDE)
    symbol = symbol_of(c, folded, written)
    if symbol is not None:
        return symbol
    return None


def kana_of(c):
    """The kana classification of `c`, or None."""
    if not (0x3041 <= c <= 0x3096 or 0x30A1 <= c <= 0x30FA or 0xFF66 <= c <= 0xFF9D):
        return None
    folded = nfkc_one(c)
    split = base_and_mark(folded)
    if split is None:
        return None
    base, secondary = split
    if 0x30A1 <= base <= 0x30F6:
        base -= 0x60
    elif 0x30F7 <= base <= 0x30FA:  # ヷヸヹヺ: ワヰヱヲ voiced
        base = ord("わゐゑを"[base - 0x30F7])
    tertiary = T_COMMON
    if chr(base) in SMALL_KANA:
        base, tertiary = ord(SMALL_KANA[chr(base)]), T_SMALL
    order = gojuon_index(base)
    if order is None:
        return None
    kind = HIRAGANA if 0x3041 <= c <= 0x309F else KATAKANA
    return ("kana", order, secondary, tertiary, kind)


def gojuon_index(base):
    letters = [letter for row in GOJUON_ROWS for letter in row if letter != "・"]
    return letters.index(chr(base)) if chr(base) in letters else None


def vowel_of(base_letter):
    for row in GOJUON_ROWS:
        if base_letter in row:
            column = row.index(base_letter)
            return None if row == "ん" else "あいうえお"[column]
    return None


def symbol_of(c, folded, written):
    """Symbols: punctuation, signs and the other characters of the symbol
    rows of JIS X 0208 and code page 932, in the order of their codes (an
    ASCII sign as its full-width form), then the rest by code point."""
    category = unicodedata.category(chr(c))
    code = None
    for candidate in (folded, c):
        if written.get(candidate, 0) > 0xFF:
            code = written[candidate]
            break
        if 0x21 <= candidate <= 0x7E and written.get(candidate + 0xFEE0, 0) > 0xFF:
            code = written[candidate + 0xFEE0]
            break
    secondary = COMMON_SECONDARY
    split = base_and_mark(c)
    if split is not None and split[1] != COMMON_SECONDARY and written.get(split[0], 0) > 0xFF:
        code, secondary = written[split[0]], split[1]  # ゞ: ゝ with the voiced mark
    kind = PLAIN
    if c in (0x30FC, 0xFF70):
        kind = PROLONGED
    elif c in (0x309D, 0x309E):
        kind = ITERATION_HIRAGANA
    elif c in (0x30FD, 0x30FE):
        kind = ITERATION_KATAKANA
    if code is not None:
        return ("symbol", ("jis", code), secondary, T_COMMON, kind)
    if category[0] in "PS" or category in ("No", "Nl", "Lm"):
        return ("symbol", ("unicode", folded), secondary, T_COMMON, kind)
    return None


def main():
    written, several_codes = cp932_codes()
    entries = {}
    for c in range(0x10000):
        if 0xD800 <= c <= 0xDFFF:
            continue
        found = classify(c, written)
        if found is not None:
            entries[c] = found
    # Other characters that code page 932 has: in the table for the note
    # that two codes stand for some of them.
    for c in several_codes:
        if c < 0x10000 and c not in entries:
            entries[c] = ("other", 0, COMMON_SECONDARY, T_COMMON, OTHER)

    # Primary weights, class by class. Frequent classes take one byte; the
    # symbols and the kanji two (a lead byte, then 0x02..0xFF).
    class_order = ["blank", "symbol", "digit", "latin", "greek", "cyrillic", "kana", "kanji"]
    two_byte = {"symbol", "kanji"}
    primary_of = {}  # (class, order) -> primary as a 16-bit number
    lead = 0x02
    kana_primary = {}
    for name in class_order:
        orders = sorted({e[1] for e in entries.values() if e[0] == name},
                        key=lambda o: (o[0] != "jis", o[1]) if isinstance(o, tuple) else o)
        if name in two_byte:
            trail = 0x02
            for order in orders:
                primary_of[(name, order)] = lead << 8 | trail
                trail += 1
                if trail > 0xFF:
                    lead, trail = lead + 1, 0x02
            lead += 1
        else:
            for order in orders:
                primary_of[(name, order)] = lead
                if name == "kana":
                    kana_primary[order] = lead
                lead += 1
    if lead > 0xFB:
        sys.exit("make_collation_table.py: too many lead bytes (%#x)" % lead)

    # The vowel that ー stands for after each kana.
    letters = [letter for row in GOJUON_ROWS for letter in row if letter != "・"]
    vowel = [0] * 256
    for order, primary in kana_primary.items():
        v = vowel_of(letters[order])
        vowel[primary] = kana_primary[letters.index(v)] if v else 0

    # Variants: among the characters of one primary, secondary and tertiary
    # weight, the order of their code points (hiragana, katakana,
    # half-width katakana; ASCII, then the full-width form). Where there are
    # more than the variant's bits can tell, the characters that code page
    # 932 lacks share a variant with their neighbours and are twins.
    weights = {}
    groups = {}
    for c, (name, order, secondary, tertiary, kind) in entries.items():
        if name in ("ignorable", "other", "other-mark", "kanji-outside"):
            primary = 0
        else:
            primary = primary_of[(name, order)]
        weights[c] = [primary, secondary, tertiary, 1, kind, c in several_codes]
        if primary:
            groups.setdefault((primary, secondary, tertiary), []).append(c)
    for members in groups.values():
        members.sort()
        if len(members) <= MAX_VARIANT:
            for rank, c in enumerate(members):
                weights[c][3] = rank + 1
            continue
        variant = 0
        previous_written = True
        for c in members:
            now_written = c in written
            if now_written or previous_written:
                variant += 1
            weights[c][3] = min(variant, MAX_VARIANT)
            previous_written = now_written
    # Characters that share every weight are told apart by their bytes.
    seen = {}
    for c, w in weights.items():
        if w[0]:
            seen.setdefault(tuple(w[:4]), []).append(c)
    for members in seen.values():
        if len(members) > 1:
            for c in members:
                weights[c][5] = True
    for c, w in weights.items():
        if w[4] in (IGNORABLE, MARK):
            w[5] = True

    def packed(c):
        w = weights.get(c)
        if w is None:
            return 0
        primary, secondary, tertiary, variant, kind, twin = w
        return (primary << 16 | secondary << 12 | tertiary << 8 | variant << 5 | kind << 1
                | int(twin))

    blocks = []
    block_of = []
    block_index = {}
    for high in range(256):
        block = tuple(packed(high << 8 | low) for low in range(256))
        if block not in block_index:
            block_index[block] = len(blocks)
            blocks.append(block)
        block_of.append(block_index[block])

    def rows(values, per_row, form):
        cells = [form % v for v in values]
        return "\n".join("    " + ", ".join(cells[i:i + per_row]) + ","
                         for i in range(0, len(cells), per_row))

    block_text = "\n".join("    {\n%s\n    }," % rows(b, 8, "0x%08X") for b in blocks)
    source = f"""// Made by make_collation_table.py from Unicode's data and code page 932. Do not edit.
#include "collation/collation_table.h"

namespace qarvel::collation::table {{

const uint8_t kBlockOf[256] = {{
{rows(block_of, 16, "%d")}
}};

const uint32_t kBlocks[][256] = {{
{block_text}
}};

const uint8_t kVowel[256] = {{
{rows(vowel, 16, "0x%02X")}
}};


}}  // namespace qarvel::collation::table
"""
    with open(sys.argv[1], "w", encoding="ascii", newline="\n") as out:
        out.write(source)


if __name__ == "__main__":
    main()
