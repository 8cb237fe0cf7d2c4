#pragma once
// ImportFromExcel: the shared steps of every Excel import (staff, assets,
// suppliers, items, stock counts). The workbook is read with the one reader,
// its titles are checked, then every row is checked in sheet order before
// anything is written; the first bad row stops the import with a message
// naming its row number. Only then are all rows written in one transaction,
// so a failure leaves the table as it was and a rerun does not stop on
// half-imported rows. Reading, checks and writes run on a thread of their
// own (the checks and writes through a connection of that thread) when
// another thread can read what the main connection reads.
#include "basedata/workbook.h"
#include "core/msg.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

// One data row of the workbook, read by column title.
class ImportRow {
  public:
    ImportRow(const WorkbookTable& table, const WorkbookRow& row) : m_table(table), m_row(row) {}
    // The row number in the sheet (the first data row is normally 2).
    int number() const { return m_row.number; }
    // The cell as it is in the workbook.
    QString raw(const QString& title) const;
    // The cell with blanks trimmed.
    QString text(const QString& title) const;

  private:
    const WorkbookTable& m_table;
    const WorkbookRow& m_row;
};

// A key that compares as the database compares text columns (COLLATE NOCASE
// folds only ASCII letters), for checking codes against earlier rows.
QString NocaseKey(const QString& text);

// The columns and rules of one import.
class ExcelImportRules {
  public:
    virtual ~ExcelImportRules() = default;
    // The column titles the workbook must have, in the template's order.
    virtual QStringList titles() const = 0;
    // Runs once before the first row is checked (reads lookups). Throws DbError.
    virtual void prepare(QSqlDatabase db) { Q_UNUSED(db); }
    // Checks one row, in sheet order; returns the reason that follows
    // "第" + row number in the message, or an empty text when the row is good.
    // Throws DbError.
    virtual QString check(const ImportRow& row) = 0;
    // Writes one checked row, inside the import's transaction. Throws DbError.
    virtual void write(QSqlDatabase db, const ImportRow& row) = 0;
    // Drops what prepare() holds on its connection (prepared statements)
    // once the import ended; the import may run on another thread with a
    // connection of its own, closed after this.
    virtual void finish() {}
    // What a sheet without data rows reports instead of "0 rows imported";
    // empty for that report.
    virtual QString noRowsMessage() const { return {}; }
};

enum class ImportPhase {
    Reading,  // the workbook, in bytes of its data
    Checking, // "检验导入数据的正确性...", in rows
    Writing   // "导入进度：", in rows
};
// Called on the calling thread now and then while reading, checking and
// writing (after each row when the rows are checked and written on that
// thread; else at least at the end of the checks and before the commit,
// which wait for its answer): the phase, the work done and the work in all.
// Returning false cancels the import; nothing is written (rows written so
// far are rolled back).
using ImportProgress = std::function<bool(ImportPhase phase, qint64 done, qint64 total)>;

// What the import ended with, as the message to show.
struct ImportOutcome {
    bool ok = false;
    int imported = 0;
    QString caption;
    QString text;
    MsgIcon icon = MsgIcon::None;
    bool exception = false; // shown with Msg::exception (unreadable file, database error)
    bool cancelled = false; // the user cancelled: nothing was written, nothing to show
    void show() const;
};

ImportOutcome ImportFromExcel(const QString& path, ExcelImportRules& rules,
                              const ImportProgress& progress = {});

// Reads a workbook (Workbook::read) on a thread of its own while the calling
// thread runs its event loop and passes the reader's progress on (in bytes of
// the file's data); `progress` returning false cancels the read: false then
// with *cancelled set. Also used by the stocktaking import.
bool ReadWorkbookBeside(const QString& path, WorkbookTable* table, QString* error,
                        const std::function<bool(qint64 done, qint64 total)>& progress, bool* cancelled);

// Frees a table's cells on a thread of their own (a large sheet's take a
// tenth of a second) when the guard goes.
class WorkbookTableRelease {
  public:
    explicit WorkbookTableRelease(WorkbookTable* table) : m_table(table) {}
    ~WorkbookTableRelease();
    WorkbookTableRelease(const WorkbookTableRelease&) = delete;
    WorkbookTableRelease& operator=(const WorkbookTableRelease&) = delete;

  private:
    WorkbookTable* m_table;
};
