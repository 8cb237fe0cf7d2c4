#include "pendinglines.h"

#include "db/kvdata.h"
#include "db/sql.h"
#include "movements/recordno.h"

namespace PendingLines {

const Note& inbound() {
    static const Note n{QStringLiteral("RK"), QStringLiteral("rkinfo"), QStringLiteral("rkdh"),
                        QStringLiteral("rkid_bak")};
    return n;
}
const Note& outbound() {
    static const Note n{QStringLiteral("CK"), QStringLiteral("ckinfo"), QStringLiteral("ckdh"),
                        QStringLiteral("ckid_bak")};
    return n;
}
const Note& count() {
    static const Note n{QStringLiteral("PD"), QStringLiteral("pdinfo"), QStringLiteral("pddh"),
                        QStringLiteral("pdid_bak")};
    return n;
}

QString freeNumber(QSqlDatabase db, const Note& note, const QString& proposed, const QString& ownKey,
                   const QString& computerName, const QDate& date) {
    const QString others =
        QStringLiteral("SELECT 1 FROM %1 WHERE %2=? AND %3<>?")
            .arg(Sql::ident(note.lines), Sql::ident(note.numberColumn), Sql::ident(note.keyColumn));
    QString number = proposed;
    for (;;) {
        number = BumpRecordNo(RecordNo::kind(note.prefix), number, date);
        const QString k = ownKey.isEmpty() ? key(number, computerName) : ownKey;
        if (!Sql::exists(db, others, {number, k})) return number;
        number = RecordNo::following(number);
    }
}

QString propose(const Note& note, const QDate& date, const QString& computerName) {
    const QString proposed = NextRecordNo(RecordNo::kind(note.prefix), date);
    try {
        return freeNumber(DM->ADOC1(), note, proposed, QString(), computerName, date);
    } catch (const RecordNo::ExhaustedError&) {
        throw DbError(RecordNo::Exhausted);
    }
}

void rekeyIn(QSqlDatabase db, const Note& note, const QString& fromKey, const QString& number,
             const QString& computerName) {
    Sql::exec(db,
              QStringLiteral("UPDATE %1 SET %2=?, %3=? WHERE %3=?")
                  .arg(Sql::ident(note.lines), Sql::ident(note.numberColumn), Sql::ident(note.keyColumn)),
              {number, key(number, computerName), fromKey});
}

bool rekey(const Note& note, const QString& oldNumber, const QString& newNumber, const QString& computerName,
           QString* error) {
    if (oldNumber == newNumber) return true;
    return DM->transaction(
        [&] { rekeyIn(DM->ADOC1(), note, key(oldNumber, computerName), newNumber, computerName); }, error);
}

bool removeAll(const Note& note, const QString& number, const QString& computerName, QString* error) {
    return DM->transaction(
        [&] {
            Sql::exec(DM->ADOC1(),
                      QStringLiteral("DELETE FROM %1 WHERE %2=?")
                          .arg(Sql::ident(note.lines), Sql::ident(note.keyColumn)),
                      {key(number, computerName)});
        },
        error);
}

qint64 lineCount(const Note& note, const QString& number, const QString& computerName) {
    return Sql::count(DM->ADOC1(),
                      QStringLiteral("SELECT count(*) FROM %1 WHERE %2=?")
                          .arg(Sql::ident(note.lines), Sql::ident(note.keyColumn)),
                      {key(number, computerName)});
}

} // namespace PendingLines
