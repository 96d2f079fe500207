#!/usr/bin/env python3
"""Holds the manuals together: the Japanese reference (doc/reference.ja.md)
to the English one (doc/reference.md), both to the code's status codes and
settings, and the manuals made from them (the man page and the Windows
zip's readme) to what they must hold.

  python3 tests/docs/reference_test.py
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "doc"))
sys.dont_write_bytecode = True  # nothing made in the tree
import make_manuals  # noqa: E402

ENGLISH = ROOT / "doc" / "reference.md"
JAPANESE = ROOT / "doc" / "reference.ja.md"
# A status as the manuals write it: -51, not a part of -1,234 or 2024-04-01.
STATUS = re.compile(r"(?<![\w.,-])-\d\d(?!\d|[,.]\d)")
SETTING = re.compile(r"\b(?:QARVEL_[A-Z]+|LC_[A-Z]+|LANG)\b")


def outline(path):
    """What must be alike in both languages, section by section: the
    headings' levels and platforms, the statuses and settings named, the
    tags of tagged items, the number of table rows, and every fenced block
    (commands and sample data alike) as written."""
    sections = {}
    order = []
    for block in make_manuals.parse(path)[1]:
        if block.kind == "heading":
            order.append((block.section, block.level, block.region))
            sections[block.section] = {"statuses": set(), "settings": set(), "tags": [],
                                       "rows": 0, "blocks": []}
            continue
        facts = sections[block.section]
        text = block.text
        if block.kind == "table":
            facts["rows"] += len(block.rows)
            text = " ".join(cell for row in block.rows for cell in row)
        elif block.kind == "code":
            facts["blocks"].append((block.language, block.text))
        elif block.kind == "item":
            tag = make_manuals.TAG.match(block.text)
            if tag:
                facts["tags"].append(tag.group(1))
        facts["statuses"].update(STATUS.findall(text))
        facts["settings"].update(SETTING.findall(text))
    return order, sections


def differences(english_path, japanese_path):
    """Where the Japanese reference departs from the English one."""
    english_order, english = outline(english_path)
    japanese_order, japanese = outline(japanese_path)
    if english_order != japanese_order:
        return [f"sections: English {english_order}, Japanese {japanese_order}"]
    found = []
    for section, _, _ in english_order:
        for fact, value in english[section].items():
            if japanese[section][fact] != value:
                found.append(f"section {section}, {fact}: English {value!r}, "
                             f"Japanese {japanese[section][fact]!r}")
    return found


def code_statuses():
    text = (ROOT / "src" / "status" / "status.h").read_text(encoding="utf-8")
    return {f"{int(value)}" for value in re.findall(r"=\s*(-?\d+)\s*,", text)}


def code_settings():
    names = set()
    for source in (ROOT / "src").rglob("*.cc"):
        if not source.name.endswith("_test.cc"):
            names.update(re.findall(r'(?:environmentVariable|readSetting)\("(QARVEL_[A-Z_]+)"\)',
                                    source.read_text(encoding="utf-8", errors="replace")))
    return names


class LanguagesAlike(unittest.TestCase):
    def test_the_japanese_reference_follows_the_english_one(self):
        self.assertEqual(differences(ENGLISH, JAPANESE), [])

    def test_a_change_to_one_language_alone_is_found(self):
        text = ENGLISH.read_text(encoding="utf-8")
        cases = [
            ("a status dropped", "- **-33**", "- **-34**"),
            ("a command changed", "qarvel sales.txt sorted.txt lU金額",
             "qarvel sales.txt sorted.txt lD金額"),
            ("a setting dropped", "- **QARVEL_THREADS**", "- **QARVEL_THREAD**"),
            ("a section moved", "<!-- section: dates -->", "<!-- section: dates2 -->"),
            ("a table row added", "| keys | 10 |", "| keys | 10 |\n| runs | 16 at once |"),
        ]
        with tempfile.TemporaryDirectory() as scratch:
            changed = pathlib.Path(scratch) / "reference.md"
            for name, before, after in cases:
                with self.subTest(name):
                    self.assertIn(before, text)
                    changed.write_text(text.replace(before, after, 1), encoding="utf-8")
                    self.assertNotEqual(differences(changed, JAPANESE), [])


class ReferenceAndCode(unittest.TestCase):
    def test_every_status_has_its_place(self):
        _, sections = outline(ENGLISH)
        self.assertEqual(set(sections["status"]["tags"]), code_statuses(),
                         "each status of src/status/status.h is one '- **-NN**' item "
                         "under 'Status codes and messages', in both languages")

    def test_every_setting_has_its_place(self):
        _, sections = outline(ENGLISH)
        tags = {name for tag in sections["environment"]["tags"] for name in tag.split(", ")}
        self.assertLessEqual(code_settings(), tags,
                             "each QARVEL_ setting the tool reads is one '- **NAME**' item "
                             "under 'Environment', in both languages")
        self.assertIn("QARVEL_MEMORY", code_settings())


class MadeManuals(unittest.TestCase):
    def make(self, *args):
        with tempfile.TemporaryDirectory() as scratch:
            output = pathlib.Path(scratch) / "out"
            subprocess.run([sys.executable, str(ROOT / "doc" / "make_manuals.py"), *args,
                            str(output)], check=True)
            return output.read_bytes()

    def test_the_readme_is_japanese_then_english_for_notepad(self):
        data = self.make("readme", "--version", "9.8.7", str(JAPANESE), str(ENGLISH))
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"))
        self.assertEqual(data.count(b"\n"), data.count(b"\r\n"))
        text = data.decode("utf-8-sig")
        japanese, _, english = text.partition("==== English ====")
        self.assertIn("qarvel 9.8.7", text.splitlines()[0])
        for half in (japanese, english):
            # The Windows parts and not the Linux ones; every status.
            self.assertIn("set QARVEL_QUOTING=off", half)
            self.assertIn("sample-utf16.txt", half)
            self.assertNotIn("iconv -t CP932", half)
            for status in code_statuses():
                self.assertIn(status, half)
        self.assertIn("■ 使い方", japanese)

    def test_the_man_page_renders_without_warnings(self):
        page = self.make("man", "--version", "9.8.7", str(ENGLISH)).decode("utf-8")
        self.assertIn('"qarvel 9.8.7"', page.splitlines()[0])
        self.assertNotIn("sample-utf16.txt", page)
        self.assertIn("iconv", page)
        if shutil.which("man") is None:
            self.skipTest("no man here")
        with tempfile.TemporaryDirectory() as scratch:
            path = pathlib.Path(scratch) / "qarvel.1"
            path.write_text(page, encoding="utf-8")
            shown = subprocess.run(["man", "--warnings", "-l", str(path)],
                                   env=dict(os.environ, MANWIDTH="80"),
                                   capture_output=True, text=True)
        self.assertEqual(shown.stderr, "")
        self.assertIn("STATUS CODES AND MESSAGES", shown.stdout)


if __name__ == "__main__":
    unittest.main()
