/*
 * Saves inbound notes, and adds new items with a first note line, each through a database
 * transaction. Numbering and the moving of pending lines are handed to PendingLines with
 * LineKind::Inbound. save checks the supplier first. Then, inside RunNumberedSave, it reads the
 * note's pending lines, books them in the stock ledger, settles a free number, and writes the
 * header, the payment record and the supplier account. Refusals inside are thrown as DbError and
 * come back as the result's error.
 */
#include "inboundnote.h"

#include "consumables/ledger.h"
#include "consumables/pendinglines.h"
#include "consumables/supplierrules.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "movements/recordno.h"

#include <QSqlQuery>

namespace Inbound {
namespace {
// One pending line read back for saving: code, quantity, unit price and line amount.
struct Line {
    QString wpbh;
    qint64 sl = 0;
    Money dj, zje;
};
} // namespace

QString proposeNumber(const QDate& date, const QString& computerName) {
    return PendingLines::propose(LineKind::Inbound, date, computerName);
}

bool rekeyPending(const QString& oldNumber, const QString& newNumber, const QString& computerName,
                  QString* error) {
    return PendingLines::rekey(LineKind::Inbound, oldNumber, newNumber, computerName, error);
}

SaveResult save(const NoteHeader& in) {
    SaveResult r;
    const QString gysmc = Text::trim(in.gysmc);
    // Without a supplier name the note has no supplier, whatever code the
    // form still held; a name is written only beside the code of the
    // supplier that carries it.
    const QString gysbh = gysmc.isEmpty() ? QString() : Text::trim(in.gysbh);
    // A typed name without a resolved code is refused before any database work.
    if (!gysmc.isEmpty() && gysbh.isEmpty()) {
        r.error = Suppliers::UnknownSupplier;
        return r;
    }
    // Only the trimmed text 现付 is cash; any other method is on account.
    const bool cash = Text::trim(in.fkfs) == Cash;
    // Pending lines are keyed by number plus computer name, e.g. RK001 on PC1 gives RK001PC1, so
    // two computers' unsaved lines stay apart.
    const QString ownKey = lineKey(in.rkdh, in.computerName);
    const QString date = in.rkrq.toString(QStringLiteral("yyyy-MM-dd"));
    QString error;
    const auto body = [&] {
        const QSqlDatabase db = DM->ADOC1();
        // The name-to-code check runs again inside the transaction, against the database.
        if (!gysbh.isEmpty() && !Suppliers::namesSupplier(db, gysbh, gysmc))
            throw DbError(Suppliers::UnknownSupplier);
        QList<Line> lines;
        // Lines go to the ledger in rowid order, the order they were entered, since each inbound
        // averages the item's cost price over what came before.
        QSqlQuery q = Sql::exec(
            db, QStringLiteral("select wpbh, sl, dj, zje from rkinfo where rkid_bak=? order by rowid"),
            {ownKey});
        while (q.next())
            lines.append({q.value(0).toString(), q.value(1).toLongLong(), Money::fromDb(q.value(2)),
                          Money::fromDb(q.value(3))});
        if (lines.isEmpty()) throw DbError(QStringLiteral("表格内还没有选择入库明细物品！"));

        StockLedger ledger(db);
        Money total;
        for (const Line& l : lines) {
            ledger.inbound(l.wpbh, l.sl, l.dj, l.zje);
            total += l.zje;
        }
        // The partial payment is checked only on account; e.g. total 100 with partial 120 is
        // refused, and nothing is written.
        if (!cash && in.partial > total) throw DbError(QStringLiteral("部分付款金额不能大于总应付金额！"));

        // The proposed number may be taken by now, so the lines are moved onto the settled number
        // before the header names it.
        const QString rkdh =
            PendingLines::freeNumber(db, LineKind::Inbound, in.rkdh, ownKey, in.computerName, in.rkrq);
        PendingLines::rekeyIn(db, LineKind::Inbound, ownKey, rkdh, in.computerName);

        // Every amount column written, 0 where nothing applies.
        const Money paid = cash ? total : in.partial;
        // E.g. on account, total 100 and partial 30 give paid 30 and unpaid 70; cash gives paid
        // 100 and unpaid 0.
        const Money unpaid = cash ? Money() : total - in.partial;
        Sql::exec(
            db,
            QStringLiteral("insert into rkd (rkdh, rkrq, gysbh, gysmc, fkfs, rklx, yfje, yf, wfje, jsr, czy, "
                           "bz) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {rkdh, date, gysbh, gysmc, Text::trim(in.fkfs), Text::trim(in.rklx), total.toDb(), paid.toDb(),
             unpaid.toDb(), Text::trim(in.jsr), in.czy, Text::trim(in.bz)});

        // A payment record for cash and for a partial payment; a cash
        // note without a supplier has one too.
        if (cash || in.partial > Money()) {
            r.fkdh = BumpRecordNo(RecordNo::kind(QStringLiteral("FK")), in.fkdh, in.rkrq);
            Sql::exec(
                db,
                QStringLiteral("insert into gysyfkinfo (fkdh, fkrq, rklx, gysbh, gysmc, fkje, jsr, czy, bz, "
                               "rkdh) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {r.fkdh, date, Text::trim(in.rklx), gysbh, gysmc, paid.toDb(), Text::trim(in.jsr), in.czy,
                 Text::trim(in.bz), rkdh});
        }
        // The account is booked only when there is a supplier code.
        if (!gysbh.isEmpty())
            SupplierAccount(db).book(SupplierAccount::Side::Payable, gysbh, gysmc, {total, paid, unpaid});
        r.rkdh = rkdh;
        r.total = total;
    };
    const bool ok = RecordNo::RunNumberedSave(body, &error);
    // The numbers set inside the body are cleared on failure, so no number of an unwritten note
    // reaches the caller.
    if (!ok) {
        r.fkdh.clear();
        r.rkdh.clear();
        r.error = error;
        return r;
    }
    r.ok = true;
    return r;
}

Items::SaveResult addItemWithLine(const Items::ItemValues& v, Money dj, qint64 sl, const PendingKey& key) {
    Items::SaveResult r;
    // The amount is computed before the transaction; no value means quantity times price is out of
    // range.
    const std::optional<Money> zje = NoteLines::amount(sl, dj);
    if (!zje) {
        r.error = NoteLines::AmountTooLarge;
        return r;
    }
    QString error;
    const bool ok = DM->transaction(
        [&] {
            const QSqlDatabase db = DM->ADOC1();
            // A taken code returns from the body normally, so the transaction ends with nothing
            // written and the outcome CodeTaken.
            if (Items::codeTaken(db, v.wpbh)) {
                r.outcome = Items::SaveOutcome::CodeTaken;
                return;
            }
            QSqlQuery q = Sql::exec(
                db,
                QStringLiteral(
                    "insert into dzyhp (wpbh, wpmc, pyjm, wpfl, txm, ggxh, dw, cd, ysdj, kcsl, kcsx, "
                    "kcxx, cbj, bz) values (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, 0, ?)"),
                {v.wpbh, v.wpmc, v.pyjm, v.wpfl, v.txm, v.ggxh, v.dw, v.cd, v.ysdj.toDb(), v.kcsx, v.kcxx,
                 v.bz});
            r.id = q.lastInsertId().toLongLong();
            // rkid_bak takes key.key(), the column save reads a note's lines by.
            Sql::exec(db,
                      QStringLiteral(
                          "insert into rkinfo (rkdh, wpbh, wpmc, ggxh, dw, dj, sl, zje, rkid_bak) values "
                          "(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {key.number, v.wpbh, v.wpmc, v.ggxh, v.dw, dj.toDb(), sl, zje->toDb(), key.key()});
            r.outcome = Items::SaveOutcome::Saved;
        },
        &error);
    // A failed transaction reports Failed with id 0, whatever the body had set.
    if (!ok) {
        r.outcome = Items::SaveOutcome::Failed;
        r.id = 0;
        r.error = error;
    }
    return r;
}

} // namespace Inbound
