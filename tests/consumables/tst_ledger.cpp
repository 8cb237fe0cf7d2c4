// The capitals of an amount, the weighted-average cost price, the stock
// ledger's lines and reversals, and the supplier account's rows.
#include "consumables/capitals.h"
#include "consumables/ledger.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"
#include "items.h"

#include <QSqlQuery>

namespace {
// Parses an amount literal for the rows and aborts the whole run on a malformed one, so a typo
// fails loudly instead of turning into some other amount.
Money money(const char* text) {
    bool ok = false;
    const Money m = Money::fromText(QLatin1String(text), &ok);
    if (!ok) qFatal("bad amount %s", text);
    return m;
}
// Reads an item's kcsl straight from dzyhp, outside the ledger, so each check sees what the
// transaction committed.
qint64 stockOf(const QString& wpbh) {
    return Sql::scalar(DM->ADOC1(), QStringLiteral("select kcsl from dzyhp where wpbh=?"), {wpbh})
        .toLongLong();
}
// Reads an item's cbj back as Money, so comparisons are exact in the ledger's own units.
Money costOf(const QString& wpbh) {
    return Money::fromDb(
        Sql::scalar(DM->ADOC1(), QStringLiteral("select cbj from dzyhp where wpbh=?"), {wpbh}));
}
// Runs the body in one transaction and logs the error text on failure, so a failing
// QVERIFY(run(...)) also shows why it was refused.
bool run(const std::function<void()>& body) {
    QString error;
    const bool ok = DM->transaction(body, &error);
    if (!ok) qWarning("%s", qPrintable(error));
    return ok;
}
} // namespace

class TestLedger : public QObject {
    Q_OBJECT
  private slots:
    // Each row holds an amount's decimal text and its expected capitals. The rows cover single
    // fen, each place, zeros inside groups, rounding to the fen and negatives, up to the largest
    // amount a qint64 of units can hold.
    void capitals_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("expected");
        const char* rows[][2] = {
            {"0", "零元整"},
            {"0.01", "壹分"},
            {"0.06", "陆分"},
            {"0.5", "伍角整"},
            {"1", "壹元整"},
            {"10", "壹拾元整"},
            {"10.5", "壹拾元伍角整"},
            {"11", "壹拾壹元整"},
            {"100.01", "壹佰元零壹分"},
            {"100.10", "壹佰元壹角整"},
            {"101", "壹佰零壹元整"},
            {"1000.05", "壹仟元零伍分"},
            {"1010", "壹仟零壹拾元整"},
            {"1234.56", "壹仟贰佰叁拾肆元伍角陆分"},
            {"3050.7", "叁仟零伍拾元柒角整"},
            {"10005", "壹万零伍元整"},
            {"20304.05", "贰万零叁佰零肆元零伍分"},
            {"100500", "壹拾万零伍佰元整"},
            {"1000010", "壹佰万零壹拾元整"},
            {"10001000", "壹仟万壹仟元整"},
            {"20000000.02", "贰仟万元零贰分"},
            // Rounding to cents, halves away from zero, on the exact amount.
            {"0.125", "壹角叁分"},
            {"1.005", "壹元零壹分"},
            {"0.0049", "零元整"},
            {"0.004", "零元整"},
            {"0.995", "壹元整"},
            {"-0.004", "零元整"},
            {"-1234.56", "负壹仟贰佰叁拾肆元伍角陆分"},
            // An all-zero 万 group after 亿 loses its 万; a zero 亿 group keeps 亿 out.
            {"100000000", "壹亿元整"},
            {"100000001", "壹亿零壹元整"},
            {"1200050000", "壹拾贰亿零伍万元整"},
            {"1000000000000", "壹万亿元整"},
            // The largest amount: places past the 13th have no unit.
            {"922337203685477.5807", "玖贰贰万叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒元伍角捌分"},
        };
        // The amount text is also the row name, so a failure is reported by its amount.
        for (const auto& r : rows)
            QTest::newRow(r[0]) << QString::fromUtf8(r[0]) << QString::fromUtf8(r[1]);
    }
    void capitals() {
        QFETCH(QString, amount);
        QFETCH(QString, expected);
        bool ok = false;
        // Parsing must succeed first; the capitals are then compared character for character.
        const Money m = Money::fromText(amount, &ok);
        QVERIFY(ok);
        QCOMPARE(AmountToChineseCapitals(m), expected);
    }

    // The smallest amount has a magnitude one above the largest.
    void capitalsOfTheSmallestAmount() {
        // The magnitude here, ...477.5808, rounds to the same 伍角捌分 as the largest amount, so only
        // the sign prefix and that tail are checked.
        const QString text = AmountToChineseCapitals(Money::fromUnits(std::numeric_limits<qint64>::min()));
        QVERIFY(text.startsWith(QStringLiteral("负")));
        QVERIFY(text.endsWith(QStringLiteral("柒元伍角捌分")));
    }

    // Lines received one after another into one item: stock and cost after each.
    void averages_data() {
        // Each row gives the item's starting stock and cost, the quantities and unit prices of the
        // lines received in order, and the stock and cost expected after all of them.
        QTest::addColumn<qint64>("stock");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QList<qint64>>("quantities");
        QTest::addColumn<QStringList>("prices");
        QTest::addColumn<qint64>("stockAfter");
        QTest::addColumn<QString>("costAfter");
        using L = QList<qint64>;
        // (10 × 5 + 10 × 6) / 20 = 5.5.
        QTest::newRow("10@5 + 10@6") << qint64(10) << "5.00" << L{10} << QStringList{"6.00"} << qint64(20)
                                     << "5.5";
        // (2 × 1 + 1 × 2) / 3 = 1.3333…, kept to four decimals.
        QTest::newRow("2@1 + 1@2") << qint64(2) << "1.00" << L{1} << QStringList{"2.00"} << qint64(3)
                                   << "1.3333";
        // (0.0003 + 0) / 2 = 0.00015 lies halfway between 0.0001 and 0.0002 and goes to the even
        // 0.0002.
        QTest::newRow("half to even, down")
            << qint64(1) << "0.0003" << L{1} << QStringList{"0"} << qint64(2) << "0.0002";
        // 0.0005 / 2 = 0.00025 lies halfway between 0.0002 and 0.0003 and goes to the even 0.0002.
        QTest::newRow("half to even, up")
            << qint64(1) << "0.0005" << L{1} << QStringList{"0"} << qint64(2) << "0.0002";
        // (0.0001 + 0.0002) / 2 = 0.00015 also gives 0.0002, whichever side holds the odd digit.
        QTest::newRow("half to even, odd below")
            << qint64(1) << "0.0001" << L{1} << QStringList{"0.0002"} << qint64(2) << "0.0002";
        // From zero stock the first line's price becomes the cost, 6; the second gives (10 × 6 +
        // 10 × 9) / 20 = 7.5.
        QTest::newRow("two lines from empty stock")
            << qint64(0) << "0" << L{10, 10} << QStringList{"6.00", "9.00"} << qint64(20) << "7.5";
        // −10 + 1 leaves −9. No average is taken, and the cost becomes the line's price, 100.
        QTest::newRow("negative stock takes the price")
            << qint64(-10) << "5.00" << L{1} << QStringList{"100.00"} << qint64(-9) << "100";
        // −5 + 5 = 0, so the stock is not positive afterwards and the cost again becomes the
        // line's price, 7.
        QTest::newRow("stock cancelled out takes the price")
            << qint64(-5) << "5.00" << L{5} << QStringList{"7.00"} << qint64(0) << "7";
        // At ten-thousandths per unit, 3 × 3e14 plus 3e14 + 1 is about 1.2e19 units, past the
        // qint64 range. The exact .25 expected means the sum is carried wider than 64 bits.
        QTest::newRow("large amounts stay exact")
            << qint64(3) << "300000000000000" << L{1} << QStringList{"300000000000001"} << qint64(4)
            << "300000000000000.25";
    }
    void averages() {
        QFETCH(qint64, stock);
        QFETCH(QString, cost);
        QFETCH(QList<qint64>, quantities);
        QFETCH(QStringList, prices);
        QFETCH(qint64, stockAfter);
        QFETCH(QString, costAfter);
        // Each row gets a fresh database. The starting stock goes through insertItem's int field,
        // so the rows keep it small.
        TestDb t;
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), int(stock), 0, 0,
                    Money::fromText(cost).units()});
        // All lines go through one ledger in one transaction, and each line's amount is its price
        // × quantity.
        QVERIFY(run([&] {
            StockLedger ledger(DM->ADOC1());
            for (int i = 0; i < quantities.size(); ++i) {
                const Money price = Money::fromText(prices.at(i));
                ledger.inbound(QStringLiteral("A1"), quantities.at(i), price, price * quantities.at(i));
            }
        }));
        QCOMPARE(stockOf(QStringLiteral("A1")), stockAfter);
        // The cost is compared as plain text, so trailing zeros matter: 5.5, not 5.50.
        QCOMPARE(costOf(QStringLiteral("A1")).toPlainText(), costAfter);
    }

    // Taking inbound lines back: the cost is computed backwards, and to 0 once
    // the stock is not above the line; an overflowing average refuses the line.
    void reversals() {
        TestDb t;
        // A1 starts at 10 × 5.00 and B2 at 4 × 2.00.
        insertItem({QStringLiteral("A1"), QStringLiteral("纸"), QString(), 10, 0, 0, money("5.00").units()});
        insertItem({QStringLiteral("B2"), QStringLiteral("笔"), QString(), 4, 0, 0, money("2.00").units()});
        QVERIFY(run([&] {
            StockLedger ledger(DM->ADOC1());
            // Receiving 10 at 6.00 gives 20 at 5.5. Reversing the same 60.00 gives (20 × 5.5 − 60)
            // / 10 = 5.00 again.
            ledger.inbound(QStringLiteral("A1"), 10, money("6.00"), money("60.00"));
            ledger.reverseInbound(QStringLiteral("A1"), 10, money("60.00"));
        }));
        QCOMPARE(stockOf(QStringLiteral("A1")), 10);
        QCOMPARE(costOf(QStringLiteral("A1")), money("5.00"));

        QVERIFY(run([&] {
            StockLedger ledger(DM->ADOC1());
            // B2's stock of 4 is not above the 4 reversed, so stock and cost both go to 0,
            // although 8.00 is not what was received.
            ledger.reverseInbound(QStringLiteral("B2"), 4, money("8.00"));
            // An issue of 3 and a count of −2 take A1 from 10 to 5.
            ledger.outbound(QStringLiteral("A1"), 3);
            ledger.count(QStringLiteral("A1"), -2);
            // Reversing an item that does not exist does not fail the transaction.
            ledger.reverseInbound(QStringLiteral("missing"), 4, money("8.00"));
        }));
        QCOMPARE(stockOf(QStringLiteral("B2")), 0);
        QCOMPARE(costOf(QStringLiteral("B2")), Money());
        QCOMPARE(stockOf(QStringLiteral("A1")), 5);
        QVERIFY(run([&] {
            StockLedger ledger(DM->ADOC1());
            // Reversing the issue and the count puts 3 and 2 back, and neither touches the cost.
            ledger.reverseOutbound(QStringLiteral("A1"), 3);
            ledger.reverseCount(QStringLiteral("A1"), -2);
        }));
        QCOMPARE(stockOf(QStringLiteral("A1")), 10);
        QCOMPARE(costOf(QStringLiteral("A1")), money("5.00"));

        // A stock beyond the range of a count: the whole transaction is undone.
        insertItem({QStringLiteral("C3"), QStringLiteral("墨"), QString(), 0, 0, 0, 0});
        // kcsl is set with a direct update because insertItem takes the stock as an int.
        Sql::exec(DM->ADOC1(), QStringLiteral("update dzyhp set kcsl=? where wpbh='C3'"),
                  {std::numeric_limits<qint64>::max()});
        QString error;
        // The outbound on A1 runs first, then C3's stock overflows. The rollback must also undo
        // A1's change, so A1 reads 10 afterwards.
        QVERIFY(!DM->transaction(
            [&] {
                StockLedger ledger(DM->ADOC1());
                ledger.outbound(QStringLiteral("A1"), 1);
                ledger.inbound(QStringLiteral("C3"), 1, money("1"), money("1"));
            },
            &error));
        QCOMPARE(stockOf(QStringLiteral("A1")), 10);
        QCOMPARE(stockOf(QStringLiteral("C3")), std::numeric_limits<qint64>::max());
    }

    // Booked, settled and reversed; created on first use with every column set.
    void account() {
        TestDb t;
        using Side = SupplierAccount::Side;
        // Booking a code that has no row creates one. The quote in the name checks that the name
        // is stored exactly as given.
        QVERIFY(run([&] {
            SupplierAccount acc(DM->ADOC1());
            acc.book(Side::Payable, QStringLiteral("G01"), QStringLiteral("甲'公司"),
                     {money("100"), money("30"), money("70")});
        }));
        // typeof checks that the money columns are stored as integers, not text or real.
        QSqlQuery q =
            Sql::exec(DM->ADOC1(), QStringLiteral("select gysmc, typeof(yfje), typeof(ytje), typeof(yt), "
                                                  "typeof(wtje) from gysyfyt where gysbh='G01'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("甲'公司"));
        for (int c = 1; c <= 4; ++c)
            QCOMPARE(q.value(c).toString(), QStringLiteral("integer"));

        QVERIFY(run([&] {
            SupplierAccount acc(DM->ADOC1());
            // On an existing row, settle adds 33.3333 to the settled sum and removes it from the
            // outstanding sum, ignoring the note's {1, 1, 1}: 30 + 33.3333 = 63.3333 and 70 −
            // 33.3333 = 36.6667.
            acc.settle(Side::Payable, QStringLiteral("G01"), QStringLiteral("甲'公司"), money("33.3333"),
                       {money("1"), money("1"), money("1")});
            // The refund side of the same row is booked on its own.
            acc.book(Side::Refund, QStringLiteral("G01"), QStringLiteral("甲'公司"),
                     {money("20"), money("0"), money("20")});
            // No row yet: the note's figures after the payment.
            acc.settle(Side::Refund, QStringLiteral("G02"), QStringLiteral("乙"), money("5"),
                       {money("50"), money("5"), money("45")});
        }));
        // Read after the commits, outside any transaction.
        SupplierAccount acc(DM->ADOC1());
        const AccountAmounts p = acc.amounts(Side::Payable, QStringLiteral("G01"));
        QCOMPARE(p.total, money("100"));
        QCOMPARE(p.settled, money("63.3333"));
        QCOMPARE(p.outstanding, money("36.6667"));
        // The payable settlement leaves G01's refund outstanding at 20, so the two sides are kept
        // apart.
        QCOMPARE(acc.amounts(Side::Refund, QStringLiteral("G01")).outstanding, money("20"));
        // G02's row is created from the note's figures as given, 50/5/45, not with the 5 added a
        // second time.
        const AccountAmounts r = acc.amounts(Side::Refund, QStringLiteral("G02"));
        QCOMPARE(r.total, money("50"));
        QCOMPARE(r.settled, money("5"));
        QCOMPARE(r.outstanding, money("45"));
        // The row created by G02's refund holds zero on its payable side.
        QCOMPARE(acc.amounts(Side::Payable, QStringLiteral("G02")).total, Money());

        // Reversal of a note; a code without a row is left without one.
        QVERIFY(run([&] {
            SupplierAccount a(DM->ADOC1());
            // Reversing G01's full payable figures brings each payable column back to zero.
            a.reverse(Side::Payable, QStringLiteral("G01"),
                      {money("100"), money("63.3333"), money("36.6667")});
            // G03 has no row, and a reversal does not create one.
            a.reverse(Side::Payable, QStringLiteral("G03"), {money("1"), money("1"), money("0")});
        }));
        QCOMPARE(acc.amounts(Side::Payable, QStringLiteral("G01")).total, Money());
        QCOMPARE(acc.amounts(Side::Payable, QStringLiteral("G01")).settled, Money());
        QVERIFY(!acc.hasRow(QStringLiteral("G03")));

        // No row with an empty code; a sum past the range undoes the transaction.
        QString error;
        QVERIFY(!DM->transaction(
            [&] {
                SupplierAccount a(DM->ADOC1());
                // A code made only of spaces is refused, so the transaction fails.
                a.book(Side::Payable, QStringLiteral("  "), QStringLiteral("丙"),
                       {money("1"), money("1"), Money()});
            },
            &error));
        QVERIFY(!DM->transaction(
            [&] {
                SupplierAccount a(DM->ADOC1());
                // The first booking would fit, but the second pushes the refund total past the
                // qint64 range. Both are undone, and G01's refund total stays 20.
                a.book(Side::Refund, QStringLiteral("G01"), QString(), {money("1"), Money(), money("1")});
                a.book(Side::Refund, QStringLiteral("G01"), QString(),
                       {Money::fromUnits(std::numeric_limits<qint64>::max()), Money(), Money()});
            },
            &error));
        QCOMPARE(acc.amounts(Side::Refund, QStringLiteral("G01")).total, money("20"));
        // Only G01 and G02 have rows.
        QCOMPARE(Sql::count(DM->ADOC1(), QStringLiteral("select count(*) from gysyfyt")), 2);
    }
};

QTEST_MAIN(TestLedger)
#include "tst_ledger.moc"
