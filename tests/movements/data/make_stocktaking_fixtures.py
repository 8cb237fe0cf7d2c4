#!/usr/bin/env python3
"""Rebuilds the fixture files of the stocktaking import tests.

Workbooks are written as flat OpenDocument files (typed cells: texts,
numbers, date and date-time cells) and saved by LibreOffice Calc (headless)
as .xlsx and as .xls ("MS Excel 97"); text files are written in the encoding
and with the line ends each case needs. LibreOffice is needed only to run
this script, never by the build or tests:
    apt-get install libreoffice-calc-nogui
    python3 make_stocktaking_fixtures.py
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "basedata", "data"))
from make_formula_workbooks import HEAD, TAIL, table  # noqa: E402

SIMPLE = ["资产编号", "盘点数量"]
FULL = ["资产编号", "盘点数量", "盘点日期", "盘点人"]

# name: (rows of the first sheet, formats to write)
WORKBOOKS = {
    # A009 is not registered, A006 is registered but outside the count.
    "simple": ([SIMPLE, ["A001", 7], [" a002 ", "3"], ["A009", 4], ["A005", 5], ["A006", 1]],
               ("xlsx", "xls")),
    # A date cell, a date typed as text without leading zeros, a date-time cell.
    "full": ([FULL, ["A001", 7, ("date", "2024-01-05"), "张三"], ["A003", " 2 ", "2024-1-5", " 李四 "],
              ["A004", 0, ("datetime", "2024-02-03T10:30:00"), "王五"]], ("xlsx", "xls")),
    "quantity_abc": ([SIMPLE, ["A001", 1], ["A002", 1], ["A003", 1], ["A004", 1], ["A005", "abc"]],
                     ("xlsx", "xls")),
    "empty_code": ([SIMPLE, ["A001", 1], ["  ", 2]], ("xlsx",)),
    "unregistered_bad": ([SIMPLE, ["A009", "x"], ["A001", 1]], ("xlsx",)),
    "slash_date": ([FULL, ["A001", 1, "2010/12/01", "张三"]], ("xlsx",)),
    "decimal": ([SIMPLE, ["A001", 1], ["A002", 2.5]], ("xlsx",)),
    "too_big": ([SIMPLE, ["A001", 2147483648]], ("xls",)),
    "titles_only": ([SIMPLE], ("xlsx",)),
}

FULL_LINES = ["A001,7,2024-01-05,张三", "A003, 2 ,2024-1-5, 李四 ", "A004,0,2024-02-03 10:30:00,王五",
              "A001，5"]
# name: (bytes)
TEXTS = {
    "full_gbk.txt": "\r\n".join(FULL_LINES).encode("gbk") + b"\r\n",
    "full_utf8.txt": b"\xef\xbb\xbf" + "\n".join(FULL_LINES).encode("utf-8") + b"\n",
    "simple_mixed.txt": "A001,7\r\n a002 ,3\n\nA009,x\rA005,5\nA006,1".encode("utf-8"),
    "negative.txt": b"A001,-1\n",
    "too_big.txt": b"A002,1\nA001,99999999999\n",
    "few_fields.txt": b"A002,1,2024-01-05,x\nA001,5\n",
    "slash.txt": "A001,5,2010/12/01,张三\n".encode("gbk"),
    "empty.txt": b"",
}


def main():
    tmp = tempfile.mkdtemp()
    try:
        for name, (rows, formats) in WORKBOOKS.items():
            src = os.path.join(tmp, name + ".fods")
            with open(src, "w", encoding="utf-8") as f:
                f.write(HEAD + table("Sheet1", rows) + TAIL)
            for fmt in formats:
                subprocess.run(["soffice", "--headless", f"-env:UserInstallation=file://{tmp}/profile",
                                "--convert-to", fmt, "--outdir", tmp, src],
                               check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                shutil.copy(os.path.join(tmp, f"{name}.{fmt}"), os.path.join(HERE, f"{name}.{fmt}"))
        for name, data in TEXTS.items():
            with open(os.path.join(HERE, name), "wb") as f:
                f.write(data)
    finally:
        shutil.rmtree(tmp)


if __name__ == "__main__":
    main()
