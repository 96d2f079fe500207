#!/usr/bin/env python3
"""Writes a reproducible benchmark file, tab-separated but for shape csv.

    make_input.py LINES OUTPUT [SHAPE]

Fields: id, name (ASCII and Shift_JIS), age (integers, negatives and the
32-bit extremes among them), score (plain and exponent forms), city
(Shift_JIS) and a note; CR LF line ends. The note is, by SHAPE:
  short  (the default) one to three words;
  wide   long enough to make lines of 30 to about 950 bytes;
  long   30 to 60 bytes: a phrase from a small set, so that many notes
         share their first 24 bytes and more, then words. A note's bytes
         past its 49th follow from its first 49, so that notes alike in
         those are alike whole;
  csv    the rows of short, written as a spreadsheet saves them as
         comma-separated text: every name and number cell quoted, as a
         spreadsheet quotes a cell that holds a comma (the cells hold
         the same text as short's, so the two sort alike), and every
         tenth note given a second line after a bare LF, quoted too.
         Name the file *.csv;
  dates  a date (the last field is named date, not note) as Excel on a
         Japanese system writes one, between 1990 and 2030: 2024/4/1
         (two in five), 2024年4月1日, 令和6年4月1日 (平成 before May
         2019) or 2024/4/1 9:05 and 2024/4/1 9:05:30 (one in five each);
  furigana  the name's reading (the last field is named フリガナ, not
         note), family and given name apart by a blank (a full-width
         one in two), each written as a clerk may have typed it: in
         katakana (half), hiragana (a quarter) or half-width katakana
         with its voiced marks (a quarter).
The same LINES and SHAPE always give the same bytes.
"""

import datetime
import random
import sys
import unicodedata

FAMILY = ["山田", "佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "中村", "小林", "加藤",
          "Smith", "Brown", "Garcia", "Miller", "Davis", "Lopez", "Wilson", "Clark"]
GIVEN = ["太郎", "花子", "一郎", "さくら", "翔", "陽菜", "John", "Mary", "Ken", "Yuki",
         "Anna", "Leo", "Mia", "Noah", "Emma", "Sora", "Riku", "Aoi"]
CITIES = ["東京", "大阪", "名古屋", "札幌", "福岡", "京都", "神戸", "横浜", "仙台", "広島",
          "那覇", "金沢", "新潟", "静岡", "熊本"]
WORDS = ["ok", "new", "vip", "hold", "late", "paid", "check", "memo", "要確認", "済"]
# Readings, long vowels (ー) and voiced, small kana among them.
FAMILY_READINGS = ["ヤマダ", "サトウ", "スズキ", "タカハシ", "タナカ", "イトウ", "ワタナベ",
                   "ナカムラ", "コバヤシ", "カトウ", "オーノ", "コーノ", "ゴトウ", "ショウジ",
                   "キョウゴク", "ハットリ", "パク", "スミス", "ブラウン", "ガルシア"]
GIVEN_READINGS = ["タロウ", "ハナコ", "イチロウ", "サクラ", "ショウ", "ヒナ", "ジョン", "メアリー",
                  "ケン", "ユーキ", "アンナ", "レオ", "ミア", "ノア", "エマ", "ソラ", "リク",
                  "アオイ", "ユウキ", "リョウ"]
PHRASES = ["customer asked for a call back", "delivery moved to next week by",
           "order checked and packed for", "invoice sent, payment awaited from",
           "返品の受付済み、確認待ち", "account reviewed by the team of"]


def note_of(shape, rng, line_so_far):
    if shape in ("short", "csv"):
        return " ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 3)))
    if shape == "wide":
        # Lines of 30 to about 950 bytes, Shift_JIS words counting two.
        target = rng.randint(30, 950)
        words = []
        size = len(line_so_far.encode("cp932")) + 3
        while size < target:
            word = rng.choice(WORDS)
            words.append(word)
            size += len(word.encode("cp932")) + 1
        return " ".join(words) or "ok"
    head = rng.choice(PHRASES)
    while len(head.encode("cp932")) < 60:
        head += " " + rng.choice(WORDS)
    # 30 to 49 bytes (one less where a double-byte character would be cut),
    # then, where it reaches 49, up to 11 bytes that follow from those.
    size = min(rng.randint(31, 60), 49)
    text = head.encode("cp932")[:size].decode("cp932", "ignore")
    if len(text.encode("cp932")) == 49:
        text += "x" * (hash_of(text) % 12)
    return text


def date_of(rng):
    """A date between 1990 and 2030 as Excel shows it, in one of four forms."""
    day = datetime.date(1990, 1, 1) + datetime.timedelta(days=rng.randint(0, 14975))
    y, m, d = day.year, day.month, day.day
    form = rng.randint(0, 4)
    if form <= 1:
        return f"{y}/{m}/{d}"
    if form == 2:
        return f"{y}年{m}月{d}日"
    if form == 3:
        era, start = ("令和", 2019) if day >= datetime.date(2019, 5, 1) else ("平成", 1989)
        year = y - start + 1
        return f"{era}{'元' if year == 1 else year}年{m}月{d}日"
    hour, minute = rng.randint(0, 23), rng.randint(0, 59)
    if rng.random() < 0.5:
        return f"{y}/{m}/{d} {hour}:{minute:02d}"
    return f"{y}/{m}/{d} {hour}:{minute:02d}:{rng.randint(0, 59):02d}"


# Half-width katakana by the full-width kana (or mark) each stands for.
HALF_WIDTH = {unicodedata.normalize("NFKC", chr(c)): chr(c) for c in range(0xFF66, 0xFFA0)}
HALF_WIDTH.update({"\u3099": "\uFF9E", "\u309A": "\uFF9F"})


def written(reading, rng):
    """`reading` (katakana) in katakana, hiragana or half-width katakana."""
    roll = rng.random()
    if roll < 0.5:
        return reading
    if roll < 0.75:
        return "".join(chr(ord(c) - 0x60) if "ァ" <= c <= "ヶ" else c for c in reading)
    return "".join(HALF_WIDTH.get(c, c) for c in unicodedata.normalize("NFD", reading))


def furigana_of(rng):
    blank = "　" if rng.random() < 0.5 else " "
    return (written(rng.choice(FAMILY_READINGS), rng) + blank
            + written(rng.choice(GIVEN_READINGS), rng))


def quoted(text):
    """text as a spreadsheet writes a quoted cell."""
    return '"' + text.replace('"', '""') + '"'


def csv_row(i, name, age, score, city, note):
    """One row of shape csv, from the cells of short's."""
    if i % 10 == 0:
        note = quoted(note + "\n" + WORDS[i // 10 % len(WORDS)])
    return ",".join([quoted(str(i)), quoted(name), quoted(str(age)), quoted(score), city, note])


def hash_of(text):
    return sum((i + 1) * b for i, b in enumerate(text.encode("cp932")))


def main():
    lines, path = int(sys.argv[1]), sys.argv[2]
    shape = sys.argv[3] if len(sys.argv) > 3 else "short"
    rng = random.Random(20261213)
    separator = "," if shape == "csv" else "\t"
    last = {"dates": "date", "furigana": "フリガナ"}.get(shape, "note")
    out = [separator.join(["id", "name", "age", "score", "city", last])]
    for i in range(1, lines + 1):
        name = rng.choice(FAMILY) + " " + rng.choice(GIVEN)
        roll = rng.random()
        if roll < 0.01:
            age = rng.choice([-2147483648, 2147483647])
        elif roll < 0.05:
            age = -rng.randint(1, 1000)
        else:
            age = rng.randint(0, 99)
        value = rng.uniform(-1000, 1000)
        score = f"{value:.3f}" if rng.random() < 0.7 else f"{value:.4e}"
        city = rng.choice(CITIES)
        line = f"{i}\t{name}\t{age}\t{score}\t{city}"
        if shape == "dates":
            note = date_of(rng)
        elif shape == "furigana":
            note = furigana_of(rng)
        else:
            note = note_of(shape, rng, line)
        if shape == "csv":
            out.append(csv_row(i, name, age, score, city, note))
        else:
            out.append(line + "\t" + note)
    with open(path, "wb") as f:
        f.write(("\r\n".join(out) + "\r\n").encode("cp932"))


if __name__ == "__main__":
    main()
