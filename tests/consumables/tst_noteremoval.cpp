// Deleting inbound, outbound and count notes: stock and cost price before
// and the note give stock, cost price and the supplier account after; a
// failure at any step leaves every table as it was.
#include "consumables/noteremoval.h"
#include "db/kvdata.h"
#include "db/money.h"
#include "db/sql.h"
#include "fixture.h"
#include "items.h"

#include <QSqlRecord>

namespace {
using NoteRemoval::Kind;

// Parses decimal text into Money, so every amount in these helpers and in the test rows can be
// written as text such as "24.00".
Money money(const QString& text) {
    return Money::fromText(text);
}

// "A:4:24.00;B:1:0.5" -> lines (item, quantity, amount); count notes give
// the difference as the quantity and no amount.
struct Line {
    // Item code the line refers to. It may name an item that dzyhp no longer holds, which the
    // removal has to skip.
    QString wpbh;
    // Signed quantity. For count lines it holds the difference, so negative values such as −2
    // occur.
    qint64 quantity;
    // Stays a default Money when the part has no third field, which is the case for every count
    // line.
    Money amount;
};
// Splits on ';' and then on ':'. Empty parts are skipped, but each part must carry at least a code
// and a quantity. "B:-2" gives item B, quantity −2 and a default amount.
QList<Line> parseLines(const QString& text) {
    QList<Line> out;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList f = part.split(QLatin1Char(':'));
        out << Line{f.at(0), f.at(1).toLongLong(), f.size() > 2 ? money(f.at(2)) : Money()};
    }
    return out;
}

// Items "A:10:5.5;B:4:2" as (code, stock, cost).
void addItems(const QString& text) {
    // Each part "code:stock:cost" becomes one dzyhp item. "A:10:5.5" inserts A with stock 10 and
    // cost 5.5, passed as Money units. The name is built from the code.
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList f = part.split(QLatin1Char(':'));
        insertItem({f.at(0), QStringLiteral("物品") + f.at(0), QString(), f.at(1).toInt(), 0, 0,
                    money(f.at(2)).units()});
    }
}

// Inserts the lines first and the header last, all under rkdh, and returns the header's row id,
// which is the id remove takes. Lines carry quantity and amount with a zero unit price. total,
// paid and unpaid fill yfje, yf and wfje.
qint64 addInbound(const QString& rkdh, const QString& gysbh, const QString& lines, const char* total,
                  const char* paid, const char* unpaid) {
    for (const Line& l : parseLines(lines))
        Sql::exec(DM->ADOC1(),
                  QStringLiteral("insert into rkinfo (rkdh, wpbh, wpmc, ggxh, dw, dj, sl, zje, rkid_bak) "
                                 "values (?, ?, '', '', '', 0, ?, ?, '')"),
                  {rkdh, l.wpbh, l.quantity, l.amount.toDb()});
    QSqlQuery q = Sql::exec(
        DM->ADOC1(),
        QStringLiteral("insert into rkd (rkdh, rkrq, gysbh, gysmc, fkfs, rklx, yfje, yf, wfje, jsr, czy, bz) "
                       "values (?, '2024-05-01', ?, '', '挂帐', '', ?, ?, ?, '', '', '')"),
        {rkdh, gysbh, Money::fromText(QLatin1String(total)).toDb(),
         Money::fromText(QLatin1String(paid)).toDb(), Money::fromText(QLatin1String(unpaid)).toDb()});
    // Returns the id of the header insert, not of any line.
    return q.lastInsertId().toLongLong();
}

// Works like addInbound, except that line amounts are always written as 0, since only quantities
// matter for an outbound note. total, refunded and outstanding fill ytje, yt and wtje.
qint64 addOutbound(const QString& ckdh, const QString& gysbh, const QString& lines, const char* total,
                   const char* refunded, const char* outstanding) {
    for (const Line& l : parseLines(lines))
        Sql::exec(DM->ADOC1(),
                  QStringLiteral("insert into ckinfo (ckdh, wpbh, wpmc, ggxh, dw, dj, sl, zje, ckid_bak) "
                                 "values (?, ?, '', '', '', 0, ?, 0, '')"),
                  {ckdh, l.wpbh, l.quantity});
    // tkfs gets the fixed settlement text only when a supplier code is given. An issue to a
    // department has both an empty code and an empty tkfs.
    QSqlQuery q = Sql::exec(
        DM->ADOC1(),
        QStringLiteral(
            "insert into ckd (ckdh, ckrq, gysbh, gysmc, tkfs, cklx, lyr, lybm, ytje, yt, wtje, jsr, "
            "czy, bz) values (?, '2024-05-01', ?, '', ?, '', '', '', ?, ?, ?, '', '', '')"),
        {ckdh, gysbh, gysbh.isEmpty() ? QString() : QStringLiteral("挂帐"),
         Money::fromText(QLatin1String(total)).toDb(), Money::fromText(QLatin1String(refunded)).toDb(),
         Money::fromText(QLatin1String(outstanding)).toDb()});
    return q.lastInsertId().toLongLong();
}

// Only yksl receives the line's quantity; cost, booked stock and counted stock are stored as 0.
// The expected stock in the count tests therefore follows from the difference alone.
qint64 addCount(const QString& pddh, const QString& lines) {
    for (const Line& l : parseLines(lines))
        Sql::exec(
            DM->ADOC1(),
            QStringLiteral("insert into pdinfo (pddh, wpbh, wpmc, ggxh, txm, wpfl, dw, cbj, kcsl, pdsl, "
                           "yksl, ykje, pdid_bak) values (?, ?, '', '', '', '', '', 0, 0, 0, ?, 0, '')"),
            {pddh, l.wpbh, l.quantity});
    QSqlQuery q = Sql::exec(
        DM->ADOC1(),
        QStringLiteral("insert into pdd (pddh, pdrq, pdr, czy, bz) values (?, '2024-05-01', '', '', '')"),
        {pddh});
    return q.lastInsertId().toLongLong();
}

// Builds eight values for the eight-column insert: the code, a fixed name, then six '/'-separated
// amounts in the order yfje/yf/wfje/ytje/yt/wtje. With any other number of figures the insert does
// not match the table.
void addAccount(const QString& gysbh, const char* figures) {
    const QStringList f = QString::fromLatin1(figures).split(QLatin1Char('/'));
    QVariantList v{gysbh, QStringLiteral("甲")};
    for (const QString& x : f)
        v << money(x).toDb();
    Sql::exec(DM->ADOC1(), QStringLiteral("insert into gysyfyt values (?, ?, ?, ?, ?, ?, ?, ?)"), v);
}

// Uses the payment table only when table is exactly "gysyfkinfo"; any other name writes a refund
// to gysytkinfo. The supplier is always G01. note fills rkdh or ckdh, and that link decides
// whether removing a note takes the record with it.
void addRecord(const char* table, const char* number, const char* note, const char* amount) {
    const bool pay = QLatin1String(table) == QLatin1String("gysyfkinfo");
    Sql::exec(
        DM->ADOC1(),
        pay ? QStringLiteral("insert into gysyfkinfo (fkdh, fkrq, rklx, gysbh, gysmc, fkje, jsr, czy, bz, "
                             "rkdh) values (?, '2024-05-02', '', 'G01', '甲', ?, '', '', '', ?)")
            : QStringLiteral("insert into gysytkinfo (tkdh, tkrq, cklx, gysbh, gysmc, tkje, jsr, czy, bz, "
                             "ckdh) values (?, '2024-05-02', '', 'G01', '甲', ?, '', '', '', ?)"),
        {QLatin1String(number), money(QLatin1String(amount)).toDb(), QLatin1String(note)});
}

// Each item as "code:stock:cost" with the cost in four decimals.
QString stock() {
    QStringList out;
    // Ordering by code keeps the text stable for comparison. Four decimals expose the rounding of
    // the worked-back cost, as in 5.1667.
    QSqlQuery q = Sql::exec(DM->ADOC1(), QStringLiteral("select wpbh, kcsl, cbj from dzyhp order by wpbh"));
    while (q.next())
        out << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString() + QLatin1Char(':') +
                   Money::fromDb(q.value(2)).toText(4);
    return out.join(QLatin1Char(';'));
}

// The account rows "code:yfje/yf/wfje/ytje/yt/wtje".
QString accounts() {
    QStringList out;
    // Columns 2 to 7 are the six amounts; column 1, the name, is left out. The empty code sorts
    // first, hence the leading ":5.00/…" in the expectations.
    QSqlQuery q = Sql::exec(DM->ADOC1(), QStringLiteral("select * from gysyfyt order by gysbh"));
    while (q.next()) {
        QStringList f;
        for (int i = 2; i < 8; ++i)
            f << Money::fromDb(q.value(i)).toText();
        out << q.value(0).toString() + QLatin1Char(':') + f.join(QLatin1Char('/'));
    }
    return out.join(QLatin1Char(';'));
}

// Everything a deletion may touch.
QString everything() {
    // Dumps stock and accounts, then every row of the eight note, line and record tables as
    // '|'-joined values. The failure tests compare this dump before and after, so a partial change
    // in any of these tables shows up.
    QStringList out{stock(), accounts()};
    for (const char* t : {"rkd", "rkinfo", "gysyfkinfo", "ckd", "ckinfo", "gysytkinfo", "pdd", "pdinfo"}) {
        QSqlQuery q = Sql::exec(DM->ADOC1(), QStringLiteral("select * from %1").arg(QLatin1String(t)));
        while (q.next()) {
            QStringList f;
            for (int i = 0; i < q.record().count(); ++i)
                f << q.value(i).toString();
            out << f.join(QLatin1Char('|'));
        }
    }
    return out.join(QLatin1Char('\n'));
}

// Installs a trigger named kv_fail that aborts the matching statement, before it runs, with a
// message of its own. The failure tests then look for that message in r.error. Each test installs
// at most one such trigger.
void failOn(const char* when, const char* table) {
    Sql::exec(DM->ADOC1(), QStringLiteral("create trigger kv_fail before %1 on %2 begin "
                                          "select raise(abort, '模拟的数据库故障'); end")
                               .arg(QLatin1String(when), QLatin1String(table)));
}
} // namespace

// Each case sets up rows inside a TestDb, removes one note, then checks stock, accounts and the
// rows that remain.
class TestNoteRemoval : public QObject {
    Q_OBJECT
  private slots:
    // Inbound: per line in order, the cost worked backwards from the current
    // stock and cost; the account falls by the note's amounts.
    void inbound_data() {
        QTest::addColumn<QString>("itemsBefore");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("itemsAfter");
        // 10 × 5.5 = 55, less 24, leaves 31 over the 6 pieces left: 5.16666…, shown as 5.1667.
        QTest::newRow("10 at 5.5, 4 worth 24 out") << "A:10:5.5"
                                                   << "A:4:24.00"
                                                   << "A:6:5.1667";
        // 4 − 4 leaves no stock, and the cost is then 0.0000 instead of a division by zero.
        QTest::newRow("stock equal to the line") << "A:4:5"
                                                 << "A:4:20"
                                                 << "A:0:0.0000";
        // Stock may go negative, here to −2, and the cost is then 0.
        QTest::newRow("stock below the line") << "A:2:5"
                                              << "A:4:20"
                                              << "A:-2:0.0000";
        // 2 @ 1.00, then 2 @ 9.00, 1 issued: (3 × 5 − 18) ÷ 1 would be −3.
        QTest::newRow("value below the line's amount") << "A:3:5"
                                                       << "A:2:18.00"
                                                       << "A:1:0.0000";
        // 3 × 0.0003 = 0.0009, over 2 pieces is 0.00045, which half to even rounds down to 0.0004.
        QTest::newRow("half to even") << "A:3:0.0003"
                                      << "A:1:0"
                                      << "A:2:0.0004";
        // The second line sees what the first left: 7 @ 1 → 6 @ 1.1666 (half
        // to even of 1.16665) → 4 @ 0.9999.
        QTest::newRow("two lines of one item") << "A:7:1"
                                               << "A:1:0.0001;A:2:3"
                                               << "A:4:0.9999";
        // A is absent from dzyhp, so its line is skipped while B's applies: 5 × 2 − 2 = 8, over 4
        // pieces is 2.
        QTest::newRow("item deleted since") << "B:5:2"
                                            << "A:4:8;B:1:2"
                                            << "B:4:2.0000";
        // The whole value of 800000000000000 lands on the single remaining piece, and the result
        // must come back exact.
        QTest::newRow("near the range of amounts") << "A:2:400000000000000"
                                                   << "A:1:0"
                                                   << "A:1:800000000000000.0000";
    }
    void inbound() {
        QFETCH(QString, itemsBefore);
        QFETCH(QString, lines);
        QFETCH(QString, itemsAfter);
        TestDb t;
        addItems(itemsBefore);
        // Each row uses the same note figures, 100 total, 30 paid and 70 unpaid. The account must
        // therefore fall to 400/170/230, while ytje, yt and wtje stay at 9/8/1.
        const qint64 id =
            addInbound(QStringLiteral("RK202405010001"), QStringLiteral("G01"), lines, "100", "30", "70");
        addAccount(QStringLiteral("G01"), "500/200/300/9/8/1");
        const NoteRemoval::Result r = NoteRemoval::remove(Kind::Inbound, id);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(stock(), itemsAfter);
        QCOMPARE(accounts(), QStringLiteral("G01:400.00/170.00/230.00/9.00/8.00/1.00"));
        // Both rkinfo and rkd must be empty, so the lines and the header go together with the
        // stock change.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from rkinfo")), 0);
        QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from rkd")), 0);
    }

    // The lines go in the order given (the grid's): the other order rounds
    // differently.
    void inboundInGridOrder() {
        TestDb t;
        addItems(QStringLiteral("A:7:1"));
        // The note is paid in full and has no supplier code, so no account row exists or changes.
        const qint64 id = addInbound(QStringLiteral("RK1"), QString(), QStringLiteral("A:1:0.0001;A:2:3"),
                                     "3.0001", "3.0001", "0");
        // The third argument supplies the line query and its parameters. Ordering by sl desc
        // handles the 2-piece line first: 7 − 3 = 4 over 5 gives 0.8. Then 5 × 0.8 − 0.0001 =
        // 3.9999 over 4 gives 0.999975, which rounds to 1.0000 rather than the 0.9999 of the other
        // order.
        const NoteRemoval::Result r = NoteRemoval::remove(
            Kind::Inbound, id,
            {QStringLiteral("select wpbh, sl, zje from rkinfo where rkdh=? order by sl desc"),
             {QStringLiteral("RK1")}});
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(stock(), QStringLiteral("A:4:1.0000"));
    }

    // A note of 100 with 30 paid and 70 owed: its payments go, another
    // note's stay; the account falls by 100, 30 and 70. A note without
    // supplier code leaves every account row alone, also the one whose code
    // is empty.
    void inboundPaymentsAndAccount() {
        TestDb t;
        addItems(QStringLiteral("A:10:5"));
        const qint64 id = addInbound(QStringLiteral("RK1"), QStringLiteral("G01"), QStringLiteral("A:1:5"),
                                     "100", "30", "70");
        // RK2 has no supplier code; it is the cash note removed second.
        const qint64 cash =
            addInbound(QStringLiteral("RK2"), QString(), QStringLiteral("A:1:5"), "5", "5", "0");
        // RK3 shares the supplier and the item with RK1. It must keep its payment FK3, its header
        // and its line.
        addInbound(QStringLiteral("RK3"), QStringLiteral("G01"), QStringLiteral("A:1:5"), "5", "5", "0");
        addRecord("gysyfkinfo", "FK1", "RK1", "10");
        addRecord("gysyfkinfo", "FK2", "RK1", "20");
        addRecord("gysyfkinfo", "FK3", "RK3", "5");
        // G01's row holds RK1's 100/30/70 plus RK3's 5/5/0. The empty-code row holds RK2's 5/5/0.
        addAccount(QStringLiteral("G01"), "105/35/70/0/0/0");
        addAccount(QString(), "5/5/0/0/0/0");
        // Stock: 10 × 5 − 5 = 45, over 9 pieces is 5. FK1 and FK2, linked to RK1, are deleted.
        QVERIFY(NoteRemoval::remove(Kind::Inbound, id).ok);
        QCOMPARE(columnValues(t.db(), QStringLiteral("select fkdh from gysyfkinfo")), QStringList{"FK3"});
        QCOMPARE(accounts(),
                 QStringLiteral(":5.00/5.00/0.00/0.00/0.00/0.00;G01:5.00/5.00/0.00/0.00/0.00/0.00"));
        // Removing the cash note changes neither account row, not even the one with the empty
        // code. Stock falls to 8 at a cost of 40 over 8, still 5.
        QVERIFY(NoteRemoval::remove(Kind::Inbound, cash).ok);
        QCOMPARE(accounts(),
                 QStringLiteral(":5.00/5.00/0.00/0.00/0.00/0.00;G01:5.00/5.00/0.00/0.00/0.00/0.00"));
        QCOMPARE(columnValues(t.db(), QStringLiteral("select rkdh from rkd")), QStringList{"RK3"});
        QCOMPARE(columnValues(t.db(), QStringLiteral("select rkdh from rkinfo")), QStringList{"RK3"});
        QCOMPARE(stock(), QStringLiteral("A:8:5.0000"));
    }

    // A failure at any step (first stock change, lines, payments, account,
    // header) leaves stock, cost, lines, payments and account as they were.
    void inboundFailure_data() {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("table");
        QTest::newRow("stock") << "update"
                               << "dzyhp";
        QTest::newRow("lines") << "delete"
                               << "rkinfo";
        QTest::newRow("payments") << "delete"
                                  << "gysyfkinfo";
        QTest::newRow("account") << "update"
                                 << "gysyfyt";
        QTest::newRow("header") << "delete"
                                << "rkd";
    }
    void inboundFailure() {
        QFETCH(QString, when);
        QFETCH(QString, table);
        TestDb t;
        // Two items with one line each, a payment and an account row give every trigger in the
        // data rows a row to hit.
        addItems(QStringLiteral("A:10:5.5;B:3:1"));
        const qint64 id = addInbound(QStringLiteral("RK1"), QStringLiteral("G01"),
                                     QStringLiteral("A:4:24.00;B:1:1"), "100", "30", "70");
        addRecord("gysyfkinfo", "FK1", "RK1", "30");
        addAccount(QStringLiteral("G01"), "100/30/70/0/0/0");
        failOn(when.toLatin1().constData(), table.toLatin1().constData());
        // The snapshot is taken after the trigger is created, so only the removal can make it
        // differ.
        const QString before = everything();
        const NoteRemoval::Result r = NoteRemoval::remove(Kind::Inbound, id);
        QVERIFY(!r.ok);
        // r.error must carry the trigger's own message, so the reported failure is the database's
        // abort.
        QVERIFY2(r.error.contains(QStringLiteral("模拟的数据库故障")), qPrintable(r.error));
        QCOMPARE(everything(), before);
    }

    // Outbound: the stock comes back (the cost price stays), the refunds go,
    // the account falls by the note's amounts; an issue touches no account.
    void outbound_data() {
        QTest::addColumn<QString>("gysbh");
        QTest::addColumn<QString>("itemsAfter");
        QTest::addColumn<QString>("accountsAfter");
        QTest::addColumn<QStringList>("refundsLeft");
        // A gets 1 + 2 back and ends at 13; B gets 2 back, from −3 to −1. X has no item. G01's
        // refund side, 50/16/34, falls by 40/10/30 to 10/6/4.
        QTest::newRow("partly refunded return")
            << "G01"
            << "A:13:5.5000;B:-1:2.0000"
            << ":1.00/1.00/0.00/1.00/1.00/0.00;G01:0.00/0.00/0.00/10.00/6.00/4.00" << QStringList{"TK3"};
        // An issue has no supplier and zero totals, so G01 stays at 50/16/34. TK1 and TK2 are
        // still deleted because they name CK1.
        QTest::newRow("issue to a department")
            << ""
            << "A:13:5.5000;B:-1:2.0000"
            << ":1.00/1.00/0.00/1.00/1.00/0.00;G01:0.00/0.00/0.00/50.00/16.00/34.00" << QStringList{"TK3"};
    }
    void outbound() {
        QFETCH(QString, gysbh);
        QFETCH(QString, itemsAfter);
        QFETCH(QString, accountsAfter);
        QFETCH(QStringList, refundsLeft);
        TestDb t;
        // B starts below zero, so the returned quantity is shown to be added even to negative
        // stock. The costs 5.5 and 2 must not move.
        addItems(QStringLiteral("A:10:5.5;B:-3:2"));
        // The lines repeat A and include X, which dzyhp does not hold; all amounts are zero.
        const qint64 id = addOutbound(QStringLiteral("CK1"), gysbh, QStringLiteral("A:1:0;B:2:0;A:2:0;X:9:0"),
                                      gysbh.isEmpty() ? "0" : "40", gysbh.isEmpty() ? "0" : "10",
                                      gysbh.isEmpty() ? "0" : "30");
        addRecord("gysytkinfo", "TK1", "CK1", "4");
        addRecord("gysytkinfo", "TK2", "CK1", "6");
        addRecord("gysytkinfo", "TK3", "CK2", "6");
        addAccount(QStringLiteral("G01"), "0/0/0/50/16/34");
        // The empty-code row must stay at 1/1/0/1/1/0 in both rows of data.
        addAccount(QString(), "1/1/0/1/1/0");
        const NoteRemoval::Result r = NoteRemoval::remove(Kind::Outbound, id);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(stock(), itemsAfter);
        QCOMPARE(accounts(), accountsAfter);
        // Only TK3, which is linked to CK2, may remain.
        QCOMPARE(columnValues(t.db(), QStringLiteral("select tkdh from gysytkinfo order by id")),
                 refundsLeft);
        QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from ckinfo")), 0);
        QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from ckd")), 0);
    }

    // Blocking the delete of ckd must also undo the stock return, the refund deletion and the
    // account change.
    void outboundFailure() {
        TestDb t;
        addItems(QStringLiteral("A:10:5.5"));
        const qint64 id = addOutbound(QStringLiteral("CK1"), QStringLiteral("G01"), QStringLiteral("A:3:0"),
                                      "40", "10", "30");
        addRecord("gysytkinfo", "TK1", "CK1", "10");
        addAccount(QStringLiteral("G01"), "0/0/0/40/10/30");
        failOn("delete", "ckd");
        const QString before = everything();
        QVERIFY(!NoteRemoval::remove(Kind::Outbound, id).ok);
        QCOMPARE(everything(), before);
    }

    // Count: each difference taken back whatever the stock is now; a
    // difference of 0 leaves the item alone.
    void count_data() {
        QTest::addColumn<QString>("itemsBefore");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("itemsAfter");
        // A goes 10 − 3 = 7 and B goes 0 + 2 = 2: each difference is subtracted, and costs are
        // untouched.
        QTest::newRow("+3 and -2") << "A:10:1;B:0:2"
                                   << "A:3;B:-2"
                                   << "A:7:1.0000;B:2:2.0000";
        // A difference of 0 leaves A at 10, and X has no item to change.
        QTest::newRow("no difference, item gone") << "A:10:1"
                                                  << "A:0;X:5"
                                                  << "A:10:1.0000";
    }
    void count() {
        QFETCH(QString, itemsBefore);
        QFETCH(QString, lines);
        QFETCH(QString, itemsAfter);
        TestDb t;
        addItems(itemsBefore);
        // Count notes have no supplier, so this row must come through unchanged.
        addAccount(QStringLiteral("G01"), "1/1/0/1/1/0");
        const qint64 id = addCount(QStringLiteral("PD1"), lines);
        // PD2 also names A but must keep its line and header when PD1 goes.
        addCount(QStringLiteral("PD2"), QStringLiteral("A:1"));
        const NoteRemoval::Result r = NoteRemoval::remove(Kind::Count, id);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(stock(), itemsAfter);
        QCOMPARE(accounts(), QStringLiteral("G01:1.00/1.00/0.00/1.00/1.00/0.00"));
        QCOMPARE(columnValues(t.db(), QStringLiteral("select pddh from pdinfo")), QStringList{"PD2"});
        QCOMPARE(columnValues(t.db(), QStringLiteral("select pddh from pdd")), QStringList{"PD2"});
    }

    void countFailure() {
        TestDb t;
        addItems(QStringLiteral("A:10:1"));
        // With the header delete blocked, A's stock of 10 and the lines of PD1 must survive.
        const qint64 id = addCount(QStringLiteral("PD1"), QStringLiteral("A:3"));
        failOn("delete", "pdd");
        const QString before = everything();
        QVERIFY(!NoteRemoval::remove(Kind::Count, id).ok);
        QCOMPARE(everything(), before);
    }

    // A note deleted meanwhile is refused with a message, nothing changed.
    void missingNote() {
        TestDb t;
        // The database has no notes, so id 42 matches nothing. remove must report its fixed
        // message with ok false.
        const NoteRemoval::Result r = NoteRemoval::remove(Kind::Inbound, 42);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, QStringLiteral("该单据已经不存在了！"));
    }
};

// QTEST_MAIN supplies main for this class. The moc include is needed because a class declared with
// Q_OBJECT lives in this .cpp file.
QTEST_MAIN(TestNoteRemoval)
#include "tst_noteremoval.moc"
