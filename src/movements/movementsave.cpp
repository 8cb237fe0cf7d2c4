/*
 * Wraps a movement save in one transaction of the main connection and turns the two kinds of
 * refusal into a message, while other failures become DbError. ReadRow reads one row as text,
 * keyed by lower-case column name.
 */
#include "movementsave.h"

#include "db/kvdata.h"
#include "db/sql.h"
#include "recordno.h"

#include <QSqlRecord>

std::optional<QString> RunMovementSave(const std::function<void()>& body) {
    std::optional<QString> refusal;
    QString error;
    const bool ok = DM->transaction(
        [&] {
            try {
                body();
            } catch (const MovementRefused& r) {
                refusal = r.message();
                // The exception is rethrown so the transaction sees a failure and rolls back; the
                // message stays in refusal.
                throw;
            } catch (const RecordNo::ExhaustedError&) {
                refusal = RecordNo::Exhausted;
                throw;
            }
        },
        &error);
    if (ok) return std::nullopt;
    if (refusal) return refusal;
    // A failure with no refusal recorded is a database error, thrown with the text the transaction
    // gave.
    throw DbError(error);
}

QString cardGoneMessage(const QString& zcbh) {
    return QStringLiteral("资产“%1”已不在资产资料中，未能保存！").arg(zcbh);
}

void ExpectOneCard(int affected, const QString& zcbh) {
    if (affected != 1) throw MovementRefused(cardGoneMessage(zcbh));
}

RowValues ReadRow(const QString& sql, const QVariantList& params) {
    QSqlQuery q = Sql::exec(DM->ADOC1(), sql, params);
    RowValues row;
    if (!q.next()) return row;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        row.insert(r.fieldName(i).toLower(), q.value(i).toString());
    return row;
}
