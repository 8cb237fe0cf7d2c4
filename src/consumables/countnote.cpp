#include "countnote.h"

#include "consumables/ledger.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "movements/recordno.h"

#include <QSqlQuery>

#include <limits>

namespace Count {

std::optional<LineFigures> figures(Money cost, qint64 bookStock, qint64 counted) {
    LineFigures f;
    f.cbj = cost.rounded(2);
    if (__builtin_sub_overflow(counted, bookStock, &f.yksl)) return std::nullopt;
    const std::optional<Money> value = f.cbj.times(f.yksl);
    if (!value) return std::nullopt;
    f.ykje = value->rounded(2);
    return f;
}

std::optional<qint64> parseCounted(const QString& text, QString* error) {
    const QString t = Text::trim(text);
    if (t.isEmpty()) return 0;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (!ok || n > std::numeric_limits<qint32>::max() || n < std::numeric_limits<qint32>::min()) {
        if (error) *error = QStringLiteral("输入的数据已经超过整型数据长度！整型数据长度只有10位。");
        return std::nullopt;
    }
    if (n < 0) {
        if (error) *error = NegativeRefused;
        return std::nullopt;
    }
    return n;
}

QString proposeNumber(const QDate& date, const QString& computerName) {
    return PendingLines::propose(PendingLines::count(), date, computerName);
}

bool rekeyPending(const QString& oldNumber, const QString& newNumber, const QString& computerName,
                  QString* error) {
    return PendingLines::rekey(PendingLines::count(), oldNumber, newNumber, computerName, error);
}

SaveResult save(const NoteHeader& in) {
    SaveResult r;
    const QString pdr = Text::trim(in.pdr);
    if (pdr.isEmpty()) {
        r.error = NoCounter;
        return r;
    }
    const QString ownKey = lineKey(in.pddh, in.computerName);
    QString error;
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
        const QString pddh =
            PendingLines::freeNumber(db, PendingLines::count(), in.pddh, ownKey, in.computerName, in.pdrq);
        PendingLines::rekeyIn(db, PendingLines::count(), ownKey, pddh, in.computerName);
        Sql::exec(db, QStringLiteral("INSERT INTO pdd (pddh, pdrq, pdr, czy, bz) VALUES (?, ?, ?, ?, ?)"),
                  {pddh, in.pdrq.toString(QStringLiteral("yyyy-MM-dd")), pdr, in.czy, Text::trim(in.bz)});
        r.pddh = pddh;
    };
    const bool ok = DM->transaction(
        [&] {
            try {
                body();
            } catch (const RecordNo::ExhaustedError&) {
                throw DbError(RecordNo::Exhausted);
            }
        },
        &error);
    if (!ok) {
        r = SaveResult();
        r.error = error;
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace Count
