#!/bin/sh
# Copies the toolbar icons from Debian's tango-icon-theme (public domain) into
# resources/icons/ and writes resources/icons.qrc. Run once after changing the
# list; the copies are committed, so the package is needed only here.
# Each line: the program's action name, then the icon's place in the theme.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
theme=/usr/share/icons/Tango
out="$root/resources/icons"
[ -d "$theme" ] || { echo "install tango-icon-theme first" >&2; exit 1; }
rm -rf "$out"
qrc="$root/resources/icons.qrc"
{
  echo '<!DOCTYPE RCC>'
  echo '<RCC version="1.0">'
  echo '  <qresource prefix="/">'
} >"$qrc"
while read -r action place; do
  [ -n "$action" ] || continue
  for size in 16 22 32; do
    mkdir -p "$out/$size"
    cp "$theme/${size}x${size}/$place.png" "$out/$size/$action.png"
    echo "    <file>icons/$size/$action.png</file>" >>"$qrc"
  done
done <<'LIST'
add actions/document-new
copy-add actions/edit-copy
modify actions/document-properties
delete actions/edit-delete
split actions/edit-cut
export mimetypes/x-office-spreadsheet
import actions/document-open
print actions/document-print
print-labels mimetypes/x-office-address-book
design categories/applications-graphics
close actions/process-stop
exit actions/system-log-out
lock actions/system-lock-screen
staff apps/system-users
categories places/folder
dispose places/user-trash
lend actions/go-next
return actions/go-previous
repair categories/preferences-system
depreciation apps/accessories-calculator
backup devices/media-floppy
help apps/help-browser
search actions/edit-find
refresh actions/view-refresh
choose actions/go-jump
clear-all actions/edit-clear
restore-defaults actions/edit-undo
add-picture mimetypes/image-x-generic
save actions/document-save
preview actions/document-print-preview
page-setup actions/document-properties
undo actions/edit-undo
redo actions/edit-redo
select actions/edit-select-all
text mimetypes/text-x-generic
line actions/format-justify-fill
rectangle mimetypes/x-office-drawing
picture mimetypes/image-x-generic
barcode mimetypes/x-office-address-book
align actions/format-justify-left
add-band actions/list-add
remove-band actions/list-remove
initialise mimetypes/x-office-document-template
LIST
{
  echo '  </qresource>'
  echo '</RCC>'
} >>"$qrc"
