#!/usr/bin/env python3
"""Makes the manuals from the reference (doc/reference.md, English, and
doc/reference.ja.md, Japanese): the man page from the English one, and the
Windows zip's README.txt from both (Japanese, then English; UTF-8 with a
byte-order mark and CR LF, for Notepad).

  make_manuals.py man --version 1.1.0 doc/reference.md qarvel.1
  make_manuals.py readme --version 1.1.0 doc/reference.ja.md doc/reference.md README.txt

The reference is Markdown of a small, fixed shape, read here and by
tests/docs/reference_test.py:
- `# title`: the first line, `qarvel — what it does` (the man page's NAME);
  what follows it up to the first section is about the source and is not
  rendered;
- `<!-- section: ID -->` on the line before each `## Heading` or
  `### Heading`: the section's name, the same in both languages;
- `<!-- windows -->` ... `<!-- /windows -->`: only in the zip's readme;
  `<!-- linux -->` ... `<!-- /linux -->`: only in the man page;
- paragraphs; lists of `- ` items, continued by lines indented two spaces,
  an item opening with `**name**` being a tagged one (a status, a setting);
  tables of two columns; fenced blocks (```sh and ```bat hold commands);
  `code` and **bold** inline.
"""
import argparse
import pathlib
import re
import sys
import textwrap
import unicodedata

SECTION = re.compile(r"^<!-- section: ([a-z0-9-]+) -->$")
REGION = re.compile(r"^<!-- (/?)(windows|linux) -->$")
INLINE = re.compile(r"`([^`]+)`|\*\*([^*]+)\*\*")
TAG = re.compile(r"^\*\*([^*]+)\*\*\s*(.*)$", re.S)


def join(lines):
    """Lines of a paragraph as one text: a blank between them, but none
    between two wide (Japanese) characters, as Japanese is written."""
    text = ""
    for line in lines:
        before, after = text.rstrip("`*")[-1:], line.lstrip("`*")[:1]
        if text and not (is_wide(before) and is_wide(after) or closes_blankly(before)
                         or opens_blankly(after)):
            text += " "
        text += line
    return text


def closes_blankly(char):
    """Wide punctuation after which Japanese puts no blank: 、。）」 and the like."""
    return is_wide(char) and unicodedata.category(char) in ("Po", "Pe", "Pf")


def opens_blankly(char):
    """Wide punctuation before which Japanese puts no blank: （「 and the like."""
    return is_wide(char) and unicodedata.category(char) in ("Po", "Ps", "Pi", "Pe", "Pf")


def is_wide(char):
    return bool(char) and unicodedata.east_asian_width(char) in "WF"


class Block:
    """One block of a section: kind is heading, para, item, table or code."""

    def __init__(self, kind, text="", **more):
        self.kind, self.text = kind, text
        self.__dict__.update(more)


def parse(path, platform=None):
    """The reference's title and blocks, keeping the parts for `platform`
    (windows, linux, or None for all)."""
    lines = pathlib.Path(path).read_text(encoding="utf-8").splitlines()
    if not lines or not lines[0].startswith("# "):
        raise SystemExit(f"{path}: does not start with '# title'")
    title = lines[0][2:].strip()
    blocks, region, section, i = [], None, None, 1
    para = []

    def flush():
        if para:
            blocks.append(Block("para", join(para), section=section))
            para.clear()

    while i < len(lines):
        line = lines[i]
        region_match = REGION.match(line)
        if region_match:
            flush()
            closing, name = region_match.groups()
            if bool(closing) != (region == name):
                raise SystemExit(f"{path}:{i + 1}: region {line} does not nest")
            region = None if closing else name
            i += 1
            continue
        keep = platform is None or region is None or region == platform
        section_match = SECTION.match(line)
        if section_match:
            flush()
            heading = lines[i + 1] if i + 1 < len(lines) else ""
            level = len(heading) - len(heading.lstrip("#"))
            if level not in (2, 3) or heading[level:level + 1] != " ":
                raise SystemExit(f"{path}:{i + 2}: a section marker is not followed by ## or ###")
            section = section_match.group(1)
            if keep:
                blocks.append(Block("heading", heading[level + 1:].strip(), level=level,
                                    section=section, region=region))
            i += 2
            continue
        if section is None or line.startswith("<!--"):
            i += 1
            continue
        if line.startswith("#"):
            raise SystemExit(f"{path}:{i + 1}: a heading without a section marker")
        if line.startswith("```"):
            flush()
            language, body = line[3:].strip(), []
            i += 1
            while i < len(lines) and not lines[i].startswith("```"):
                body.append(lines[i])
                i += 1
            if keep:
                blocks.append(Block("code", "\n".join(body), language=language, section=section))
            i += 1
            continue
        if line.startswith("- "):
            flush()
            item = [line[2:].strip()]
            i += 1
            while i < len(lines) and lines[i].startswith("  ") and lines[i].strip():
                item.append(lines[i].strip())
                i += 1
            if keep:
                blocks.append(Block("item", join(item), section=section))
            continue
        if line.startswith("|"):
            flush()
            rows = []
            while i < len(lines) and lines[i].startswith("|"):
                if not re.fullmatch(r"\|[-|: ]+\|", lines[i].strip()):
                    cells = [c.strip() for c in lines[i].strip().strip("|").split(" | ")]
                    if len(cells) != 2:
                        raise SystemExit(f"{path}:{i + 1}: a table row of {len(cells)} cells, not 2")
                    rows.append(cells)
                i += 1
            if keep:
                blocks.append(Block("table", rows=rows[1:], section=section))
            continue
        if not line.strip():
            flush()
        elif keep:
            para.append(line.strip())
        i += 1
    flush()
    if region:
        raise SystemExit(f"{path}: region {region} is not closed")
    return title, blocks


# The man page.

def roff_text(text):
    """Text for a roff text line: escapes, and inline code and bold in bold."""
    def escape(s):
        s = s.replace("\\", "\\e").replace("-", "\\-").replace("'", "\\(aq")
        return s.replace("\"", "\\(dq")

    out, pos = [], 0
    for m in INLINE.finditer(text):
        out.append(escape(text[pos:m.start()]))
        out.append("\\fB" + escape(m.group(1) or m.group(2)) + "\\fR")
        pos = m.end()
    out.append(escape(text[pos:]))
    result = "".join(out)
    if result.startswith((".", "\\&'")):
        result = "\\&" + result
    return result


def roff_lines(text):
    """A paragraph's text, one sentence a line, as roff prefers."""
    text = roff_text(text)
    lines = re.split(r"(?<=[.;:])\s+(?=[A-Z\\(`\"]|\\fB)", text)
    return ["\\&" + line if line.startswith((".", "'")) else line for line in lines]


def man_page(title, blocks, version):
    name, _, what = title.partition(" — ")
    out = [f'.TH {name.upper()} 1 "" "{name} {version}" "User Commands"',
           ".nh", ".SH NAME", f"{name} \\- {roff_text(what)}"]
    for block in blocks:
        if block.kind == "heading":
            macro = ".SH" if block.level == 2 else ".SS"
            text = block.text.upper() if block.level == 2 else block.text
            out.append(f'{macro} "{text}"')
        elif block.kind == "para":
            out += [".PP"] + roff_lines(block.text)
        elif block.kind == "item":
            tag = TAG.match(block.text)
            if tag:
                out += [".TP", "\\fB" + roff_text(tag.group(1)) + "\\fR"] + roff_lines(tag.group(2))
            else:
                out += [".IP \\(bu 2"] + roff_lines(block.text)
        elif block.kind == "table":
            for first, second in block.rows:
                out += [".TP", roff_text(first)] + roff_lines(second)
        elif block.kind == "code":
            out += [".PP", ".RS", ".nf"]
            out += ["\\&" + roff_text(line).replace("\t", "    ") for line in block.text.split("\n")]
            out += [".fi", ".RE"]
    return "\n".join(out) + "\n"


# The zip's readme.

def width(text):
    return sum(2 if is_wide(c) else 1 for c in text)


def plain(text):
    """Inline marks dropped: `code` and **bold** as their text."""
    return INLINE.sub(lambda m: m.group(1) or m.group(2), text)


def wrap(text, columns, first, rest):
    """Lines of at most `columns` (display width), breaking at blanks and
    beside wide characters, the first line after `first`, the others after
    `rest`."""
    tokens = re.findall(r" +|[^ \u1100-\uffff\U00020000-\U0003ffff]+|.", text)
    lines, line = [], first
    for token in tokens:
        if token.isspace():
            if line.strip():
                line += " "
            continue
        if width(line) + width(token) > columns and line.strip():
            breakable = line.endswith(" ") or width(token[0]) == 2 or width(line[-1]) == 2
            # No line starts with closing punctuation, nor ends with opening.
            if breakable and token[0] not in "、。，．）」』,.):;" and line[-1] not in "（「『(":
                lines.append(line.rstrip())
                line = rest
        line += token
    lines.append(line.rstrip())
    return lines


def text_section(blocks, japanese):
    bullet = "・" if japanese else "- "
    out, previous = [], None
    for block in blocks:
        # A blank line between blocks, but for items of one list.
        if out and out[-1] and not (block.kind == previous == "item"):
            out.append("")
        previous = block.kind
        if block.kind == "heading":
            out.append(("■ " + block.text) if japanese else block.text.upper())
        elif block.kind == "para":
            out += wrap(plain(block.text), 76, "", "")
        elif block.kind == "item":
            tag = TAG.match(block.text)
            if tag:
                head = "  " + plain(tag.group(1))
                body = plain(tag.group(2))
                if width(head) > 14:
                    out.append(head)
                    head = ""
                out += wrap(body, 76, head.ljust(16 - (width(head) - len(head))), " " * 16)
            else:
                out += wrap(plain(block.text), 76, "  " + bullet, "    ")
        elif block.kind == "table":
            tags = [plain(first) for first, _ in block.rows]
            column = min(max(width(t) for t in tags), 24) + 4
            for tag, (_, second) in zip(tags, block.rows):
                head = "  " + tag
                if width(head) + 2 > column:
                    out.append(head)
                    head = ""
                out += wrap(plain(second), 76, head + " " * (column - width(head)), " " * column)
        elif block.kind == "code":
            out += ["  " + line.replace("\t", "    ") for line in block.text.split("\n")]
    return out


def readme(ja_blocks, en_blocks, version):
    out = [f"qarvel {version} (Windows 版) / qarvel {version} for Windows",
           "English follows the Japanese text.", "", "==== 日本語 ====", ""]
    out += text_section(ja_blocks, True)
    out += ["", "==== English ====", ""]
    out += text_section(en_blocks, False)
    text = re.sub(r"\n{3,}", "\n\n", "\n".join(out)) + "\n"
    return "\ufeff" + text.replace("\n", "\r\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kind", choices=["man", "readme"])
    parser.add_argument("--version", required=True)
    parser.add_argument("files", nargs="+", help="the reference(s), then the output")
    args = parser.parse_args()
    *sources, output = args.files
    if args.kind == "man":
        if len(sources) != 1:
            parser.error("man: one reference, then the output")
        title, blocks = parse(sources[0], "linux")
        data = man_page(title, blocks, args.version)
    else:
        if len(sources) != 2:
            parser.error("readme: the Japanese reference, the English one, then the output")
        ja = parse(sources[0], "windows")[1]
        en = parse(sources[1], "windows")[1]
        data = readme(ja, en, args.version)
    pathlib.Path(output).write_bytes(data.encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
