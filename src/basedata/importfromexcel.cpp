/*
 * Implements the shared Excel import: ReadWorkbookBeside reads the workbook on a worker thread,
 * ImportFromExcel checks the titles and the empty-sheet case, then checkAndWrite runs the rules'
 * prepare and check over every row before writing any of them inside one transaction. When
 * Background::canReadBeside allows it, checkAndWriteBeside runs that same checkAndWrite on a
 * worker with a connection of its own, handing progress and cancels across through a mutex-guarded
 * Shared block. Every path ends in an ImportOutcome whose show() picks the kind of message; a
 * cancel gives an outcome that shows nothing.
 */
#include "importfromexcel.h"

#include "db/background.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/sqlext.h"
#include "db/text.h"

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

// ImportFromExcel has already refused a workbook missing any of rules.titles(), so a title from
// those rules resolves to a column.
QString ImportRow::raw(const QString& title) const {
    return m_table.cell(m_row, m_table.column(title));
}

QString ImportRow::text(const QString& title) const {
    return Text::trim(raw(title));
}

// Lowercases only code points below 128, so "ABC" and "abc" share a key while "Ä" and "ä" do not,
// as under COLLATE NOCASE.
QString NocaseKey(const QString& text) {
    QString k = text;
    for (QChar& c : k)
        if (c.unicode() < 128) c = c.toLower();
    return k;
}

// An exception outcome shows only its text; the caption and icon are used only for the ordinary
// message.
void ImportOutcome::show() const {
    if (cancelled) return;
    if (exception)
        Msg::exception(text);
    else
        Msg::show(caption, text, icon);
}

namespace {
// `exception` is true for unreadable files and database errors and false for a refused row or a
// missing column; it picks Msg::exception when the outcome is shown.
ImportOutcome failure(const QString& text, bool exception) {
    ImportOutcome o;
    o.caption = QStringLiteral("提示");
    o.text = text;
    o.icon = MsgIcon::Warning;
    o.exception = exception;
    return o;
}

ImportOutcome cancelledImport() {
    ImportOutcome o;
    o.cancelled = true;
    return o;
}

// Leaves the transaction's body, which then rolls back.
struct ImportCancelled : std::exception {};

// Runs `body` in one transaction that takes the write lock at its start.
using Transaction = std::function<bool(const std::function<void()>& body, QString* error)>;

// The checks run before, and outside, the transaction: prepare once, then each row in sheet order.
// The first non-empty reason stops everything; e.g. sheet row 5 with reason R gives
// "要导入的EXCEL数据中，第5R".
ImportOutcome checkAndWrite(QSqlDatabase db, ExcelImportRules& rules, const WorkbookTable& table,
                            const ImportProgress& progress, const Transaction& transaction) {
    const int total = int(table.rows.size());
    try {
        rules.prepare(db);
        for (int i = 0; i < total; ++i) {
            const QString reason = rules.check(ImportRow(table, table.rows[i]));
            if (!reason.isEmpty())
                return failure(
                    QStringLiteral("要导入的EXCEL数据中，第%1%2").arg(table.rows[i].number).arg(reason),
                    false);
            // A cancel during the checks returns before the transaction has started.
            if (progress && !progress(ImportPhase::Checking, i + 1, total)) return cancelledImport();
        }
    } catch (const DbError& e) {
        return failure(e.message(), true);
    }
    bool cancelled = false;
    QString error;
    const bool written = transaction(
        [&] {
            for (int i = 0; i < total; ++i) {
                rules.write(db, ImportRow(table, table.rows[i]));
                if (progress && !progress(ImportPhase::Writing, i + 1, total)) {
                    cancelled = true;
                    throw ImportCancelled();
                }
            }
        },
        &error);
    if (cancelled) return cancelledImport();
    if (!written) return failure(error, true);
    ImportOutcome o;
    o.ok = true;
    // All rows were written, so the count is the table's row count.
    o.imported = total;
    o.caption = QStringLiteral("提醒");
    o.text = QStringLiteral("数据导入成功！本次共导入数据 %1 条。").arg(total);
    o.icon = MsgIcon::Information;
    return o;
}

// The checks and writes on a thread of their own, through a connection of
// that thread, while the window's thread runs the progress. The progress
// sees the work now and then; at the end of the checks and before the
// commit the thread waits for the window's answer, so a 取消 given up to
// then still writes nothing.
ImportOutcome checkAndWriteBeside(const QSqlDatabase& like, ExcelImportRules& rules,
                                  const WorkbookTable& table, const ImportProgress& progress) {
    // phase, done and total are the worker's last report; waiting is set while the worker blocks
    // for an answer, answer is the window thread's go-ahead for that report, and stop records a
    // cancel. Every field is read and written under `lock`.
    struct Shared {
        std::mutex lock;
        std::condition_variable answered;
        ImportPhase phase = ImportPhase::Checking;
        qint64 done = 0, total = 0;
        bool waiting = false, answer = false, stop = false;
    } shared;
    // The worker opens its own connection to the same database with the same options, since a Qt
    // database connection is used only on the thread that created it.
    const QString path = like.databaseName(), options = like.connectOptions();
    // Called on the worker after each row.
    const ImportProgress report = [&](ImportPhase phase, qint64 done, qint64 total) {
        std::unique_lock<std::mutex> hold(shared.lock);
        shared.phase = phase;
        shared.done = done;
        shared.total = total;
        // Mid-phase reports, or any report without a progress callback, return at once. Only the
        // last row of a phase blocks: with 100 rows, Checking 100/100 waits before the transaction
        // and Writing 100/100 waits before the commit, so a cancel up to then writes nothing.
        if (done < total || !progress) return !shared.stop;
        shared.waiting = true;
        shared.answer = false;
        shared.answered.wait(hold, [&] { return shared.answer || shared.stop; });
        shared.waiting = false;
        return !shared.stop;
    };
    ImportOutcome outcome;
    Background::runBeside(
        [&] {
            try {
                Background::Connection connection(path, options);
                outcome =
                    checkAndWrite(connection.db(), rules, table, report,
                                  [&](const std::function<void()>& body, QString* why) {
                                      return Background::immediateTransaction(connection.db(), body, why);
                                  });
                // finish runs while the worker's connection is still open, so what prepare holds
                // on it is dropped before the connection closes.
                rules.finish();
            } catch (const DbError& e) {
                rules.finish();
                outcome = failure(e.message(), true);
            }
        },
        [&] {
            // Copies the worker's position under the lock, then calls progress without it, so the
            // worker is not held while the dialog runs.
            if (!progress) return;
            ImportPhase phase;
            qint64 done, total;
            {
                std::lock_guard<std::mutex> hold(shared.lock);
                phase = shared.phase;
                done = shared.done;
                total = shared.total;
                if (shared.stop) return;
            }
            const bool goOn = progress(phase, done, total);
            std::lock_guard<std::mutex> hold(shared.lock);
            if (!goOn) shared.stop = true;
            // The answer counts for the row it was asked about.
            if (shared.waiting && shared.phase == phase && shared.done == done) shared.answer = true;
            shared.answered.notify_all();
        },
        20);
    return outcome;
}
} // namespace

// The reader stores its counts in atomics that the calling thread forwards. After a finished read
// one last report of total/total fills the bar and gives a last chance to cancel. A cancel from
// either side returns false with *cancelled set and the error cleared.
bool ReadWorkbookBeside(const QString& path, WorkbookTable* table, QString* error,
                        const std::function<bool(qint64 done, qint64 total)>& progress, bool* cancelled) {
    *cancelled = false;
    std::atomic<qint64> readDone{0}, readTotal{0};
    std::atomic<bool> stop{false};
    bool read = false, readerCancelled = false;
    Background::runBeside(
        [&] {
            read = Workbook::read(
                path, table, error,
                [&](qint64 done, qint64 total) {
                    readDone = done;
                    readTotal = total;
                    return !stop.load();
                },
                &readerCancelled);
        },
        [&] {
            if (progress && !stop && !progress(readDone, readTotal)) stop = true;
        });
    if (read && progress && !stop && !progress(readTotal, readTotal)) stop = true;
    if (stop || readerCancelled) {
        *cancelled = true;
        if (error) error->clear();
        return false;
    }
    return read;
}

// Moving the table into a local of the lambda destroys its cells there. ImportFromExcel declares
// the guard after the table, so it runs before the table itself is destroyed.
WorkbookTableRelease::~WorkbookTableRelease() {
    WorkbookTable* table = m_table;
    Background::runBeside([table] { const WorkbookTable gone = std::move(*table); });
}

ImportOutcome ImportFromExcel(const QString& path, ExcelImportRules& rules, const ImportProgress& progress) {
    WorkbookTable table;
    const WorkbookTableRelease release(&table);
    QString error;
    bool cancelled = false;
    // The workbook is read on a thread of its own (the longest part of a
    // large import); its progress and a cancel pass through this thread.
    const bool read = ReadWorkbookBeside(
        path, &table, &error,
        [&](qint64 done, qint64 total) { return !progress || progress(ImportPhase::Reading, done, total); },
        &cancelled);
    if (cancelled) return cancelledImport();
    if (!read) return failure(error, true);
    const int total = int(table.rows.size());
    // An empty first sheet imports nothing; any other sheet needs every title.
    if (total > 0 || !table.titles.isEmpty()) {
        for (const QString& title : rules.titles())
            if (table.column(title) < 0)
                return failure(QStringLiteral("要导入的EXCEL数据中缺少“%1”栏，不能导入！").arg(title), false);
    }
    // An empty sheet without a noRowsMessage falls through and checkAndWrite reports 0 rows
    // imported.
    if (total == 0 && !rules.noRowsMessage().isEmpty()) {
        ImportOutcome o;
        o.ok = true;
        o.caption = QStringLiteral("提醒");
        o.text = rules.noRowsMessage();
        o.icon = MsgIcon::Information;
        return o;
    }
    const QSqlDatabase db = DM->ADOC1();
    // Without a second reader the checks and writes run here under DM->transaction, with progress
    // after each row.
    if (!Background::canReadBeside(db))
        return checkAndWrite(db, rules, table, progress, [](const std::function<void()>& body, QString* why) {
            return DM->transaction(body, why);
        });
    return checkAndWriteBeside(db, rules, table, progress);
}
