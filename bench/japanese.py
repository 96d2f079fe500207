#!/usr/bin/env python3
"""Times qarvel sorting 2,000,000 records by a j key (the Japanese order)
over a mixed フリガナ column (make_input.py's shape furigana: katakana,
hiragana and half-width katakana, long vowels, voiced and small kana)
against the same file sorted by an s key on that column (its bytes).

    japanese.py QARVEL WORK RUNS

The file is made in WORK where it is not there yet. The two jobs run in
turn, RUNS rounds after one round that warms the caches, the order turning
round from one round to the next, as in compare.py.

Prints a heading and one line: the median wall times in milliseconds of
the s and j jobs and their ratio (the goal: j within 1.5 times s), and
their peak resident memory in MB; then whether the same sheet in UTF-8 and
in UTF-16 ("Unicode Text"), sorted by the j key, gives the Shift_JIS
sheet's output, byte for byte once converted back.
"""

import os
import sys

from compare import in_turns, made_input, timed

LINES = 2000000
# The column's name in the file's Shift_JIS, as a key argument's bytes.
COLUMN = "フリガナ".encode("cp932")
KEYS = {"s": [b"sU" + COLUMN], "j": [b"jU" + COLUMN]}


def main():
    qarvel, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    os.makedirs(work, exist_ok=True)
    path = made_input(work, LINES, "furigana", f"input-furigana-{LINES}.txt")
    outputs = {name: os.path.join(work, f"japanese-{name}-out.txt") for name in KEYS}
    commands = {name: [qarvel, path, outputs[name]] + KEYS[name] for name in KEYS}
    medians, mb = in_turns(commands, outputs, runs, 1)
    for output in outputs.values():
        if os.path.exists(output):
            os.remove(output)

    same = same_in_every_encoding(qarvel, work, path, outputs["j"])
    s, j = medians["s"], medians["j"]
    print("%-12s %8s %8s %6s %7s %7s" % ("", "s ms", "j ms", "ratio", "s MB", "j MB"))
    print("%-12s %8.1f %8.1f %6.3f %7.1f %7.1f"
          % ("furigana-2M", s, j, j / s, mb["s"], mb["j"]))
    print("the same order in Shift_JIS, UTF-8 and UTF-16:", "yes" if same else "NO")


# The sheet's forms: how each is made from the Shift_JIS text, and how its
# output is read back.
FORMS = {
    "utf-8": (lambda text: text.encode("utf-8"), lambda data: data.decode("utf-8")),
    "utf-16": (lambda text: b"\xff\xfe" + text.encode("utf-16-le"),
               lambda data: data[2:].decode("utf-16-le")),
}


def same_in_every_encoding(qarvel, work, path, output):
    """Sorts the sheet by the j key in Shift_JIS, UTF-8 and UTF-16; whether
    the three outputs are the same text."""
    with open(path, "rb") as f:
        text = f.read().decode("cp932")
    timed([qarvel, path, output, b"jU" + COLUMN], output)
    with open(output, "rb") as f:
        expected = f.read().decode("cp932")
    same = True
    for name, (encode, decode) in FORMS.items():
        form = os.path.join(work, f"input-furigana-{LINES}-{name}.txt")
        if not os.path.exists(form):
            with open(form, "wb") as f:
                f.write(encode(text))
        timed([qarvel, form, output, ("jUフリガナ").encode("utf-8")], output)
        with open(output, "rb") as f:
            same = same and decode(f.read()) == expected
    os.remove(output)
    return same


if __name__ == "__main__":
    main()
