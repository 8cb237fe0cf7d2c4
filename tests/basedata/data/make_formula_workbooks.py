#!/usr/bin/env python3
"""Rebuilds the formula workbooks of the workbook reader's tests.

Each workbook is written as a flat OpenDocument file and saved by
LibreOffice Calc (headless) both as .xls ("MS Excel 97") and as .xlsx, so a
test can read the two files of one workbook and compare them cell by cell.
LibreOffice is needed only to run this script, never by the build or tests:
    apt-get install libreoffice-calc-nogui
    python3 make_formula_workbooks.py

formulas: formula cells of every kind (number, text, date, boolean, error,
          empty text, a long text whose STRING record is continued), shared
          strings (one long enough to be split over CONTINUE records), RK and
          MULRK numbers, a date-time, and a second sheet that is not read.
assets:   the asset import's 23 columns with formula cells in required,
          numeric and optional columns.
staff:    the staff import's 12 columns with formula cells.
"""
import os
import shutil
import subprocess
import tempfile
from xml.sax.saxutils import escape, quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))

HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<number:date-style style:name="N1"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
<number:date-style style:name="N2"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/><number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:date-style>
<style:style style:name="date" style:family="table-cell" style:data-style-name="N1"/>
<style:style style:name="datetime" style:family="table-cell" style:data-style-name="N2"/>
</office:automatic-styles>
<office:body><office:spreadsheet>
"""
TAIL = "</office:spreadsheet></office:body></office:document>\n"


# Cells: str (text), int/float (number), bool, ("=", formula, style),
# ("date", "yyyy-mm-dd"), ("datetime", "yyyy-mm-ddThh:mm:ss"), None (empty).
def cell(c):
    if c is None:
        return "<table:table-cell/>"
    if isinstance(c, bool):
        v = "true" if c else "false"
        return f'<table:table-cell office:value-type="boolean" office:boolean-value="{v}"/>'
    if isinstance(c, (int, float)):
        return f'<table:table-cell office:value-type="float" office:value="{c!r}"/>'
    if isinstance(c, str):
        return f'<table:table-cell office:value-type="string"><text:p>{escape(c)}</text:p></table:table-cell>'
    kind = c[0]
    if kind == "=":
        style = f' table:style-name="{c[2]}"' if len(c) > 2 else ""
        return f"<table:table-cell{style} table:formula={quoteattr('of:=' + c[1])}/>"
    if kind == "date":
        return (f'<table:table-cell table:style-name="date" office:value-type="date" '
                f'office:date-value="{c[1]}"/>')
    if kind == "datetime":
        return (f'<table:table-cell table:style-name="datetime" office:value-type="date" '
                f'office:date-value="{c[1]}"/>')
    raise ValueError(c)


def table(name, rows):
    out = [f"<table:table table:name={quoteattr(name)}>"]
    for r in rows:
        out.append("<table:table-row>" + "".join(cell(c) for c in r) + "</table:table-row>")
    out.append("</table:table>")
    return "\n".join(out)


def formulas():
    long_shared = "长" * 4500 + "文字" * 2000 + "尾"  # 8,501 characters: 17 KB, over three records
    rows = [
        ["编号", "文字", "数字", "日期", "布尔", "错误", "整数", "小数", "长文字", "空文字", "备注"],
        [("=", '"08"&"41"'), "张三", ("=", "3*1234.56"), ("=", "DATE(2020;1;2)", "date"),
         ("=", "1>0"), ("=", "1/0"), 12, 3.25, long_shared, ("=", '""'), ("=", '"保修"&"3年"')],
        ["0842", '李"四', 1e10, ("date", "2024-02-29"), False, ("=", "NA()"), -7, 12.5,
         ("=", 'REPT("长";9000)&"尾"'), None, "short"],
        [],
        [("=", '"M"&"720"'), "张三", 0.1, ("datetime", "2024-02-29T08:30:15"), ("=", "1>2"),
         ("=", "SQRT(-1)"), 1048576, -0.01, ("=", "B2&B3"), ("=", 'IF(1>0;"";"x")'), ("=", "G2+G3")],
        [None, None, None, None, None, None, 536870912, 1.5],
    ]
    return HEAD + table("Sheet1", rows) + table("第二页", [["不读"]]) + TAIL


ASSET_TITLES = ["资产编号", "资产名称", "规格型号", "资产分类", "详细配置", "国标编码", "生产厂家", "出厂日期",
                "增加方式", "使用部门", "使用情况", "存放地点", "保管人员", "购置日期", "资产数量", "计量单位",
                "资产单价", "净残值率", "折旧方法", "使用年限", "备注", "登记日期", "登记人"]


def asset(n, code):
    return [code, "台式电脑", ("=", '"M"&"720"'), "电子设备", "i5", "GB1", "联想",
            ("=", "DATE(2020;1;2)", "date"), "购置", "办公室", "在用", "201室", "张三",
            ("date", "2024-01-05"), 3, "台", ("=", f"[.O{n}]*1234.56"), 5, "平均年限法", 5,
            ("=", '"保修"&"3年"'), ("=", "DATE(2024;1;6)", "date"), "admin"]


def assets():
    rows = [ASSET_TITLES,
            asset(2, ("=", '"08"&"41"')),
            asset(3, "A-2"),
            asset(4, ("=", '"A-"&(1+2)'))]
    rows[3][14] = 7
    return HEAD + table("Sheet1", rows) + TAIL


STAFF_TITLES = ["编号", "姓名", "性别", "工作部门", "录用时间", "身份证号", "联系电话", "手机", "联系地址",
                "离职时间", "备注", "是否离职"]


def staff():
    rows = [STAFF_TITLES,
            [("=", '"08"&"41"'), "张三", "男", "财务部", ("=", "DATE(2020;1;2)", "date"),
             "500101199001011234", ("=", '"023-"&"1234"'), 13800000000, "重庆", None,
             ("=", '"保修"&"3年"'), ("=", 'IF(1>0;"否";"是")')],
            ["0842", "李四", "女", "办公室", ("date", "2021-03-04"), "", "", "", "", ("date", "2023-12-31"),
             "", "是"]]
    return HEAD + table("Sheet1", rows) + TAIL


def main():
    tmp = tempfile.mkdtemp()
    try:
        for name, text in (("formulas", formulas()), ("assets", assets()), ("staff", staff())):
            src = os.path.join(tmp, name + ".fods")
            with open(src, "w", encoding="utf-8") as f:
                f.write(text)
            for fmt in ("xls", "xlsx"):
                subprocess.run(["soffice", "--headless", f"-env:UserInstallation=file://{tmp}/profile",
                                "--convert-to", fmt, "--outdir", tmp, src],
                               check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                shutil.copy(os.path.join(tmp, f"{name}.{fmt}"), os.path.join(HERE, f"{name}.{fmt}"))
    finally:
        shutil.rmtree(tmp)


if __name__ == "__main__":
    main()
