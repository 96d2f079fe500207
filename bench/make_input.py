#!/usr/bin/env python3
"""Writes a reproducible tab-separated benchmark file.

    make_input.py LINES OUTPUT

Fields: id, name (ASCII and Shift_JIS), age (integers, negatives and the
32-bit extremes among them), score (plain and exponent forms), city
(Shift_JIS) and a short note; CR LF line ends. The same LINES always give
the same bytes.
"""

import random
import sys

FAMILY = ["山田", "佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "中村", "小林", "加藤",
          "Smith", "Brown", "Garcia", "Miller", "Davis", "Lopez", "Wilson", "Clark"]
GIVEN = ["太郎", "花子", "一郎", "さくら", "翔", "陽菜", "John", "Mary", "Ken", "Yuki",
         "Anna", "Leo", "Mia", "Noah", "Emma", "Sora", "Riku", "Aoi"]
CITIES = ["東京", "大阪", "名古屋", "札幌", "福岡", "京都", "神戸", "横浜", "仙台", "広島",
          "那覇", "金沢", "新潟", "静岡", "熊本"]
WORDS = ["ok", "new", "vip", "hold", "late", "paid", "check", "memo", "要確認", "済"]


def main():
    lines, path = int(sys.argv[1]), sys.argv[2]
    rng = random.Random(20261213)
    out = ["id\tname\tage\tscore\tcity\tnote"]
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
        note = " ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 3)))
        out.append(f"{i}\t{name}\t{age}\t{score}\t{rng.choice(CITIES)}\t{note}")
    with open(path, "wb") as f:
        f.write(("\r\n".join(out) + "\r\n").encode("cp932"))


if __name__ == "__main__":
    main()
