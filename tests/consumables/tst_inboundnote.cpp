// Saving an inbound note: stock and average cost per line in line order, the
// number moved on past headers and other keys' lines, the header, the
// payment record and the supplier's account row in one transaction, and
// nothing written when any step fails.
#include "consumables/inboundnote.h"
#include "consumables/ledger.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"
#include "items.h"

#include <QSqlQuery>

namespace {
// Note date used by all headers and numbers in this file.
const QDate Day(2024, 3, 5);
// Computer name appended to note numbers to form line keys.
const QString Pc = QStringLiteral("PC1");

Money money(const char* text) {
    return Money::fromText(QLatin1String(text));
}
// Writes a pending line directly with zje = price × quantity; key is the rkid_bak that ties it to
// one computer's entry.
void addLine(const QString& rkdh, const QString& key, const QString& wpbh, qint64 sl, const char* dj) {
    const Money price = money(dj);
    Sql::exec(DM->ADOC1(),
              QStringLiteral("insert into rkinfo (rkdh, wpbh, wpmc, ggxh, dw, dj, sl, zje, rkid_bak) "
                             "values (?, ?, '', '', '', ?, ?, ?, ?)"),
              {rkdh, wpbh, price.toDb(), sl, (price * sl).toDb(), key});
}
// The suppliers are inserted only when gyszl is empty, so repeated calls in one test add no
// duplicates.
Inbound::NoteHeader note(const QString& fkfs, const char* partial = "0") {
    // The suppliers a header may name: G01 甲公司 (the header's) and G03 乙公司.
    Sql::exec(
        DM->ADOC1(),
        QStringLiteral("insert into gyszl (bh, mc, pyjm) select * from (select 'G01', '甲公司', 'JGS' "
                       "union all select 'G03', '乙公司', 'YGS') where not exists (select 1 from gyszl)"));
    Inbound::NoteHeader n;
    n.rkdh = QStringLiteral("RK202403050001");
    n.computerName = Pc;
    n.rkrq = Day;
    n.gysbh = QStringLiteral("G01");
    n.gysmc = QStringLiteral("甲公司");
    n.fkfs = fkfs;
    n.rklx = QStringLiteral("购置");
    n.jsr = QStringLiteral("张三");
    n.czy = QStringLiteral("系统管理员");
    // partial defaults to 0, i.e. no partial payment.
    n.partial = money(partial);
    n.fkdh = QStringLiteral("FK202403050001");
    return n;
}
// Same snapshot as the form test, with fewer columns, used for before/after comparisons.
QString state() {
    QStringList out;
    for (const char* sql :
         {"select wpbh||':'||kcsl||'@'||cbj from dzyhp order by wpbh",
          "select rkdh||'|'||rkid_bak from rkinfo order by rowid",
          "select rkdh||'|'||fkfs||'|'||yfje||'|'||yf||'|'||wfje||'|'||gysbh from rkd order by id",
          "select fkdh||'|'||fkje||'|'||gysbh||'|'||rkdh from gysyfkinfo order by id",
          "select gysbh||'|'||yfje||'|'||yf||'|'||wfje||'|'||ytje||'|'||yt||'|'||wtje from gysyfyt order by "
          "gysbh"})
        out << columnValues(DM->ADOC1(), QLatin1String(sql)).join(QLatin1Char(','));
    return out.join(QStringLiteral(" / "));
}
} // namespace

class TestInboundNote : public QObject {
    Q_OBJECT
  private slots:
    // 挂帐 with 30 paid on 100 for a supplier with an account row.
    void partialPayment() {
        TestDb t;
        insertItem({QStringLiteral("A1"), QStringLiteral("纸")});
        Sql::exec(t.db(),
                  QStringLiteral("insert into gysyfyt values ('G01', '甲公司', 10000, 0, 10000, 0, 0, 0)"));
        // One line: 10 × 10.00 = 100.00, stored as 1000000 units.
        addLine(QStringLiteral("RK202403050001"), QStringLiteral("RK202403050001") + Pc, QStringLiteral("A1"),
                10, "10.00");
        const Inbound::SaveResult r = Inbound::save(note(QStringLiteral("挂帐"), "30"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.fkdh, QStringLiteral("FK202403050001"));
        // A1 had no stock, so its average is the line price; G01 goes from 1.00 to 101.00 owing,
        // 30 paid, 71.00 outstanding.
        QCOMPARE(state(), QStringLiteral("A1:10@100000 / RK202403050001|RK202403050001PC1 / "
                                         "RK202403050001|挂帐|1000000|300000|700000|G01 / "
                                         "FK202403050001|300000|G01|RK202403050001 / "
                                         "G01|1010000|300000|710000|0|0|0"));
    }

    // Cash without a supplier: a payment record, no account row; two lines of
    // one item from an empty stock average to 7.5. A code the form still
    // held after its name was emptied is not written either.
    void cashWithoutSupplier_data() {
        // heldCode is the supplier code the header still carries while its name is empty.
        QTest::addColumn<QString>("heldCode");
        QTest::newRow("no code") << "";
        QTest::newRow("code left behind") << "G01";
    }
    void cashWithoutSupplier() {
        QFETCH(QString, heldCode);
        TestDb t;
        insertItem({QStringLiteral("A1"), QStringLiteral("纸")});
        const QString key = QStringLiteral("RK202403050001") + Pc;
        // Ten at 6.00 then ten at 9.00 from empty stock: (60 + 90) / 20 = 7.50, shown as 75000.
        addLine(QStringLiteral("RK202403050001"), key, QStringLiteral("A1"), 10, "6.00");
        addLine(QStringLiteral("RK202403050001"), key, QStringLiteral("A1"), 10, "9.00");
        Inbound::NoteHeader n = note(Inbound::Cash);
        n.gysbh = heldCode;
        n.gysmc.clear();
        const Inbound::SaveResult r = Inbound::save(n);
        QVERIFY2(r.ok, qPrintable(r.error));
        // The header and payment carry an empty supplier code even when G01 was held, and no
        // account row exists.
        QCOMPARE(state(), QStringLiteral("A1:20@75000 / RK202403050001|RK202403050001PC1,RK202403050001|"
                                         "RK202403050001PC1 / RK202403050001|现付|1500000|1500000|0| / "
                                         "FK202403050001|1500000||RK202403050001 / "));
    }

    // A number carried by a header or by another key's lines is moved on; the
    // note's own lines follow it; lines of other keys are left alone.
    void numberMovesOn() {
        TestDb t;
        insertItem({QStringLiteral("A1"), QStringLiteral("纸")});
        // A header already holds 0001 and PC2's lines hold 0002, so the save must move to 0003.
        Sql::exec(t.db(),
                  QStringLiteral("insert into rkd (rkdh, rkrq) values ('RK202403050001', '2024-03-05')"));
        addLine(QStringLiteral("RK202403050002"), QStringLiteral("RK202403050002PC2"), QStringLiteral("A1"),
                1, "1");
        addLine(QStringLiteral("RK202403050001"), QStringLiteral("RK202403050001") + Pc, QStringLiteral("A1"),
                1, "1");
        Inbound::NoteHeader n = note(QStringLiteral("挂帐"));
        // 挂帐 with partial 0 writes no payment record and returns no payment number.
        const Inbound::SaveResult r = Inbound::save(n);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.rkdh, QStringLiteral("RK202403050003"));
        QVERIFY(r.fkdh.isEmpty());
        // PC2's lines keep their number; this computer's line follows the note to 0003.
        QCOMPARE(columnValues(t.db(), QStringLiteral("select rkid_bak from rkinfo order by rowid")),
                 (QStringList{"RK202403050002PC2", "RK202403050003PC1"}));
        QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from gysyfkinfo")), 0);
    }

    // The proposal skips numbers of headers and of other keys' lines (not
    // its own key's, which are its interrupted entry's); the pending lines
    // follow a change of number.
    void proposalAndRekey() {
        TestDb t;
        insertItem({QStringLiteral("A1"), QStringLiteral("纸")});
        Sql::exec(t.db(),
                  QStringLiteral("insert into rkd (rkdh, rkrq) values ('RK202403050001', '2024-03-05')"));
        addLine(QStringLiteral("RK202403050002"), QStringLiteral("RK202403050002PC2"), QStringLiteral("A1"),
                1, "1");
        // 0001 is taken by a header and 0002 by PC2's lines.
        QCOMPARE(Inbound::proposeNumber(Day, Pc), QStringLiteral("RK202403050003"));
        addLine(QStringLiteral("RK202403050003"), QStringLiteral("RK202403050003") + Pc, QStringLiteral("A1"),
                1, "1");
        // PC1's own lines at 0003 do not push its proposal on; they are its interrupted entry.
        QCOMPARE(Inbound::proposeNumber(Day, Pc), QStringLiteral("RK202403050003"));
        // PC2 gets the number of its own interrupted entry back.
        QCOMPARE(Inbound::proposeNumber(Day, QStringLiteral("PC2")), QStringLiteral("RK202403050002"));
        // PC3 skips 0001 to 0003 and gets 0004.
        QCOMPARE(Inbound::proposeNumber(Day, QStringLiteral("PC3")), QStringLiteral("RK202403050004"));
        QString error;
        // Both the note number and the key of PC1's lines change; PC2's lines are untouched.
        QVERIFY(Inbound::rekeyPending(QStringLiteral("RK202403050003"), QStringLiteral("RK202403060001"), Pc,
                                      &error));
        QCOMPARE(
            columnValues(t.db(), QStringLiteral("select rkdh||'|'||rkid_bak from rkinfo order by rowid")),
            (QStringList{"RK202403050002|RK202403050002PC2", "RK202403060001|RK202403060001PC1"}));
        // With 9999 used on that day no number is left, so proposing one throws DbError.
        Sql::exec(t.db(),
                  QStringLiteral("insert into rkd (rkdh, rkrq) values ('RK202403079999', '2024-03-07')"));
        QVERIFY_THROWS_EXCEPTION(DbError, Inbound::proposeNumber(QDate(2024, 3, 7), Pc));
    }

    // Refusals and failures at each step leave everything as it was.
    void failuresWriteNothing_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        // Each row names a fault set up below and the error the save must return.
        QTest::newRow("unresolved supplier") << "supplier"
                                             << "没有该供应商的资料，请重新选择或先输入该供应商资料！";
        QTest::newRow("code beside another supplier's name")
            << "other name"
            << "没有该供应商的资料，请重新选择或先输入该供应商资料！";
        QTest::newRow("supplier deleted meanwhile") << "gone"
                                                    << "没有该供应商的资料，请重新选择或先输入该供应商资料！";
        QTest::newRow("no lines") << "lines"
                                  << "表格内还没有选择入库明细物品！";
        QTest::newRow("partial above total") << "partial"
                                             << "部分付款金额不能大于总应付金额！";
        QTest::newRow("stock overflow on the second line") << "stock"
                                                           << "库存数量超出范围！";
        QTest::newRow("payment numbers used up") << "fk"
                                                 << "该日期的单据编号已超过9999，不能保存！";
        QTest::newRow("account sum overflow") << "account"
                                              << "金额超出了允许的范围";
    }
    void failuresWriteNothing() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        TestDb t;
        // A1 holds 5 at 2.00; lines add 5 × 4.00 and 1 × 1.00, a total of 21.00.
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 5, 0, 0, money("2").units()});
        insertItem({QStringLiteral("B2"), QStringLiteral("笔")});
        // An account amount at the qint64 maximum makes any addition overflow.
        Sql::exec(t.db(), QStringLiteral("insert into gysyfyt values ('G01', '甲公司', ?, 0, 0, 0, 0, 0)"),
                  {fault == QLatin1String("account") ? std::numeric_limits<qint64>::max() : 0});
        // B2 is the second line, so the overflow comes after A1's update, which must be undone.
        if (fault == QLatin1String("stock"))
            Sql::exec(t.db(), QStringLiteral("update dzyhp set kcsl=? where wpbh='B2'"),
                      {std::numeric_limits<qint64>::max()});
        // FK202403059999 is taken, so no payment number is left that day.
        if (fault == QLatin1String("fk"))
            Sql::exec(t.db(),
                      QStringLiteral("insert into gysyfkinfo (fkdh, fkrq) values ('FK202403059999', '')"));
        const QString key = QStringLiteral("RK202403050001") + Pc;
        if (fault != QLatin1String("lines")) {
            addLine(QStringLiteral("RK202403050001"), key, QStringLiteral("A1"), 5, "4.00");
            addLine(QStringLiteral("RK202403050001"), key, QStringLiteral("B2"), 1, "1.00");
        }
        Inbound::NoteHeader n =
            note(QStringLiteral("挂帐"), fault == QLatin1String("partial") ? "21.0001" : "10");
        // A blank code beside a name counts as unresolved.
        if (fault == QLatin1String("supplier")) n.gysbh = QStringLiteral("  ");
        // G01 with G03's name is refused rather than saved as a mismatch.
        if (fault == QLatin1String("other name")) n.gysmc = QStringLiteral("乙公司");
        if (fault == QLatin1String("gone"))
            Sql::exec(t.db(), QStringLiteral("delete from gyszl where bh='G01'"));
        if (fault == QLatin1String("fk")) n.fkdh = QStringLiteral("FK202403059999");
        const QString before = state();
        const Inbound::SaveResult r = Inbound::save(n);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, message);
        // A failed save reports no note number.
        QVERIFY(r.rkdh.isEmpty());
        QCOMPARE(state(), before);
    }
};

QTEST_MAIN(TestInboundNote)
#include "tst_inboundnote.moc"
