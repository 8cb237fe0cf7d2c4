#!/bin/sh
# Rebuilds sample.xls, the legacy workbook of the workbook reader's tests
# (no library here writes the old format): the sample rows of tst_workbook,
# 编号 and 在职 as text, 录用时间 as date cells, 工资 as numbers.
set -e
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '编号,姓名,录用时间,工资,在职\n0012,张三,2024-01-05,3500.5,TRUE\n,,,,\n"A,1","李""四",2023-12-31,12,FALSE\n' \
    > "$tmp/sample.csv"
soffice --headless -env:UserInstallation=file://"$tmp/profile" \
    --infilter="CSV:44,34,76,1,1/2/2/2/3/5/4/1/5/2" --convert-to xls --outdir "$tmp" "$tmp/sample.csv" >/dev/null
cp "$tmp/sample.xls" sample.xls
