#!/bin/sh
# Rebuilds the import template workbooks from make_templates.c.
set -e
cd "$(dirname "$0")"
tool=$(mktemp)
trap 'rm -f "$tool"' EXIT
cc -O2 -o "$tool" make_templates.c $(pkg-config --cflags --libs xlsxwriter)
"$tool" bgry_import.xlsx
