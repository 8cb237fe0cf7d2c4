/*
 * Deletes one saved note inside a single database transaction. It reads the header by id, takes
 * each line back through StockLedger, then deletes the lines. For inbound and outbound notes it
 * also deletes the payment or refund records and reverses the supplier account, and it deletes the
 * header last. namesOf maps the kind to its tables and columns. readLines reads the lines either
 * in rowid order or through the caller's LineOrder statement. Any throw inside the lambda makes
 * DM->transaction report failure, with its text in Result::error.
 */
#include "noteremoval.h"

#include "consumables/ledger.h"
#include "db/kvdata.h"
#include "db/sql.h"

#include <QSqlQuery>
#include <QVector>

namespace NoteRemoval {
namespace {
struct Names {
    const char *header, *number, *lines, *records, *recordNote;
};
// Count notes have no payment records, so records and recordNote are null; remove reaches them
// only when account is true. Count leaves the switch and takes the final return.
Names namesOf(Kind kind) {
    switch (kind) {
    case Kind::Inbound:
        return {"rkd", "rkdh", "rkinfo", "gysyfkinfo", "rkdh"};
    case Kind::Outbound:
        return {"ckd", "ckdh", "ckinfo", "gysytkinfo", "ckdh"};
    case Kind::Count:
        break;
    }
    return {"pdd", "pddh", "pdinfo", nullptr, nullptr};
}
QString L(const char* s) {
    return QLatin1String(s);
}

struct Line {
    QString wpbh;
    qint64 quantity = 0; // sl, or the count's difference yksl
    Money amount;        // zje of an inbound line
};

// Columns are read by position (0 item, 1 quantity, 2 amount), so a custom order.sql must select
// them in lineColumns' order. With no statement, the note's lines come in rowid order.
QVector<Line> readLines(QSqlDatabase db, Kind kind, const QString& number, const LineOrder& order) {
    const Names n = namesOf(kind);
    QSqlQuery q = order.sql.isEmpty()
                      ? Sql::exec(db,
                                  QStringLiteral("select %1 from %2 where %3=? order by rowid")
                                      .arg(lineColumns(kind), L(n.lines), L(n.number)),
                                  {number})
                      : Sql::exec(db, order.sql, order.params);
    QVector<Line> out;
    while (q.next()) {
        Line l;
        l.wpbh = q.value(0).toString();
        l.quantity = q.value(1).toLongLong();
        // Only inbound lines carry an amount; outbound and count lines keep a default Money.
        if (kind == Kind::Inbound) l.amount = Money::fromDb(q.value(2));
        out << l;
    }
    return out;
}
} // namespace

QString lineColumns(Kind kind) {
    switch (kind) {
    case Kind::Inbound:
        return QStringLiteral("wpbh, sl, zje");
    case Kind::Outbound:
        return QStringLiteral("wpbh, sl");
    case Kind::Count:
        break;
    }
    return QStringLiteral("wpbh, yksl");
}

Result remove(Kind kind, qint64 id, const LineOrder& order) {
    const Names n = namesOf(kind);
    Result r;
    r.ok = DM->transaction(
        [&] {
            const QSqlDatabase db = DM->ADOC1();
            // Inbound and outbound notes touch the supplier account. payable chooses between the
            // payable columns (yfje, yf, wfje) and the refund columns (ytje, yt, wtje).
            const bool account = kind != Kind::Count;
            const bool payable = kind == Kind::Inbound;
            // The header as stored now: its number, supplier and amounts at
            // full precision.
            QSqlQuery h = Sql::exec(
                db,
                account
                    ? QStringLiteral("select %1, gysbh, %2 from %3 where id=?")
                          .arg(L(n.number),
                               payable ? QStringLiteral("yfje, yf, wfje") : QStringLiteral("ytje, yt, wtje"),
                               L(n.header))
                    : QStringLiteral("select %1 from %2 where id=?").arg(L(n.number), L(n.header)),
                {id});
            // Nothing has been changed yet, so the throw only rolls back an empty transaction.
            if (!h.next()) throw DbError(QStringLiteral("该单据已经不存在了！"));
            const QString number = h.value(0).toString();
            const QString gysbh = account ? h.value(1).toString() : QString();
            const AccountAmounts amounts =
                account ? AccountAmounts{Money::fromDb(h.value(2)), Money::fromDb(h.value(3)),
                                         Money::fromDb(h.value(4))}
                        : AccountAmounts{};
            // The header's values are already copied out, so the query is finished before the
            // ledger and the deletes use the same connection.
            h.finish();

            StockLedger ledger(db);
            // Lines are read and reversed before they are deleted, since the delete below empties
            // the table they are read from.
            for (const Line& l : readLines(db, kind, number, order)) {
                switch (kind) {
                case Kind::Inbound:
                    ledger.reverseInbound(l.wpbh, l.quantity, l.amount);
                    break;
                case Kind::Outbound:
                    ledger.reverseOutbound(l.wpbh, l.quantity);
                    break;
                case Kind::Count:
                    ledger.reverseCount(l.wpbh, l.quantity);
                    break;
                }
            }
            Sql::exec(db, QStringLiteral("delete from %1 where %2=?").arg(L(n.lines), L(n.number)), {number});
            if (account) {
                Sql::exec(db, QStringLiteral("delete from %1 where %2=?").arg(L(n.records), L(n.recordNote)),
                          {number});
                // The supplier account is reversed with the header's stored amounts, not with sums
                // of the lines.
                SupplierAccount(db).reverse(
                    payable ? SupplierAccount::Side::Payable : SupplierAccount::Side::Refund, gysbh, amounts);
            }
            // The header goes last, after every row that refers to its number.
            Sql::exec(db, QStringLiteral("delete from %1 where id=?").arg(L(n.header)), {id});
        },
        &r.error);
    return r;
}

} // namespace NoteRemoval
