/*
 * Saves an outbound note without widgets, in one numbered transaction. It reads the pending lines
 * stored under the note's key and lowers each item's stock through StockLedger. It then makes the
 * note number free and moves the lines onto it, and writes the ckd header; a return also writes a
 * refund record and books the supplier's account. proposeNumber and rekeyPending pass straight to
 * PendingLines with the outbound kind. available combines the item's stored stock with the basket
 * and this note's pending quantities. save reads the lines under lineKey(ckdh, computerName), so
 * they must have been entered under that same number and computer name.
 */
#include "outboundnote.h"

#include "consumables/ledger.h"
#include "consumables/supplierrules.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "movements/recordno.h"

#include <QSqlQuery>

namespace Outbound {
namespace {
// One pending line as save reads it: the item code, the quantity taken out, and the line's amount.
struct Line {
    QString wpbh;
    qint64 sl = 0;
    Money zje;
};
} // namespace

QString proposeNumber(const QDate& date, const QString& computerName) {
    return PendingLines::propose(LineKind::Outbound, date, computerName);
}

bool rekeyPending(const QString& oldNumber, const QString& newNumber, const QString& computerName,
                  QString* error) {
    return PendingLines::rekey(LineKind::Outbound, oldNumber, newNumber, computerName, error);
}

SaveResult save(const NoteHeader& in) {
    SaveResult r;
    const QString gysmc = Text::trim(in.gysmc);
    // A non-empty trimmed supplier name is the only thing that makes the note a return; with an
    // empty name any supplier code passed in is dropped.
    const bool isReturn = !gysmc.isEmpty();
    // An issue carries no supplier; a return never goes out without its code.
    const QString gysbh = isReturn ? Text::trim(in.gysbh) : QString();
    if (isReturn && gysbh.isEmpty()) {
        r.error = UnknownSupplier;
        return r;
    }
    // Only the trimmed text equal to "现付" counts as cash; every other settlement text is treated
    // as on account.
    const bool cash = Text::trim(in.tkfs) == Cash;
    const QString ownKey = lineKey(in.ckdh, in.computerName);
    const QString date = in.ckrq.toString(QStringLiteral("yyyy-MM-dd"));
    const QString person = Text::trim(in.person);
    const QString cklx = Text::trim(in.cklx);
    const QString bz = Text::trim(in.bz);
    QString error;
    // The body runs under RecordNo::RunNumberedSave, and any DbError it throws ends up as r.error.
    const auto body = [&] {
        const QSqlDatabase db = DM->ADOC1();
        // The code is checked against the name again inside the transaction, so a supplier changed
        // since the dialog resolved it is refused.
        if (isReturn && !Suppliers::namesSupplier(db, gysbh, gysmc)) throw DbError(UnknownSupplier);
        QList<Line> lines;
        QSqlQuery q = Sql::exec(
            db, QStringLiteral("SELECT wpbh, sl, zje FROM ckinfo WHERE ckid_bak=? ORDER BY rowid"), {ownKey});
        while (q.next())
            lines.append({q.value(0).toString(), q.value(1).toLongLong(), Money::fromDb(q.value(2))});
        if (lines.isEmpty()) throw DbError(NoLines);

        StockLedger ledger(db);
        Money total;
        for (const Line& l : lines) {
            ledger.outbound(l.wpbh, l.sl);
            total += l.zje;
        }
        // Example: a return totalling 100 with a partial of 120, or of -5, is refused before any
        // number is taken.
        if (isReturn && (in.partial > total || in.partial < Money())) throw DbError(PartialAboveTotal);

        // ownKey keeps this entry's own lines from blocking the number; the number saved under may
        // differ from in.ckdh, so callers read r.ckdh.
        const QString ckdh =
            PendingLines::freeNumber(db, LineKind::Outbound, in.ckdh, ownKey, in.computerName, in.ckrq);
        PendingLines::rekeyIn(db, LineKind::Outbound, ownKey, ckdh, in.computerName);

        // Every amount column written, 0 where nothing applies; an issue has
        // no settlement kind.
        const Money due = isReturn ? total : Money();
        // Example: return on account, total 100, partial 30 gives due 100, refunded 30,
        // outstanding 70; a cash return gives 100/100/0; an issue gives 0/0/0.
        const Money refunded = !isReturn ? Money() : cash ? total : in.partial;
        const Money outstanding = due - refunded;
        const QString tkfs = !isReturn ? QString() : cash ? Cash : Text::trim(in.tkfs);
        // person goes to lyr for an issue and to jsr for a return; lybm is written only for an
        // issue.
        Sql::exec(
            db,
            QStringLiteral("INSERT INTO ckd (ckdh, ckrq, gysbh, gysmc, tkfs, cklx, lyr, lybm, ytje, yt, "
                           "wtje, jsr, czy, bz) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {ckdh, date, gysbh, isReturn ? gysmc : QString(), tkfs, cklx, isReturn ? QString() : person,
             isReturn ? QString() : Text::trim(in.lybm), due.toDb(), refunded.toDb(), outstanding.toDb(),
             isReturn ? person : QString(), in.czy, bz});

        if (isReturn) {
            // A refund record for cash and for a partial refund on account.
            if (cash || refunded > Money()) {
                // A refund number is taken only when a record is written; otherwise r.tkdh stays
                // empty.
                r.tkdh = BumpRecordNo(RecordNo::kind(QStringLiteral("TK")), in.tkdh, in.ckrq);
                Sql::exec(
                    db,
                    QStringLiteral("INSERT INTO gysytkinfo (tkdh, tkrq, cklx, gysbh, gysmc, tkje, jsr, czy, "
                                   "bz, ckdh) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {r.tkdh, date, cklx, gysbh, gysmc, refunded.toDb(), person, in.czy, bz, ckdh});
            }
            // The account row is booked for every return, including one fully on account with
            // nothing refunded.
            SupplierAccount(db).book(SupplierAccount::Side::Refund, gysbh, gysmc,
                                     {due, refunded, outstanding});
        }
        r.ckdh = ckdh;
        r.total = total;
    };
    const bool ok = RecordNo::RunNumberedSave(body, &error);
    if (!ok) {
        // The result is reset so numbers filled in before the failure are not reported.
        r = SaveResult();
        r.error = error;
        return r;
    }
    r.ok = true;
    return r;
}

qint64 available(const QString& wpbh, const PendingKey& note, NoteLines::EditedRow edited,
                 qint64 ownQuantity) {
    const qint64 stock =
        Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT kcsl FROM dzyhp WHERE wpbh=?"), {wpbh}).toLongLong();
    return NoteLines::available(stock, NoteLines::basketQuantity(LineKind::Outbound, wpbh),
                                NoteLines::pendingQuantity(LineKind::Outbound, note, wpbh), edited,
                                ownQuantity);
}

} // namespace Outbound
