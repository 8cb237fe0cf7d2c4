#pragma once
// Export of a list grid to an Excel workbook (.xlsx, written by libxlsxwriter):
// the grid's visible columns that have a field, in grid order, one header
// block from the captions ("|" separates header levels) and the rows of the
// grid's query in its order, 65536 rows per sheet with the header repeated.
// An amount is a number cell holding the figure its column shows (to the
// cent) where a number shows that figure exactly (15 significant digits),
// else the text its column's format would show. Every export (the
// lists' 导出, 资产数据导出到Excel, the reports' tables) goes through
// write(): the workbook takes the user's file's place only when read back
// whole (WorkbookCheck), and a failure of libxlsxwriter's temporary files
// names the temporary folder.
#include "core/savefile.h"
#include "widgets/gridmodel.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>

namespace Background {
class Job;
}

class DataGrid;
class QWidget;

// A merged block of header cells, 0-based, both ends included.
struct HeaderMerge {
    int firstRow, firstCol, lastRow, lastCol;
    bool operator==(const HeaderMerge&) const = default;
};

// The header block computed from the captions: the text of every cell
// (empty where a merge covers it) and merge rectangles that never overlap.
struct HeaderLayout {
    int levels = 1;
    QList<QStringList> rows; // rows[level][column]
    QList<HeaderMerge> merges;
};

// Splits each caption at "|" into levels; a caption with fewer parts repeats
// its last part downwards. Equal neighbouring texts under the same upper
// levels merge across, repeated parts merge down, one rectangle at a time.
HeaderLayout layoutHeader(const QStringList& captions);

// One exported column.
struct ExportField {
    QString field;
    QString caption;
    int widthPx = 80;
    GridFormat format = GridFormat::Text; // Auto is taken as Text
};

// The rows to export: a select statement with its bound values, in order.
struct ExportSource {
    QSqlDatabase db;
    QString sql;
    QVariantList params;
};

class TDBGridToExcel : public QObject {
    Q_OBJECT
  public:
    static constexpr int MaxFields = 255;
    static constexpr int MaxSheetRows = 65536; // header rows included
    static constexpr int ProgressStep = 1000;

    // The owner shows the progress while an export runs (none when null).
    explicit TDBGridToExcel(QWidget* owner = nullptr);

    // The workbook to write; ExportGrid asks for one when it is empty. A name
    // set here rather than chosen (chooseFile) replaces what stands there
    // when the export starts.
    QString FileName;

    // Exports the grid's visible columns with a field. Returns the data rows
    // written; 0 when nothing was written (message shown where the user must
    // know why; a cancelled file choice or export shows none). The rows are
    // read and written on another thread with its own connection while the
    // progress (with 取消) shows. Throws DbError when reading fails.
    int ExportGrid(DataGrid* grid);
    int ExportDataSet(const ExportSource& source, const QList<ExportField>& fields);
    // Stops a running export: no file is left at FileName (one that was
    // there stays as it was). Safe from any thread, e.g. from a slot
    // connected directly to work().
    void cancel();

    // Asks for the target (".xlsx" added when it has no suffix, the question
    // about replacing asked of that final name: SaveFile) and keeps it in
    // FileName; the export then replaces only what stood there when the
    // user agreed. False when cancelled.
    bool chooseFile();
    // Replaces the save dialog (tests): returns the name as if typed in it.
    // An empty chooser brings the dialog back.
    using FileChooser = std::function<QString(QWidget* owner)>;
    static void setFileChooser(FileChooser chooser);

  signals:
    // The rows to write (-1 while a long list is still being counted), then
    // every ProgressStep rows written (emitted on the thread that writes),
    // then the end.
    void workBegin(int total);
    void work(int written);
    void workEnd();

  private:
    int write(const ExportSource& source, const QList<ExportField>& fields, int total);
    QWidget* m_owner;
    SaveFile::Choice m_choice; // the last choice, until an export used it
    std::atomic<bool> m_cancelled{false};
    std::shared_ptr<Background::Job> m_job;
};
