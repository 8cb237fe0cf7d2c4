// Stock count notes: the line's figures (cost price and value to two
// decimals, the difference counted − book), the counted quantity as typed,
// and the save adding each recorded difference to the present stock in one
// transaction, with nothing written when a step fails.
#include "consumables/countnote.h"
#include "consumables/notelines.h"
#include "consumables/outboundnote.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"
#include "items.h"

#include <limits>

namespace {
const QDate Day(2024, 3, 5);
const QString Pc = QStringLiteral("PC1");
// The first number for Day; joined with Pc it forms the line key these tests use for pending
// lines.
const QString No1 = QStringLiteral("PD202403050001");

Money money(const char* text) {
    return Money::fromText(QLatin1String(text));
}
// A pending line as the picker writes it: the figures at picking.
void addLine(const QString& pddh, const QString& key, const QString& wpbh, const char* cost, qint64 book,
             qint64 counted) {
    // The cost is rounded first, so the value uses the rounded price: 1.2345 becomes 1.23, and a
    // difference of 3 is worth 3.69.
    const Money cbj = money(cost).rounded(2);
    const auto [yksl, ykje] = *NoteLines::difference(counted, book, cbj);
    Sql::exec(
        DM->ADOC1(),
        QStringLiteral("insert into pdinfo (pddh, wpbh, wpmc, ggxh, txm, wpfl, dw, cbj, kcsl, pdsl, yksl, "
                       "ykje, pdid_bak) values (?, ?, '', '', '', '', '', ?, ?, ?, ?, ?, ?)"),
        {pddh, wpbh, cbj.toDb(), book, counted, yksl, ykje.toDb(), key});
}
// A complete header for No1 on Pc dated Day, which each test changes only in the field it is
// about.
Count::NoteHeader note() {
    return {No1, Pc, Day, QStringLiteral("李四"), QStringLiteral("月末"), QStringLiteral("系统管理员")};
}
// Snapshots item stock and cost, the pending lines with their differences and values, and the
// headers, each in a fixed order, so that two snapshots can show that a failed save changed
// nothing.
QString state() {
    QStringList out;
    for (const char* sql : {"select wpbh||':'||kcsl||'@'||cbj from dzyhp order by wpbh",
                            "select pddh||'|'||pdid_bak||'|'||yksl||'|'||ykje from pdinfo order by rowid",
                            "select pddh||'|'||pdrq||'|'||pdr||'|'||czy||'|'||bz from pdd order by id"})
        out << columnValues(DM->ADOC1(), QLatin1String(sql)).join(QLatin1Char(','));
    return out.join(QStringLiteral(" / "));
}
} // namespace

class TestCountNote : public QObject {
    Q_OBJECT
  private slots:
    // The line's figures: the cost price to two decimals, the difference
    // counted − book and its value to two decimals.
    void figures_data() {
        // Each row gives a cost, the book and counted quantities, and the expected difference and
        // value. In the half-cent row 0.005 rounds to 0.01, so −3 × 0.01 = −0.03; a book stock of
        // −3 counted as 0 gives +3, worth 6.00.
        QTest::addColumn<QString>("cost");
        QTest::addColumn<qint64>("book");
        QTest::addColumn<qint64>("counted");
        QTest::addColumn<qint64>("yksl");
        QTest::addColumn<QString>("ykje");
        QTest::newRow("cost to two decimals, value from it")
            << "1.2345" << qint64(5) << qint64(8) << qint64(3) << "3.69";
        QTest::newRow("a half cent rounds away from zero")
            << "0.005" << qint64(10) << qint64(7) << qint64(-3) << "-0.03";
        QTest::newRow("counted equals book") << "9.99" << qint64(4) << qint64(4) << qint64(0) << "0.00";
        QTest::newRow("book stock below zero") << "2" << qint64(-3) << qint64(0) << qint64(3) << "6.00";
        QTest::newRow("shortfall of the whole stock")
            << "3.5" << qint64(6) << qint64(0) << qint64(-6) << "-21.00";
    }
    void figures() {
        QFETCH(QString, cost);
        QFETCH(qint64, book);
        QFETCH(qint64, counted);
        QFETCH(qint64, yksl);
        QFETCH(QString, ykje);
        const auto d = NoteLines::difference(counted, book, Money::fromText(cost));
        QVERIFY(d);
        QCOMPARE(d->first, yksl);
        // The value is compared through its four-decimal text, the same form used for the expected
        // amount.
        QCOMPARE(d->second.toText(4), Money::fromText(ykje).toText(4));
        // Overflow yields an empty result instead of a figure: 1 minus the smallest qint64 cannot
        // be represented, and neither can 3 times half the largest unit count.
        QVERIFY(!NoteLines::difference(1, std::numeric_limits<qint64>::min(), money("1")));
        QVERIFY(!NoteLines::difference(3, 0, Money::fromUnits(std::numeric_limits<qint64>::max() / 2)));
    }

    // Book stock 10 counted 8, and 2 issued between picking and saving: the
    // recorded difference −2 is added to the present 8, giving 6. A second
    // line of another item with a gain, and one of an item counted twice.
    void saveAddsRecordedDifference() {
        TestDb t;
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 10});
        insertItem({QStringLiteral("B2"), QStringLiteral("笔"), QString(), 5});
        // All three lines share one number and key. B2 is counted twice, 5 to 8 and 5 to 6, so its
        // stock of 5 gains both differences, 3 and 1, and ends at 9.
        addLine(No1, No1 + Pc, QStringLiteral("A1"), "1", 10, 8);
        addLine(No1, No1 + Pc, QStringLiteral("B2"), "1.2345", 5, 8);
        addLine(No1, No1 + Pc, QStringLiteral("B2"), "1.2345", 5, 6);
        // The issue of 2 saved meanwhile.
        Sql::exec(t.db(),
                  QStringLiteral("insert into ckinfo (ckdh, wpbh, wpmc, ggxh, dw, dj, sl, zje, ckid_bak) "
                                 "values ('CK202403050001', 'A1', '', '', '', 0, 2, 0, "
                                 "'CK202403050001PC1')"));
        // The issue goes through Outbound::save, so A1's present stock falls from 10 to 8 before
        // the count note is saved.
        Outbound::NoteHeader issue;
        issue.ckdh = QStringLiteral("CK202403050001");
        issue.computerName = Pc;
        issue.ckrq = Day;
        QVERIFY(Outbound::save(issue).ok);
        QCOMPARE(columnValues(t.db(), QStringLiteral("select kcsl from dzyhp where wpbh='A1'")),
                 QStringList{"8"});

        const Count::SaveResult r = Count::save(note());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.pddh, No1);
        // Expected: A1 at 8 − 2 = 6 and B2 at 5 + 3 + 1 = 9, with their cost left at 0; the lines
        // keep their recorded differences and values in four-decimal units (−2 × 1.00 = −20000, 3
        // × 1.23 = 36900, 1 × 1.23 = 12300); and one header with its date, person, operator and
        // remark.
        QCOMPARE(state(), QStringLiteral("A1:6@0,B2:9@0 / PD202403050001|PD202403050001PC1|-2|-20000,"
                                         "PD202403050001|PD202403050001PC1|3|36900,"
                                         "PD202403050001|PD202403050001PC1|1|12300 / "
                                         "PD202403050001|2024-03-05|李四|系统管理员|月末"));
    }

    // The number moves on past a header and another key's lines; the lines
    // follow it.
    void numberMovesOn() {
        TestDb t;
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 1});
        // 0001 is taken by a header and 0002 by the pending lines of the PC2 key, so the next free
        // number for Day is 0003.
        Sql::exec(t.db(),
                  QStringLiteral("insert into pdd (pddh, pdrq) values ('PD202403050001', '2024-03-05')"));
        addLine(QStringLiteral("PD202403050002"), QStringLiteral("PD202403050002PC2"), QStringLiteral("A1"),
                "1", 1, 1);
        QCOMPARE(Count::proposeNumber(Day, Pc), QStringLiteral("PD202403050003"));
        addLine(No1, No1 + Pc, QStringLiteral("A1"), "1", 1, 2);
        // The note was built with 0001, which is taken; the save renumbers it to 0003 and its PC1
        // lines follow, while the PC2 lines stay under 0002.
        const Count::SaveResult r = Count::save(note());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.pddh, QStringLiteral("PD202403050003"));
        QCOMPARE(columnValues(t.db(), QStringLiteral("select pdid_bak from pdinfo order by rowid")),
                 (QStringList{"PD202403050002PC2", "PD202403050003PC1"}));
        QString error;
        // rekeyPending moves the PC2 pending lines from 0002 to another number by changing their
        // pddh; the saved 0003 line is left alone.
        QVERIFY(Count::rekeyPending(QStringLiteral("PD202403050002"), QStringLiteral("PD202403060001"),
                                    QStringLiteral("PC2"), &error));
        QCOMPARE(columnValues(t.db(), QStringLiteral("select pddh from pdinfo order by rowid")),
                 (QStringList{"PD202403060001", "PD202403050003"}));
    }

    void failuresWriteNothing_data() {
        // Each row names the fault to set up and the exact error that the save must return.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("no counting person") << "pdr" << Count::NoCounter;
        QTest::newRow("no lines") << "lines" << Count::NoLines;
        // B2's stock, set to the largest qint64, cannot take its difference of 4; A1's line comes
        // first in the note, so a save that writes all or nothing must leave A1 unchanged as well.
        QTest::newRow("stock out of range on the second line") << "stock"
                                                               << "库存数量超出范围！";
        QTest::newRow("numbers used up") << "pd"
                                         << "该日期的单据编号已超过9999，不能保存！";
    }
    void failuresWriteNothing() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        TestDb t;
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 5});
        insertItem({QStringLiteral("B2"), QStringLiteral("笔"), QString(), 0});
        Count::NoteHeader n = note();
        // A single space counts as no counting person.
        if (fault == QLatin1String("pdr")) n.pdr = QStringLiteral(" ");
        // A header for 9999 already exists, so there is no number left after it on Day.
        if (fault == QLatin1String("pd")) {
            n.pddh = QStringLiteral("PD202403059999");
            Sql::exec(t.db(), QStringLiteral("insert into pdd (pddh, pdrq) values (?, '')"), {n.pddh});
        }
        const QString key = Count::lineKey(n.pddh, Pc);
        // In the lines case, no pending line is written under this key.
        if (fault != QLatin1String("lines")) {
            addLine(n.pddh, key, QStringLiteral("A1"), "2", 5, 3);
            addLine(n.pddh, key, QStringLiteral("B2"), "1", 0, 4);
        }
        if (fault == QLatin1String("stock"))
            Sql::exec(t.db(), QStringLiteral("update dzyhp set kcsl=? where wpbh='B2'"),
                      {std::numeric_limits<qint64>::max()});
        // For every fault the snapshot after the save must equal this one, with nothing written to
        // items, lines or headers.
        const QString before = state();
        const Count::SaveResult r = Count::save(n);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, message);
        QCOMPARE(state(), before);
    }
};

QTEST_MAIN(TestCountNote)
#include "tst_countnote.moc"
