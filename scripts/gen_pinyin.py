#!/usr/bin/env python3
"""Generates resources/pinyin.txt, the character table of the pinyin initials,
and src/db/pinyinformer.inc, the initials the table of earlier versions gave
where they differ from today's.

Run once from the repository root (the output is committed):

    python3 scripts/gen_pinyin.py [UNIHAN_DIR] > resources/pinyin.txt
    python3 scripts/gen_pinyin.py --former [UNIHAN_DIR] > src/db/pinyinformer.inc

It reads the Unihan files of Debian's unicode-data package (default folder
/usr/share/unicode, plain or .bz2):
  - kGB0 (Unihan_OtherMappings) selects the 6,763 characters of GB 2312;
  - kHanyuPinlu (Unihan_Readings) gives their readings in modern use, those
    found in a frequency count of present-day Chinese texts (行 xíng and háng,
    市 only shì); a character without one takes its kMandarin readings (沈
    shěn and chén);
  - kTraditionalVariant (Unihan_Variants) gives each character's traditional
    forms.

Output: one line per reading, "simplified<TAB>traditional forms<TAB>initial",
in pinyin order (syllable, then tone, then code point), then the full-width
digits, capitals and signs with their ASCII forms. The program takes, for
each character, the first line it stands on in either column: a character
with several readings gets the initial of the one that comes first in pinyin
order (行 háng before xíng gives H, 磅 bàng before páng B, 沈 chén before
shěn C), and a traditional form gets the initial of the first line that
names it.

Earlier versions built the table from kXHC1983 (every reading of the 1983
Xiandai Hanyu Cidian, archaic ones included, in the dictionary's order: 市
fú before shì gave F). Names saved then carry those initials; --former writes
the characters whose initial that table gave differently (0 where it gave
none), so that a data folder of those versions can be brought up to date.
"""
import bz2
import os
import sys
import unicodedata


def unihan_lines(folder, name):
    path = os.path.join(folder, name)
    if os.path.exists(path):
        stream = open(path, encoding="utf-8")
    else:
        stream = bz2.open(path + ".bz2", "rt", encoding="utf-8")
    with stream:
        for line in stream:
            if line.startswith("U+"):
                code, field, value = line.rstrip("\n").split("\t", 2)
                yield int(code[2:], 16), field, value


def field_values(folder, name, wanted):
    return {code: value for code, field, value in unihan_lines(folder, name) if field == wanted}


def initial(reading):
    """The capital initial of a pinyin syllable, tone marks removed (ǎ -> A)."""
    base = unicodedata.normalize("NFD", reading)[0]
    return base.upper()


TONE_MARKS = {"\u0304": 1, "\u0301": 2, "\u030c": 3, "\u0300": 4}


def pinyin_key(reading):
    """Sort key of a syllable: its letters (ü as v), then its tone (neutral last)."""
    letters, tone = "", 5
    for ch in unicodedata.normalize("NFD", reading.lower()):
        if ch in TONE_MARKS:
            tone = TONE_MARKS[ch]
        elif ch == "\u0308":  # the diaeresis of ü
            letters = letters[:-1] + "v"
        else:
            letters += ch
    return letters, tone


def modern_readings(pinlu, mandarin, code):
    """Readings of kHanyuPinlu ("xíng(2943) háng(218)"), else of kMandarin."""
    if code in pinlu:
        return [entry.split("(")[0] for entry in pinlu[code].split()]
    if code in mandarin:
        return mandarin[code].split()
    return []


def dictionary_readings(value):
    """(position, reading) pairs of a kXHC1983 value such as
    "0034.090:bàng 0854.010:páng"; a reading listed at several positions
    ("0758.081,0758.091:ma") is placed at its first."""
    for entry in value.split(" "):
        positions, reading = entry.split(":")
        yield positions.split(",")[0].rstrip("*"), reading


def traditional_forms(traditional, code):
    return "".join(
        chr(int(v[2:], 16))
        for v in traditional.get(code, "").split()
        if int(v[2:], 16) != code and int(v[2:], 16) <= 0xFFFF
    )


def modern_rows(folder, gb2312, traditional):
    """(simplified, traditional forms, initial) lines of the table."""
    pinlu = field_values(folder, "Unihan_Readings.txt", "kHanyuPinlu")
    mandarin = field_values(folder, "Unihan_Readings.txt", "kMandarin")
    rows = []
    for code in gb2312:
        trad = traditional_forms(traditional, code)
        for reading in set(modern_readings(pinlu, mandarin, code)):
            rows.append(((pinyin_key(reading), code), chr(code), trad, initial(reading)))
    rows.sort(key=lambda r: r[0])
    return [r[1:] for r in rows]


def former_rows(folder, gb2312, traditional):
    """The lines of the table of earlier versions (kXHC1983, dictionary order)."""
    xhc = field_values(folder, "Unihan_Readings.txt", "kXHC1983")
    mandarin = field_values(folder, "Unihan_Readings.txt", "kMandarin")
    rows = []
    for code in gb2312:
        trad = traditional_forms(traditional, code)
        if code in xhc:
            for position, reading in dictionary_readings(xhc[code]):
                rows.append(((0, position), chr(code), trad, initial(reading)))
        elif code in mandarin:
            reading = mandarin[code].split()[0]
            rows.append(((1, reading), chr(code), trad, initial(reading)))
    rows.sort(key=lambda r: (r[0], r[1]))
    return [r[1:] for r in rows]


def first_line_wins(rows):
    """The initial of every character, as the program reads the table."""
    table = {}
    for simplified, trad, letter in rows:
        for ch in simplified + trad:
            table.setdefault(ch, letter)
    return table


def write_table(rows, out):
    out.write("# Pinyin initials; generated by scripts/gen_pinyin.py from Unihan. Do not edit.\n")
    for simplified, trad, letter in rows:
        out.write(f"{simplified}\t{trad}\t{letter}\n")
    # Full-width forms of ASCII (U+FF01..U+FF5E) stand for their ASCII
    # characters, except the lower-case letters, which add nothing.
    for code in range(0xFF01, 0xFF5F):
        if not 0xFF41 <= code <= 0xFF5A:
            out.write(f"{chr(code)}\t\t{chr(code - 0xFEE0)}\n")


def write_former(modern, former, out):
    now, then = first_line_wins(modern), first_line_wins(former)
    changed = sorted(ch for ch in set(now) | set(then) if now.get(ch) != then.get(ch))
    out.write("// Generated by scripts/gen_pinyin.py --former. Do not edit.\n")
    out.write("// {character, initial the earlier table gave (0: none)} where it differs\n")
    out.write("// from resources/pinyin.txt, in code point order.\n")
    for ch in changed:
        letter = then.get(ch)
        out.write(f"{{0x{ord(ch):04X}, {repr(letter) if letter else 0}}}, // {ch}\n")


def main():
    args = sys.argv[1:]
    former = "--former" in args
    args = [a for a in args if a != "--former"]
    folder = args[0] if args else "/usr/share/unicode"
    gb2312 = sorted(field_values(folder, "Unihan_OtherMappings.txt", "kGB0"))
    traditional = field_values(folder, "Unihan_Variants.txt", "kTraditionalVariant")
    modern = modern_rows(folder, gb2312, traditional)
    if former:
        write_former(modern, former_rows(folder, gb2312, traditional), sys.stdout)
    else:
        write_table(modern, sys.stdout)


if __name__ == "__main__":
    main()
