#pragma once
// The one workbook reader of every import: the first sheet of an .xlsx
// (libzip + QXmlStreamReader), a legacy .xls (freexl) or a .csv (UTF-8 with or
// without BOM, else GBK). The first non-empty row holds the column titles;
// every later non-empty row is one record, kept with its row number in the
// sheet so messages can name it. Cells come back as text: numbers in their
// shortest form ("12", "3.5"), date cells as "yyyy-MM-dd" (with " HH:mm:ss"
// when they carry a time), booleans as "TRUE"/"FALSE". A broken, truncated or
// hostile file never crashes the reader: it fails with a message naming the
// file and the reason.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct WorkbookRow {
    int number = 0; // row number in the sheet, 1-based as the spreadsheet shows it
    QStringList cells;
};

class WorkbookTable {
  public:
    QStringList titles; // the title row, trimmed
    QList<WorkbookRow> rows;

    // Index of the column with this title (trimmed, exact), or -1.
    int column(const QString& title) const;
    // The cell of a row in a column, or an empty text when the row is shorter.
    static QString cell(const WorkbookRow& row, int column);
};

namespace Workbook {
// Reads the first sheet of the file. Returns false with the message to show
// ("无法读取文件“…”：" + reason) when the file cannot be read.
bool read(const QString& path, WorkbookTable* table, QString* error);

// A date typed or stored in a cell, as "yyyy-MM-dd": accepts "2024-1-5",
// "2024/01/05", "2024.1.5", and the same followed by a time. An empty (or
// blank) cell gives an empty text; text that is no date gives nothing.
std::optional<QString> normalizeDate(const QString& text);
} // namespace Workbook
