#!/usr/bin/env python3
"""Writes the eight grouped asset report templates zcfz_<column>.rmf.

Each lists the register grouped by one column: a group header naming the
value, the assets of the group, a group footer with the count and the
subtotals of 资产数量, 原值, 累计折旧 and 净值, and the grand total. The
program binds RMDBDataSet1 (every zcinfo column, ordered by the column) and
fills Meo_Name with the organisation's name.
"""
import os

GROUPINGS = [
    ("sybm", "使用部门"), ("zcfl", "资产分类"), ("cfdd", "存放地点"), ("syqk", "使用情况"),
    ("zjfs", "增加方式"), ("zjff", "折旧方法"), ("bgry", "保管人员"), ("zcmc", "资产名称"),
]

# Columns of the list (field, title, width mm); the amounts end every row.
# A register of a million assets counts to 1000000 and sums to 10^12 with
# two decimals: the amount cells hold "999999999999.99" at 9 pt, the count
# cell seven digits (the layout prints a wider number smaller, never cut).
BASE = [("zcbh", "资产编号", 27), ("zcmc", "资产名称", 33), ("ggxh", "规格型号", 24),
        ("zcfl", "资产分类", 26), ("sybm", "使用部门", 24), ("bgry", "保管人员", 18),
        ("gzrq", "购置日期", 22)]
AMOUNTS = [("zcsl", "数量", 16, "0"), ("yz", "原值", 29, "###0.00"),
           ("ljzj", "累计折旧", 29, "###0.00"), ("jz", "净值", 29, "###0.00")]
WIDTH = 277  # A4 landscape, 10 mm margins


def columns(column, caption):
    cols = list(BASE)
    if column not in [c[0] for c in cols]:
        # The grouping column takes the place of 规格型号.
        cols[2] = (column, caption, 24)
    return cols


def memo(name, x, w, h, text, **attrs):
    a = "".join(f' {k}="{v}"' for k, v in attrs.items())
    n = f' name="{name}"' if name else ""
    return f'    <memo{n} x="{x:g}" y="0" w="{w:g}" h="{h:g}"{a}>{text}</memo>'


def template(column, caption):
    cols = columns(column, caption)
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             f'<!-- 固定资产按“{caption}”分组统计报表. Bound to RMDBDataSet1 (zcinfo, ordered by {column});',
             '     Meo_Name is filled by the program. -->',
             '<report>',
             '  <page paper="A4" landscape="true" left="10" top="10" right="10" bottom="10"/>',
             '  <band type="title" name="Title" height="18">',
             f'    <memo name="Meo_Title" x="0" y="0" w="{WIDTH}" h="10" font="黑体" size="16" bold="true" '
             f'align="center">固定资产按“{caption}”分组统计报表</memo>',
             '    <memo name="Meo_Name" x="0" y="11" w="180" h="6" size="9"></memo>',
             f'    <memo name="Meo_Date" x="180" y="11" w="{WIDTH - 180}" h="6" size="9" '
             'align="right">打印日期：[Date]</memo>',
             '  </band>',
             '  <band type="columnHeader" name="Header" height="7">']
    x = 0
    for f, t, w in cols:
        lines.append(memo("", x, w, 7, t, frame="all", bold="true", align="center"))
        x += w
    for f, t, w, fmt in AMOUNTS:
        lines.append(memo("", x, w, 7, t, frame="all", bold="true", align="center"))
        x += w
    assert x == WIDTH, (column, x)
    lines += ['  </band>',
              f'  <band type="groupHeader" name="GroupHeader" height="7" condition="[{column}]" keepTogether="true">',
              memo("Meo_Group", 0, WIDTH, 7, f"{caption}：[{column}]", frame="all", bold="true"),
              '  </band>',
              '  <band type="data" name="Rows" source="RMDBDataSet1" height="6" stretch="true">']
    x = 0
    for f, t, w in cols:
        extra = {"wrap": "true", "stretch": "true"} if f == "zcmc" else {}
        lines.append(memo(f"Meo_{f}", x, w, 6, f"[{f}]", frame="all", size="9", **extra))
        x += w
    for f, t, w, fmt in AMOUNTS:
        lines.append(memo(f"Meo_{f}", x, w, 6, f"[{f}]", frame="all", size="9", align="right", format=fmt))
        x += w
    label = sum(c[2] for c in cols)
    lines += ['  </band>', '  <band type="groupFooter" name="GroupFooter" height="7">',
              memo("Meo_GroupCount", 0, label, 7, f"[{column}] 小计：共[count()]项", frame="all", size="9",
                   align="right")]
    x = label
    for f, t, w, fmt in AMOUNTS:
        lines.append(memo(f"Meo_Group_{f}", x, w, 7, f"[sum({f})]", frame="all", size="9", align="right",
                          format=fmt))
        x += w
    lines += ['  </band>', '  <band type="summary" name="Summary" height="8">',
              memo("Meo_TotalCount", 0, label, 8, "合    计：共[count()]项", frame="all", size="9", bold="true",
                   align="right")]
    x = label
    for f, t, w, fmt in AMOUNTS:
        lines.append(memo(f"Meo_Total_{f}", x, w, 8, f"[sum({f})]", frame="all", size="9", bold="true",
                          align="right", format=fmt))
        x += w
    lines += ['  </band>', '  <band type="pageFooter" name="PageFooter" height="8">',
              f'    <memo name="Meo_Page" x="0" y="2" w="{WIDTH}" h="6" size="9" align="center">'
              '第[Page]页 共[TotalPages]页</memo>',
              '  </band>', '</report>', '']
    return "\n".join(lines)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for column, caption in GROUPINGS:
        with open(os.path.join(here, f"zcfz_{column}.rmf"), "w", encoding="utf-8") as f:
            f.write(template(column, caption))


if __name__ == "__main__":
    main()
