// Saving an outbound note: an issue lowers the stock and touches no supplier;
// a return also writes its refund record and the supplier's account row;
// the number moves on past headers and other keys' lines; nothing is written
// when any step fails. The quantity a line may take is the stock less the
// basket and this note's pending lines, with the offsets when editing.
#include "consumables/outboundnote.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"
#include "items.h"

#include <QSqlQuery>

#include <limits>

namespace {
// Runs Outbound::save, proposeNumber, rekeyPending and available against a fresh TestDb in each
// slot. It writes pending lines straight into ckinfo under a key of note number plus computer
// name, and basket rows into the temporary database. note() builds the header that save turns into
// a ckd row and a stock change, plus a refund record and a supplier account row for returns.
// state() reads every table save may touch, so one string compare checks the whole outcome, and
// amounts are compared in ten-thousandths, so 100.0002 yuan appears as 1000002.
const QDate Day(2024, 3, 5);
const QString Pc = QStringLiteral("PC1");
// The number note() puts in every header; save may move it on, as numbers() shows.
const QString No1 = QStringLiteral("CK202403050001");

// Parses yuan text into Money, whose database form counts ten-thousandths: "33.3334" becomes
// 333334.
Money money(const char* text) {
    return Money::fromText(QLatin1String(text));
}
// Writes one pending line directly into ckinfo, as if entered before saving; zje is price times
// quantity, so 3 at 33.3334 stores 1000002, and key goes into ckid_bak, the column that separates
// one computer's lines from another's under the same number.
void addLine(const QString& ckdh, const QString& key, const QString& wpbh, qint64 sl, const char* dj) {
    const Money price = money(dj);
    Sql::exec(DM->ADOC1(),
              QStringLiteral("insert into ckinfo (ckdh, wpbh, wpmc, ggxh, dw, dj, sl, zje, ckid_bak) "
                             "values (?, ?, '', '', '', ?, ?, ?, ?)"),
              {ckdh, wpbh, price.toDb(), sl, (price * sl).toDb(), key});
}
// Basket rows live in the temporary database on ADOC2, so that connection is opened first; only
// wpbh and sl are meaningful here, price and amount stay 0.
void addBasketRow(const QString& wpbh, qint64 sl) {
    DM->ConnectTempDb();
    Sql::exec(DM->ADOC2(),
              QStringLiteral("insert into tempckwp (wpbh, wpmc, txm, ggxh, dw, dj, sl, zje) "
                             "values (?, '', '', '', '', 0, ?, 0)"),
              {wpbh, sl});
}
// Builds a header for save; the not-exists guard seeds the two suppliers only into an empty gyszl,
// so calling note() twice in one test adds no duplicates, and gysbh is G01 only when a name is
// given, so an empty name makes an issue and a named one a return; partial is the refunded part in
// yuan.
Outbound::NoteHeader note(const QString& gysmc, const QString& tkfs, const char* partial = "0") {
    // The suppliers a header may name: G01 甲公司 (the header's) and G03 乙公司.
    Sql::exec(
        DM->ADOC1(),
        QStringLiteral("insert into gyszl (bh, mc, pyjm) select * from (select 'G01', '甲公司', 'JGS' "
                       "union all select 'G03', '乙公司', 'YGS') where not exists (select 1 from gyszl)"));
    Outbound::NoteHeader n;
    n.ckdh = No1;
    n.computerName = Pc;
    n.ckrq = Day;
    n.gysmc = gysmc;
    n.gysbh = gysmc.isEmpty() ? QString() : QStringLiteral("G01");
    n.tkfs = tkfs;
    n.cklx = QStringLiteral("领用");
    n.person = QStringLiteral("张三");
    n.lybm = QStringLiteral("办公室");
    n.czy = QStringLiteral("系统管理员");
    // The quote in bz appears unchanged in the expected states, so it must reach ckd as written.
    n.bz = QStringLiteral("备'注");
    n.partial = money(partial);
    // A refund record takes this number; the tk case of failuresWriteNothing replaces it with one
    // already used.
    n.tkdh = QStringLiteral("TK202403050001");
    return n;
}
// Snapshots stock, pending lines, headers, refund records and supplier account rows as one string,
// tables split by " / " and rows by commas; an unchanged string before and after a call shows
// nothing was written.
QString state() {
    QStringList out;
    for (const char* sql :
         {"select wpbh||':'||kcsl||'@'||cbj from dzyhp order by wpbh",
          "select ckdh||'|'||ckid_bak from ckinfo order by rowid",
          "select "
          "ckdh||'|'||gysbh||'|'||gysmc||'|'||tkfs||'|'||lyr||'|'||jsr||'|'||lybm||'|'||ytje||'|'||yt||'|'||"
          "wtje||'|'||bz from ckd order by id",
          "select tkdh||'|'||tkje||'|'||gysbh||'|'||jsr||'|'||ckdh from gysytkinfo order by id",
          "select gysbh||'|'||yfje||'|'||yf||'|'||wfje||'|'||ytje||'|'||yt||'|'||wtje from gysyfyt order by "
          "gysbh"})
        out << columnValues(DM->ADOC1(), QLatin1String(sql)).join(QLatin1Char(','));
    return out.join(QStringLiteral(" / "));
}
} // namespace

class TestOutboundNote : public QObject {
    Q_OBJECT
  private slots:
    // One line of 3 at 33.3334 from a stock of 10; G02 holds an account row
    // that only its own return may change.
    void saves_data() {
        QTest::addColumn<QString>("gysmc");
        QTest::addColumn<QString>("tkfs");
        QTest::addColumn<QString>("partial");
        QTest::addColumn<bool>("accountRow");
        QTest::addColumn<QString>("expected");
        // Common to every row: stock 10 less 3 leaves 7 at cost 0, and the pending line keeps its
        // number and key.
        const QString lines = QStringLiteral("A1:7@0 / CK202403050001|CK202403050001PC1 / ");
        // G02's account row, last because rows sort by gysbh, must come through every case
        // unchanged.
        const QString other = QStringLiteral("G02|50000|0|50000|10000|0|10000");
        // An issue stores the person in lyr and keeps the department, leaves supplier and 现付 out
        // of the header and ignores the partial 30; the refund table part stays empty.
        QTest::newRow("issue: no settlement, zero amounts, accounts untouched")
            << QString() << QStringLiteral("现付") << "30" << false
            << lines + "CK202403050001||||张三||办公室|0|0|0|备'注 /  / " + other;
        // A cash return refunds the whole 1000002 whatever the partial; the header puts the person
        // in jsr and drops the department, and the new G01 row holds only return figures: ytje =
        // yt = 1000002, wtje 0.
        QTest::newRow("return cash to a supplier without a row: row created, one refund")
            << QStringLiteral("甲公司") << QStringLiteral("现付") << "0" << false
            << lines +
                   "CK202403050001|G01|甲公司|现付||张三||1000002|1000002|0|备'注 / "
                   "TK202403050001|1000002|G01|张三|CK202403050001 / G01|0|0|0|1000002|1000002|0," +
                   other;
        // The partial 30 becomes yt 300000 and wtje 1000002 − 300000 = 700002; G01's row adds
        // them: ytje 300000 + 1000002 = 1300002, yt 100000 + 300000 = 400000, wtje 200000 + 700002
        // = 900002, payable columns unchanged.
        QTest::newRow("return on account, 30 refunded, existing row")
            << QStringLiteral("甲公司") << QStringLiteral("挂帐") << "30" << true
            << lines +
                   "CK202403050001|G01|甲公司|挂帐||张三||1000002|300000|700002|备'注 / "
                   "TK202403050001|300000|G01|张三|CK202403050001 / "
                   "G01|70000|0|70000|1300002|400000|900002," +
                   other;
        // With nothing refunded no refund record is written, yt keeps 100000 and wtje grows by the
        // full 1000002 to 1200002.
        QTest::newRow("return on account, nothing refunded: no refund record")
            << QStringLiteral("甲公司") << QStringLiteral("挂帐") << "0" << true
            << lines +
                   "CK202403050001|G01|甲公司|挂帐||张三||1000002|0|1000002|备'注 /  / "
                   "G01|70000|0|70000|1300002|100000|1200002," +
                   other;
    }
    void saves() {
        QFETCH(QString, gysmc);
        QFETCH(QString, tkfs);
        QFETCH(QString, partial);
        QFETCH(bool, accountRow);
        QFETCH(QString, expected);
        TestDb t;
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 10});
        Sql::exec(t.db(),
                  QStringLiteral("insert into gysyfyt values ('G02', '乙公司', 50000, 0, 50000, 10000, 0, "
                                 "10000)"));
        // G01's existing row: ytje 300000, yt 100000, wtje 200000, which the return cases add to.
        if (accountRow)
            Sql::exec(t.db(), QStringLiteral("insert into gysyfyt values ('G01', '甲公司', 70000, 0, 70000, "
                                             "300000, 100000, 200000)"));
        // The key is number plus computer name, matching the header's computerName, so save finds
        // this line as its own.
        addLine(No1, No1 + Pc, QStringLiteral("A1"), 3, "33.3334");
        const Outbound::SaveResult r = Outbound::save(note(gysmc, tkfs, qPrintable(partial)));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.ckdh, No1);
        // 3 × 33.3334 = 100.0002, kept to the ten-thousandth rather than rounded.
        QCOMPARE(r.total, money("100.0002"));
        QCOMPARE(state(), expected);
        // A refund number is returned exactly when a refund record was written.
        QCOMPARE(r.tkdh.isEmpty(), !state().contains(QStringLiteral("TK2024")));
    }

    // The stock is not tested again: a note may take it below zero. Two
    // lines of one item lower it twice.
    void stockMayGoNegative() {
        TestDb t;
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 2});
        // Two lines of A1 from a stock of 2: both are deducted, 2 − 2 − 3 = −3, with no stock
        // check between them.
        addLine(No1, No1 + Pc, QStringLiteral("A1"), 2, "1");
        addLine(No1, No1 + Pc, QStringLiteral("A1"), 3, "1");
        // Empty supplier name and payment method make this an issue.
        const Outbound::SaveResult r = Outbound::save(note(QString(), QString()));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(columnValues(t.db(), QStringLiteral("select kcsl from dzyhp")), QStringList{"-3"});
    }

    // A number held by a header or by another key's lines is moved on; the
    // note's own lines follow it, other keys' lines stay; the proposal gives
    // an interrupted entry's number back to its own computer.
    void numbers() {
        TestDb t;
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 10});
        // Header 0001 already exists, so save must move past it.
        Sql::exec(t.db(),
                  QStringLiteral("insert into ckd (ckdh, ckrq) values ('CK202403050001', '2024-03-05')"));
        // Number 0002 is held by PC2's pending line, so PC1 must skip it too.
        addLine(QStringLiteral("CK202403050002"), QStringLiteral("CK202403050002PC2"), QStringLiteral("A1"),
                1, "1");
        // PC1 skips both held numbers; PC2 gets back 0002, the number its own pending lines carry.
        QCOMPARE(Outbound::proposeNumber(Day, Pc), QStringLiteral("CK202403050003"));
        QCOMPARE(Outbound::proposeNumber(Day, QStringLiteral("PC2")), QStringLiteral("CK202403050002"));
        addLine(No1, No1 + Pc, QStringLiteral("A1"), 1, "1");
        // The header still asks for 0001; save picks 0003 and renumbers PC1's line, ckdh and key
        // both, while PC2's line keeps 0002.
        const Outbound::SaveResult r = Outbound::save(note(QString(), QString()));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.ckdh, QStringLiteral("CK202403050003"));
        QCOMPARE(columnValues(t.db(), QStringLiteral("select ckid_bak from ckinfo order by rowid")),
                 (QStringList{"CK202403050002PC2", "CK202403050003PC1"}));
        QString error;
        // Moves PC2's lines to another number, changing ckdh and the number part of the key
        // together and leaving PC1's line alone.
        QVERIFY(Outbound::rekeyPending(QStringLiteral("CK202403050002"), QStringLiteral("CK202403060001"),
                                       QStringLiteral("PC2"), &error));
        QCOMPARE(
            columnValues(t.db(), QStringLiteral("select ckdh||'|'||ckid_bak from ckinfo order by rowid")),
            (QStringList{"CK202403060001|CK202403060001PC2", "CK202403050003|CK202403050003PC1"}));
        // With 9999 already taken on that day there is no next number, and proposeNumber throws
        // DbError instead of returning one.
        Sql::exec(t.db(),
                  QStringLiteral("insert into ckd (ckdh, ckrq) values ('CK202403079999', '2024-03-07')"));
        QVERIFY_THROWS_EXCEPTION(DbError, Outbound::proposeNumber(QDate(2024, 3, 7), Pc));
    }

    // Refusals and failures at each step leave everything as it was.
    void failuresWriteNothing_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        // Every row runs a return on account to 甲公司 with partial 10; the fault names what
        // failuresWriteNothing changes.
        QTest::newRow("return without a supplier code") << "supplier" << Outbound::UnknownSupplier;
        QTest::newRow("code beside another supplier's name") << "other name" << Outbound::UnknownSupplier;
        QTest::newRow("supplier deleted meanwhile") << "gone" << Outbound::UnknownSupplier;
        QTest::newRow("no lines") << "lines" << Outbound::NoLines;
        // The note totals 5 × 4 + 1 × 1 = 21, so 21.0001 is one ten-thousandth too much.
        QTest::newRow("partial above total") << "partial" << Outbound::PartialAboveTotal;
        // A1's line comes first; B2's stock at the 64-bit minimum cannot be lowered by 1, so A1's
        // deduction must not remain.
        QTest::newRow("stock below the range on the second line") << "stock"
                                                                  << "库存数量超出范围！";
        // A header already holds 9999, so moving the number on has nowhere to go.
        QTest::newRow("note numbers used up") << "ck"
                                              << "该日期的单据编号已超过9999，不能保存！";
        QTest::newRow("refund numbers used up") << "tk"
                                                << "该日期的单据编号已超过9999，不能保存！";
        // A ytje already at the 64-bit maximum cannot take the return's 21.
        QTest::newRow("account sum overflow") << "account"
                                              << "金额超出了允许的范围";
    }
    void failuresWriteNothing() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        TestDb t;
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 5});
        insertItem({QStringLiteral("B2"), QStringLiteral("笔")});
        // G01's account row; for the account fault its ytje column starts at the 64-bit maximum.
        Sql::exec(t.db(), QStringLiteral("insert into gysyfyt values ('G01', '甲公司', 0, 0, 0, ?, 0, 0)"),
                  {fault == QLatin1String("account") ? std::numeric_limits<qint64>::max() : 0});
        if (fault == QLatin1String("stock"))
            Sql::exec(t.db(), QStringLiteral("update dzyhp set kcsl=? where wpbh='B2'"),
                      {std::numeric_limits<qint64>::min()});
        if (fault == QLatin1String("tk"))
            Sql::exec(t.db(),
                      QStringLiteral("insert into gysytkinfo (tkdh, tkrq) values ('TK202403059999', '')"));
        Outbound::NoteHeader n = note(QStringLiteral("甲公司"), QStringLiteral("挂帐"),
                                      fault == QLatin1String("partial") ? "21.0001" : "10");
        // A code of spaces only counts as no code.
        if (fault == QLatin1String("supplier")) n.gysbh = QStringLiteral("  ");
        // G01 paired with G03's name.
        if (fault == QLatin1String("other name")) n.gysmc = QStringLiteral("乙公司");
        // Deleted after note() seeded it, so at save time the code names no supplier.
        if (fault == QLatin1String("gone"))
            Sql::exec(t.db(), QStringLiteral("delete from gyszl where bh='G01'"));
        if (fault == QLatin1String("tk")) n.tkdh = QStringLiteral("TK202403059999");
        if (fault == QLatin1String("ck")) {
            n.ckdh = QStringLiteral("CK202403059999");
            Sql::exec(t.db(), QStringLiteral("insert into ckd (ckdh, ckrq) values (?, '')"), {n.ckdh});
        }
        // lineKey builds the pending-line key from number and computer name, the same key the
        // other slots write by hand.
        const QString key = Outbound::lineKey(n.ckdh, Pc);
        if (fault != QLatin1String("lines")) {
            // A1 5 at 4.00 takes all of A1's stock of 5, B2 1 at 1.00; total 21.
            addLine(n.ckdh, key, QStringLiteral("A1"), 5, "4.00");
            addLine(n.ckdh, key, QStringLiteral("B2"), 1, "1.00");
        }
        // Taken before saving; the compare after save shows every failing step wrote nothing.
        const QString before = state();
        const Outbound::SaveResult r = Outbound::save(n);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, message);
        // A failed save reports neither a note nor a refund number.
        QVERIFY(r.ckdh.isEmpty());
        QVERIFY(r.tkdh.isEmpty());
        QCOMPARE(state(), before);
    }

    // Stock 10, 4 in the basket, 3 on this note (and 5 on another note,
    // which does not count).
    void availability_data() {
        QTest::addColumn<int>("editing");
        QTest::addColumn<qint64>("own");
        QTest::addColumn<qint64>("offered");
        // Picking a new line: 10 − 4 in the basket − 3 on this note = 3.
        QTest::newRow("picking") << int(NoteLines::EditedRow::None) << qint64(0) << qint64(3);
        // The edited basket row's own 4 is added back: 3 + 4 = 7.
        QTest::newRow("editing the basket row of 4")
            << int(NoteLines::EditedRow::Basket) << qint64(4) << qint64(7);
        // Editing a pending line of 3 is offered the whole stock of 10 here.
        QTest::newRow("editing the pending line of 3")
            << int(NoteLines::EditedRow::Pending) << qint64(3) << qint64(10);
    }
    void availability() {
        QFETCH(int, editing);
        QFETCH(qint64, own);
        QFETCH(qint64, offered);
        TestDb t;
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 10});
        insertItem({QStringLiteral("B2"), QStringLiteral("笔"), QString(), 10});
        addBasketRow(QStringLiteral("A1"), 4);
        // B2's basket row shows that only A1's row counts for A1.
        addBasketRow(QStringLiteral("B2"), 6);
        addLine(No1, No1 + Pc, QStringLiteral("A1"), 1, "1");
        addLine(No1, No1 + Pc, QStringLiteral("A1"), 2, "1");
        // Same number under PC2's key; PendingKey names PC1, so these 5 are not subtracted.
        addLine(No1, No1 + QStringLiteral("PC2"), QStringLiteral("A1"), 5, "1");
        QCOMPARE(Outbound::available(QStringLiteral("A1"), PendingKey{No1, Pc}, NoteLines::EditedRow(editing),
                                     own),
                 offered);
    }
};

QTEST_MAIN(TestOutboundNote)
#include "tst_outboundnote.moc"
