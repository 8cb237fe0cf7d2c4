/*
 * Proposes and rekeys count-note numbers through the shared pending-line store, and saves a count
 * note. The save reads the pending lines under the note's own key, applies each line's difference
 * through StockLedger, moves the lines to the final number and inserts the header, all inside one
 * RunNumberedSave body.
 */
#include "countnote.h"

#include "consumables/ledger.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "movements/recordno.h"

#include <QSqlQuery>

namespace Count {

QString proposeNumber(const QDate& date, const QString& computerName) {
    return PendingLines::propose(LineKind::Count, date, computerName);
}

bool rekeyPending(const QString& oldNumber, const QString& newNumber, const QString& computerName,
                  QString* error) {
    return PendingLines::rekey(LineKind::Count, oldNumber, newNumber, computerName, error);
}

SaveResult save(const NoteHeader& in) {
    SaveResult r;
    // A counter that is blank or only whitespace is refused before any database work is done.
    const QString pdr = Text::trim(in.pdr);
    if (pdr.isEmpty()) {
        r.error = NoCounter;
        return r;
    }
    const QString ownKey = lineKey(in.pddh, in.computerName);
    QString error;
    // Any throw from the body ends the save; RunNumberedSave then returns false with error set.
    const auto body = [&] {
        const QSqlDatabase db = DM->ADOC1();
        QList<QPair<QString, qint64>> lines;
        QSqlQuery q = Sql::exec(
            db, QStringLiteral("SELECT wpbh, yksl FROM pdinfo WHERE pdid_bak=? ORDER BY rowid"), {ownKey});
        while (q.next())
            lines.append({q.value(0).toString(), q.value(1).toLongLong()});
        if (lines.isEmpty()) throw DbError(NoLines);
        // The difference recorded at picking, bound as a signed integer.
        StockLedger ledger(db);
        for (const auto& [wpbh, difference] : lines)
            ledger.count(wpbh, difference);
        // freeNumber yields the number the note is saved under, which can differ from in.pddh; the
        // rekeyed lines and the header both use this value.
        const QString pddh =
            PendingLines::freeNumber(db, LineKind::Count, in.pddh, ownKey, in.computerName, in.pdrq);
        PendingLines::rekeyIn(db, LineKind::Count, ownKey, pddh, in.computerName);
        Sql::exec(db, QStringLiteral("INSERT INTO pdd (pddh, pdrq, pdr, czy, bz) VALUES (?, ?, ?, ?, ?)"),
                  {pddh, in.pdrq.toString(QStringLiteral("yyyy-MM-dd")), pdr, in.czy, Text::trim(in.bz)});
        r.pddh = pddh;
    };
    const bool ok = RecordNo::RunNumberedSave(body, &error);
    if (!ok) {
        // The result is reset so that a failed save never returns a pddh set inside the body.
        r = SaveResult();
        r.error = error;
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace Count
