#pragma once
// The one workbook reader of every import: the first sheet of an .xlsx
// (libzip + QXmlStreamReader, parts streamed), a legacy .xls (BIFF8 in a
// compound file, read by our own bounds-checked reader) or a .csv (UTF-8 with
// or without BOM, else GBK). The first non-empty row holds the column titles;
// every later non-empty row is one record, kept with its row number in the
// sheet so messages can name it. Cells come back as text: numbers in their
// shortest form ("12", "3.5"), date cells as "yyyy-MM-dd" (with " HH:mm:ss"
// when they carry a time), booleans as "TRUE"/"FALSE", errors as the
// spreadsheet shows them ("#DIV/0!"). A formula cell gives the result stored
// with it.
//
// A broken, truncated or hostile file never crashes the reader: it fails
// with a message naming the file and the reason. One budget covers the whole
// workbook (cells kept, characters of text kept), and a cell's text may hold
// at most MaxCellChars characters, as in the spreadsheet programs themselves:
// a longer one refuses the file with a message naming its row and column.
// An .xlsx part is read only up to MaxPartBytes unpacked and its elements
// nest at most MaxDepth deep, so a small package can cost neither much time
// nor memory.
//
// Cells are held compactly: all their text in a few large blocks, each cell
// a 64-bit reference into them, each row a range of cells; a workbook at the
// budget's limits stays well under 300 MB.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

class QFile;

struct WorkbookRow {
    int number = 0;    // row number in the sheet, 1-based as the spreadsheet shows it
    quint32 first = 0; // its first cell among the table's cells
    int count = 0;     // its cells, up to the last one that is not blank
};

class WorkbookTable {
  public:
    QStringList titles; // the title row, trimmed
    QList<WorkbookRow> rows;

    // Index of the column with this title (trimmed, exact), or -1.
    int column(const QString& title) const;
    // The cell of a row in a column, or an empty text when the row is shorter.
    QString cell(const WorkbookRow& row, int column) const;
    // Every cell of a row, up to its last one that is not blank.
    QStringList cells(const WorkbookRow& row) const;

    // For the reader: a text kept in the table (at most 65535 characters),
    // referred to by the number returned; 0 is the empty text.
    using TextRef = quint64;
    TextRef keep(QStringView text);
    QStringView text(TextRef ref) const;
    static qsizetype length(TextRef ref) { return qsizetype(ref & 0xFFFF); }
    // Appends a data row of kept texts.
    void appendRow(int number, const QList<TextRef>& cells);

  private:
    QList<QString> m_blocks;
    QList<TextRef> m_cells;
};

namespace Workbook {
// The longest text of one cell, as spreadsheet programs allow it.
constexpr int MaxCellChars = 32767;
// The workbook's budget: cells kept (shared strings count as cells, padding
// between cells too) and characters of text kept (shared strings and every
// cell's text).
constexpr qint64 MaxCells = 3'000'000;
constexpr qint64 MaxTextChars = 32'000'000;
// The largest file read at all.
constexpr qint64 MaxFileBytes = 64LL * 1024 * 1024;
// The most bytes an .xlsx part (sheet, shared strings, styles…) may unpack to.
constexpr qint64 MaxPartBytes = 256LL * 1024 * 1024;
// How deep the elements of an .xlsx part may nest.
constexpr int MaxDepth = 64;

// Called now and then while reading with the work done and the work in all
// (in bytes of the file's data); returning false cancels the read.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Reads the first sheet of the file. Returns false with the message to show
// ("无法读取文件“…”：" + reason) when the file cannot be read; returns false
// with *cancelled set (and no message) when the progress callback cancelled.
bool read(const QString& path, WorkbookTable* table, QString* error, const Progress& progress = {},
          bool* cancelled = nullptr);

// Opens a file for reading; false with the reason (as read() gives it after
// "无法读取文件“…”："): one for a missing file, another for a file that is
// there but cannot be read.
bool open(QFile* file, QString* reason);

// A date typed or stored in a cell, as "yyyy-MM-dd": accepts "2024-1-5",
// "2024/01/05", "2024.1.5", and the same followed by a time. An empty (or
// blank) cell gives an empty text; text that is no date gives nothing.
std::optional<QString> normalizeDate(const QString& text);
} // namespace Workbook
