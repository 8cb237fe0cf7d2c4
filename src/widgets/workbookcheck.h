#pragma once
// The check of an exported workbook before it takes the user's file's place.
// libxlsxwriter writes every part of the package through temporary files and
// does not say when a write to one failed (a full temporary folder): the
// package it then makes is a valid zip whose parts are cut short. So the
// package is read back whole: its directory consistent, every entry giving
// all its bytes with the right CRC, every part other than a worksheet
// well-formed XML, and each worksheet ending with its closing tag and
// holding the rows written to it.
#include <QList>
#include <QString>

namespace WorkbookCheck {

// Whether the .xlsx at `path` is whole: the parts every workbook has, and
// worksheets 1 to rows.size() (no more), the i-th holding rows[i] rows.
bool isWhole(const QString& path, const QList<int>& rows);

} // namespace WorkbookCheck
