/*
 * Settles part or all of a saved note's outstanding amount, for payments on inbound notes or
 * refunds on outbound ones. namesOf maps the side to its tables and columns, so one code path
 * serves both. noteFigures reads a note for display. settle reads it again inside a numbered
 * transaction, checks the amount, and writes a record. It then books the supplier's account and
 * updates the note. The three amount helpers share one rule: a typed amount equal to the
 * outstanding rounded to two decimals stands for the exact outstanding.
 */
#include "settlement.h"

#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"
#include "movements/recordno.h"

#include <QSqlQuery>

namespace Settlement {
namespace {
// Table and column names of one side; namesOf's initialisers must follow this field order.
struct Names {
    const char *note, *number, *date, *type, *kind, *total, *settled, *outstanding;
    const char *record, *recordNumber, *recordDate, *recordType, *recordAmount, *recordNote, *prefix;
};
Names namesOf(Side side) {
    if (side == Side::Payable)
        return {"rkd",        "rkdh", "rkrq", "rklx", "fkfs", "yfje", "yf", "wfje",
                "gysyfkinfo", "fkdh", "fkrq", "rklx", "fkje", "rkdh", "FK"};
    return {"ckd",        "ckdh", "ckrq", "cklx", "tkfs", "ytje", "yt", "wtje",
            "gysytkinfo", "tkdh", "tkrq", "cklx", "tkje", "ckdh", "TK"};
}
QString L(const char* s) {
    return QLatin1String(s);
}
} // namespace

// Example: a stored outstanding of 33.333 settles as 33.33.
Money settlingAmount(Money outstanding) {
    return outstanding.rounded(2);
}

// Example: with 33.333 outstanding, typing 33.33 moves 33.333 so nothing remains; typing 20 moves
// 20.
Money amountMoved(Money typed, Money outstanding) {
    return typed == settlingAmount(outstanding) ? outstanding : typed;
}

// Measured against the rounded outstanding: 33.33 minus 20 gives 13.33.
Money remainder(Money typed, Money outstanding) {
    return settlingAmount(outstanding) - typed;
}

NoteFigures noteFigures(Side side, const QString& noteNumber) {
    const Names n = namesOf(side);
    QSqlQuery q = Sql::exec(
        DM->ADOC1(),
        QStringLiteral("select gysbh, gysmc, %1, %2, %3, %4, %5 from %6 where %7=? order by id")
            .arg(L(n.type), L(n.date), L(n.total), L(n.settled), L(n.outstanding), L(n.note), L(n.number)),
        {noteNumber});
    NoteFigures f;
    // No such note: found stays false and every figure keeps its default.
    if (!q.next()) return f;
    f.found = true;
    f.gysbh = q.value(0).toString();
    f.gysmc = q.value(1).toString();
    f.type = q.value(2).toString();
    f.date = q.value(3).toString();
    f.total = Money::fromDb(q.value(4));
    f.settled = Money::fromDb(q.value(5));
    f.outstanding = Money::fromDb(q.value(6));
    return f;
}

Result settle(const Request& in) {
    Result r;
    const Names n = namesOf(in.side);
    const bool payment = in.side == Side::Payable;
    QString error;
    const auto body = [&] {
        const QSqlDatabase db = DM->ADOC1();
        // The note as stored now, at full precision.
        QSqlQuery q =
            Sql::exec(db,
                      QStringLiteral("select id, gysbh, gysmc, %1, %2, %3, %4 from %5 where %6=? order by id")
                          .arg(L(n.type), L(n.total), L(n.settled), L(n.outstanding), L(n.note), L(n.number)),
                      {in.noteNumber});
        if (!q.next()) throw DbError(QStringLiteral("找不到单据【%1】！").arg(in.noteNumber));
        const qint64 id = q.value(0).toLongLong();
        const QString gysbh = q.value(1).toString();
        const QString gysmc = q.value(2).toString();
        const QString type = q.value(3).toString();
        const Money total = Money::fromDb(q.value(4));
        const Money settled = Money::fromDb(q.value(5));
        const Money outstanding = Money::fromDb(q.value(6));
        // The read is finished before the writes in the same transaction.
        q.finish();
        // A refund needs a supplier code; a payment without one is recorded but books no account.
        if (!payment && Text::trim(gysbh).isEmpty())
            throw DbError(QStringLiteral("该出库单没有供应商编号，不能退款！"));
        const Money amount = amountMoved(in.amount, outstanding);
        // A negative amount, or one above the outstanding (60 against 50), is refused.
        if (in.amount < Money() || amount > outstanding)
            throw DbError(payment ? QStringLiteral("本次付款金额不能超过未付金额！")
                                  : QStringLiteral("本次退款金额不能超过未退金额！"));
        if (Text::trim(in.jsr).isEmpty()) throw DbError(QStringLiteral("请填写经手人！"));
        const Money remaining = outstanding - amount;

        r.number = BumpRecordNo(RecordNo::kind(L(n.prefix)), in.proposedNumber, in.today);
        Sql::exec(db,
                  QStringLiteral("insert into %1 (%2, %3, %4, gysbh, gysmc, %5, jsr, czy, bz, %6) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                      .arg(L(n.record), L(n.recordNumber), L(n.recordDate), L(n.recordType),
                           L(n.recordAmount), L(n.recordNote)),
                  {r.number, in.today.toString(QStringLiteral("yyyy-MM-dd")), type, gysbh, gysmc,
                   amount.toDb(), Text::trim(in.jsr), in.czy, Text::trim(in.bz), in.noteNumber});
        if (!Text::trim(gysbh).isEmpty())
            SupplierAccount(db).settle(in.side, gysbh, gysmc, amount, {total, amount, remaining});
        QString update =
            QStringLiteral("update %1 set %2=?, %3=?").arg(L(n.note), L(n.settled), L(n.outstanding));
        QVariantList values{(settled + amount).toDb(), remaining.toDb()};
        // Example: outstanding 70 settled with 70 leaves 0, so the settlement kind is also set to
        // 现付.
        if (remaining.isZero()) {
            update += QStringLiteral(", %1=?").arg(L(n.kind));
            values << QStringLiteral("现付");
        }
        // The note is updated by the id read above rather than by its number.
        Sql::exec(db, update + QStringLiteral(" where id=?"), values << id);
    };
    const bool ok = RecordNo::RunNumberedSave(body, &error);
    if (!ok) {
        // On failure no record number is reported.
        r.number.clear();
        r.error = error;
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace Settlement
