/*
 * Handles note numbers while a note's lines are still pending. propose takes the day's next number
 * and makes it free. freeNumber and rekeyIn run inside the caller's transaction, while rekey wraps
 * rekeyIn in a transaction of its own.
 */
#include "pendinglines.h"

#include "db/kvdata.h"
#include "db/sql.h"
#include "movements/recordno.h"

namespace PendingLines {

// Count, and any value not listed, gets PD.
QString prefix(LineKind kind) {
    switch (kind) {
    case LineKind::Inbound:
        return QStringLiteral("RK");
    case LineKind::Outbound:
        return QStringLiteral("CK");
    case LineKind::Count:
        break;
    }
    return QStringLiteral("PD");
}

QString freeNumber(QSqlDatabase db, LineKind kind, const QString& proposed, const QString& ownKey,
                   const QString& computerName, const QDate& date) {
    const NoteLines::Tables& t = NoteLines::tables(kind);
    // Finds lines that carry the number under a key other than the given one.
    const QString others = QStringLiteral("SELECT 1 FROM %1 WHERE %2=? AND %3<>?")
                               .arg(Sql::ident(t.lines), Sql::ident(t.numberColumn), Sql::ident(t.keyColumn));
    QString number = proposed;
    for (;;) {
        // Each round lets BumpRecordNo settle the candidate and then tests it against other keys'
        // lines. A clash moves to the following number, so the loop ends only by returning or by a
        // throw.
        number = BumpRecordNo(RecordNo::kind(prefix(kind)), number, date);
        // With no ownKey, each candidate is tested with the key it would give, so lines already
        // stored under that number and computer name do not block it.
        const QString k = ownKey.isEmpty() ? PendingKey{number, computerName}.key() : ownKey;
        if (!Sql::exists(db, others, {number, k})) return number;
        number = RecordNo::following(number);
    }
}

QString propose(LineKind kind, const QDate& date, const QString& computerName) {
    const QString proposed = NextRecordNo(RecordNo::kind(prefix(kind)), date);
    try {
        return freeNumber(DM->ADOC1(), kind, proposed, QString(), computerName, date);
    } catch (const RecordNo::ExhaustedError&) {
        throw DbError(RecordNo::Exhausted);
    }
}

void rekeyIn(QSqlDatabase db, LineKind kind, const QString& fromKey, const QString& number,
             const QString& computerName) {
    const NoteLines::Tables& t = NoteLines::tables(kind);
    Sql::exec(db,
              QStringLiteral("UPDATE %1 SET %2=?, %3=? WHERE %3=?")
                  .arg(Sql::ident(t.lines), Sql::ident(t.numberColumn), Sql::ident(t.keyColumn)),
              {number, PendingKey{number, computerName}.key(), fromKey});
}

bool rekey(LineKind kind, const QString& oldNumber, const QString& newNumber, const QString& computerName,
           QString* error) {
    // The same number has nothing to move, so no transaction is opened.
    if (oldNumber == newNumber) return true;
    return DM->transaction(
        [&] {
            rekeyIn(DM->ADOC1(), kind, PendingKey{oldNumber, computerName}.key(), newNumber, computerName);
        },
        error);
}

} // namespace PendingLines
