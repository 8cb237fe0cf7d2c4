#!/bin/sh
# Rebuilds the import template workbooks (staff, assets, stocktaking) from
# make_templates.c.
set -e
cd "$(dirname "$0")"
tool=$(mktemp)
trap 'rm -f "$tool"' EXIT
cc -O2 -o "$tool" make_templates.c $(pkg-config --cflags --libs xlsxwriter)
"$tool"
