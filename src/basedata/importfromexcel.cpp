#include "importfromexcel.h"

#include "db/background.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"

#include <atomic>

QString ImportRow::raw(const QString& title) const {
    return WorkbookTable::cell(m_row, m_table.column(title));
}

QString ImportRow::text(const QString& title) const {
    return Text::trim(raw(title));
}

QString NocaseKey(const QString& text) {
    QString k = text;
    for (QChar& c : k)
        if (c.unicode() < 128) c = c.toLower();
    return k;
}

void ImportOutcome::show() const {
    if (cancelled) return;
    if (exception)
        Msg::exception(text);
    else
        Msg::show(caption, text, icon);
}

namespace {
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
} // namespace

ImportOutcome ImportFromExcel(const QString& path, ExcelImportRules& rules, const ImportProgress& progress) {
    WorkbookTable table;
    QString error;
    bool cancelled = false;
    // The workbook is read on a thread of its own (the longest part of a
    // large import); its progress and a cancel pass through this thread.
    std::atomic<qint64> readDone{0}, readTotal{0};
    std::atomic<bool> stop{false};
    bool read = false;
    Background::runBeside(
        [&] {
            read = Workbook::read(
                path, &table, &error,
                [&](qint64 done, qint64 total) {
                    readDone = done;
                    readTotal = total;
                    return !stop.load();
                },
                &cancelled);
        },
        [&] {
            if (progress && !stop && !progress(ImportPhase::Reading, readDone, readTotal)) stop = true;
        });
    if (read && progress && !stop && !progress(ImportPhase::Reading, readTotal, readTotal)) stop = true;
    if (stop) return cancelledImport();
    if (!read) return cancelled ? cancelledImport() : failure(error, true);
    const int total = int(table.rows.size());
    // An empty first sheet imports nothing; any other sheet needs every title.
    if (total > 0 || !table.titles.isEmpty()) {
        for (const QString& title : rules.titles())
            if (table.column(title) < 0)
                return failure(QStringLiteral("要导入的EXCEL数据中缺少“%1”栏，不能导入！").arg(title), false);
    }
    if (total == 0 && !rules.noRowsMessage().isEmpty()) {
        ImportOutcome o;
        o.ok = true;
        o.caption = QStringLiteral("提醒");
        o.text = rules.noRowsMessage();
        o.icon = MsgIcon::Information;
        return o;
    }
    const QSqlDatabase db = DM->ADOC1();
    try {
        rules.prepare(db);
        for (int i = 0; i < total; ++i) {
            const QString reason = rules.check(ImportRow(table, table.rows[i]));
            if (!reason.isEmpty())
                return failure(
                    QStringLiteral("要导入的EXCEL数据中，第%1%2").arg(table.rows[i].number).arg(reason),
                    false);
            if (progress && !progress(ImportPhase::Checking, i + 1, total)) return cancelledImport();
        }
    } catch (const DbError& e) {
        return failure(e.message(), true);
    }
    const bool written = DM->transaction(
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
    o.imported = total;
    o.caption = QStringLiteral("提醒");
    o.text = QStringLiteral("数据导入成功！本次共导入数据 %1 条。").arg(total);
    o.icon = MsgIcon::Information;
    return o;
}
