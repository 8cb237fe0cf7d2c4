#pragma once
// Shared by the workbook reader's formats (workbook.cpp, workbook_xlsx.cpp,
// workbook_xls.cpp); not for use outside the reader.
#include "basedata/workbook.h"

#include <QElapsedTimer>

namespace WorkbookReader {

// A failure while reading; caught once at the top and turned into the message.
struct ReadFailure {
    QString reason;
};
// The progress callback asked to stop.
struct ReadCancelled {};

[[noreturn]] void fail(const QString& reason);

// The reasons, as the message shows them after "无法读取文件“…”：".
QString brokenWorkbook();
QString unsupportedFormat();
QString passwordProtected();
QString fileTooLarge();
QString tooManyCells();
QString tooMuchText();
QString dataTooLong(qint64 limitBytes);
QString partTooLarge();
QString nestedTooDeep();
QString outOfMemory();
QString emptyFile();
// Fails naming the cell (row 1-based, column 0-based) whose text is too long.
[[noreturn]] void failOverlong(int row, int column);

// The one budget of a workbook and the caller's progress callback.
class Budget {
  public:
    explicit Budget(const Workbook::Progress& progress) : m_progress(progress) { m_timer.start(); }

    void keepCells(qint64 n) {
        m_cells += n;
        if (m_cells > Workbook::MaxCells) fail(tooManyCells());
    }
    void keepText(qint64 chars) {
        m_text += chars;
        if (m_text > Workbook::MaxTextChars) fail(tooMuchText());
    }
    // Reports progress (the first time, then at most every 50 ms); throws
    // ReadCancelled when the callback asks to stop.
    void progress(qint64 done, qint64 total) {
        if (!m_progress || (!m_first && m_timer.elapsed() < 50)) return;
        m_first = false;
        m_timer.restart();
        if (!m_progress(qMin(done, total), total)) throw ReadCancelled{};
    }

  private:
    Workbook::Progress m_progress;
    QElapsedTimer m_timer;
    bool m_first = true;
    qint64 m_cells = 0;
    qint64 m_text = 0;
};

// Collects the rows of a sheet, in increasing row order: skips empty ones,
// takes the first non-empty one as titles, counts cells against the budget.
// Text is counted by the format reader as each cell is read.
class TableBuilder {
  public:
    TableBuilder(WorkbookTable* table, Budget* budget) : m_table(table), m_budget(budget) {}
    // `counted`: the reader already counted the row's cells, padding included.
    void addRow(int number, QList<WorkbookTable::TextRef> cells, bool counted = false);

  private:
    WorkbookTable* m_table;
    Budget* m_budget;
    bool m_haveTitles = false;
};

// Numbers in their shortest form with 15 significant digits, as shown.
QString numberText(double v);
// A spreadsheet serial number as a date ("yyyy-MM-dd") or, with a time part,
// a date-time.
QString serialDateText(double serial, bool date1904);
// Whether a number format shows a date.
bool isDateFormatCode(QString code);
bool isBuiltInDateFormat(int id);

void readXlsx(const QString& path, WorkbookTable* table, Budget* budget);
void readXls(const QString& path, WorkbookTable* table, Budget* budget);

} // namespace WorkbookReader
