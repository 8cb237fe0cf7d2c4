// Money, dates and the small text routines every form uses.
#include "db/clock.h"
#include "db/money.h"
#include "db/text.h"

#include <QTest>

#include <limits>

// Data-driven tests of the value helpers the forms rely on. Money is held as whole ten-thousandths
// in a qint64, so parsing, rounding, text output, arithmetic and overflow are all checked against
// exact unit counts. The remaining slots cover Text::trim, CountSubStr, the LIKE escaping and the
// settable Clock.
class TestValues : public QObject {
    Q_OBJECT
  private slots:
    // Each row gives the input text, whether Money::parse must accept it, and the expected units
    // on success. One unit is 0.0001, so "12.3456" gives 123456 and "0.10" gives 1000.
    void moneyParse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("units");
        QTest::newRow("plain") << "12.3456" << true << 123456LL;
        QTest::newRow("two decimals") << "0.10" << true << 1000LL;
        QTest::newRow("whole") << "1000" << true << 10000000LL;
        QTest::newRow("negative") << "-2.5" << true << -25000LL;
        QTest::newRow("leading dot") << ".5" << true << 5000LL;
        QTest::newRow("separators") << "1,234.5" << true << 12345000LL;
        // A fifth decimal is rounded half away from zero. So 0.00005 becomes 1 unit, 0.00004
        // becomes 0, and -0.00005 becomes -1.
        QTest::newRow("fifth decimal rounds up") << "0.00005" << true << 1LL;
        QTest::newRow("fifth decimal rounds down") << "0.00004" << true << 0LL;
        QTest::newRow("negative rounds away") << "-0.00005" << true << -1LL;
        QTest::newRow("empty") << "" << false << 0LL;
        QTest::newRow("letters") << "12a" << false << 0LL;
        QTest::newRow("two dots") << "1.2.3" << false << 0LL;
        QTest::newRow("lone sign") << "-" << false << 0LL;
        // Only ASCII digits are accepted; full-width digits make the whole text invalid.
        QTest::newRow("full-width digit") << "１２" << false << 0LL;
        // The whole range of ten-thousandths in 64 bits, and not a unit more
        // (the edits check with this same parse).
        QTest::newRow("largest amount") << "922337203685477.5807" << true << 9223372036854775807LL;
        QTest::newRow("largest negative") << "-922337203685477.5807" << true << -9223372036854775807LL;
        // 9223372036854775808 units is one above the qint64 maximum. In the next row, the fifth
        // decimal would round .58075 up to that same out-of-range value, so that text is refused
        // as well.
        QTest::newRow("one unit beyond") << "922337203685477.5808" << false << 0LL;
        QTest::newRow("rounding beyond") << "922337203685477.58075" << false << 0LL;
        // Fifteen nines times 10000 is about 1.0e19, which is above 9.22e18 and so refused.
        // Fourteen nines gives 999999999999990000 units, which fits.
        QTest::newRow("fifteen nines") << "999999999999999" << false << 0LL;
        QTest::newRow("fourteen nines") << "99999999999999" << true << 999999999999990000LL;
        // Forty digits must be refused outright rather than wrap around to some amount.
        QTest::newRow("long run of digits") << QString(40, QLatin1Char('9')) << false << 0LL;
    }
    // parse reports success through its return value and writes into m. The units are checked only
    // when parse accepts, so a refused parse may leave m holding anything.
    void moneyParse() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, units);
        Money m;
        QCOMPARE(Money::parse(text, &m), ok);
        if (ok) QCOMPARE(m.units(), units);
    }

    // toText rounds to two decimals, half away from zero. For example, 12345 units is 1.2345 and
    // gives "1.23"; 12350 is 1.2350 and gives "1.24"; -4 is -0.0004 and gives "0.00", with no
    // minus sign.
    void moneyText_data() {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("text");
        QTest::newRow("rounds half up") << 12345LL << "1.23";
        QTest::newRow("half away from zero") << 12350LL << "1.24";
        QTest::newRow("negative half") << -12350LL << "-1.24";
        QTest::newRow("zero") << 0LL << "0.00";
        // 123456789012345 units is 12345678901.2345, which prints as "12345678901.23" with no
        // thousands separators.
        QTest::newRow("large, no separators") << 123456789012345LL << "12345678901.23";
        QTest::newRow("small negative to zero") << -4LL << "0.00";
    }
    void moneyText() {
        QFETCH(qint64, units);
        QFETCH(QString, text);
        QCOMPARE(Money::fromUnits(units).toText(), text);
    }

    void moneyArithmetic() {
        const Money price = Money::fromText(QStringLiteral("200"));
        QCOMPARE((price * 5).toText(), QStringLiteral("1000.00"));
        // Proportional share: 2 of 5 of 1000 is 400.
        QCOMPARE(Money::fromText(QStringLiteral("1000")).mulDiv(2, 5).toText(), QStringLiteral("400.00"));
        // 1/3 of 1.0000 rounds to 0.3333, and the remainder keeps the total.
        const Money whole = Money::fromInt(1);
        // mulDiv(1, 3) of 10000 units is 3333.33…, rounded to 3333. Subtracting that from the
        // whole leaves 6667, so the two parts still add up to 10000.
        const Money third = whole.mulDiv(1, 3);
        QCOMPARE(third.units(), 3333LL);
        QCOMPARE((whole - third).units(), 6667LL);
        // 5 % of 1000.
        QCOMPARE(Money::fromInt(1000).percentOf(Money::fromInt(5)).toText(), QStringLiteral("50.00"));
        // toPlainText drops trailing zeros and the point itself: "12.5" stays as it is and "12"
        // gets no decimals.
        QCOMPARE(Money::fromText(QStringLiteral("12.5")).toPlainText(), QStringLiteral("12.5"));
        QCOMPARE(Money::fromText(QStringLiteral("12")).toPlainText(), QStringLiteral("12"));
        // A null database value reads as zero, not as a failure.
        QVERIFY(Money::fromDb(QVariant()).isZero());
        // Comparison is by units: 10000 is greater than 9999.
        QVERIFY(Money::fromInt(1) > Money::fromUnits(9999));
    }

    // Near the 64-bit limit the checked forms give nothing and the operators
    // throw: a product or sum never wraps around to a wrong amount.
    void moneyOverflowIsCaught() {
        // The checked forms times, plus, minus and timesRatio return an empty optional instead of
        // a value that has wrapped around.
        const Money max = Money::fromUnits(std::numeric_limits<qint64>::max());
        const Money price = Money::fromText(QStringLiteral("99999999999999"));
        // price holds 999999999999990000 units. Times 1000 is out of range, while times 9 gives
        // 8999999999999910000, which is still below the maximum of 9223372036854775807.
        QVERIFY(!price.times(1000).has_value());
        QVERIFY(!price.times(2147483647).has_value());
        QCOMPARE(price.times(9)->units(), 8999999999999910000LL);
        QVERIFY(!max.plus(Money::fromUnits(1)).has_value());
        QVERIFY(!Money::fromUnits(std::numeric_limits<qint64>::min()).minus(Money::fromUnits(1)).has_value());
        QCOMPARE(max.minus(max)->units(), 0LL);
        QVERIFY(!max.timesRatio(3, 2).has_value());
        // max × 2 = 18446744073709551614 does not fit in 64 bits, yet the result is still given.
        // Divided by 3 it is ...204.67, rounded to ...205, so the intermediate product is not
        // limited to qint64.
        QCOMPARE(max.timesRatio(2, 3)->units(), 6148914691236517205LL);
        // A zero divisor yields an empty optional rather than a crash.
        QVERIFY(!max.timesRatio(1, 0).has_value());
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, price * 1000);
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, max + Money::fromUnits(1));
        // max/1000 is 9223372036854775 whole units; times 10000 leaves the range, so fromInt
        // throws.
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, Money::fromInt(std::numeric_limits<qint64>::max() / 1000));
        // Totals beyond 64 bits are shown exactly.
        const __int128 six = static_cast<__int128>(1844674407370940000LL) * 6;
        QCOMPARE(Money::formatUnits(six), QStringLiteral("1106804644422564.00"));
        QCOMPARE(Money::formatUnits(-six - 5000), QStringLiteral("-1106804644422564.50"));
        // The maximum, 922337203685477.5807, shows as ".58" at two places. toText(4) prints all
        // four decimals, and the minimum prints exactly even though its negation does not fit in
        // qint64.
        QCOMPARE(max.toText(), QStringLiteral("922337203685477.58"));
        QCOMPARE(Money::fromUnits(std::numeric_limits<qint64>::min()).toText(4),
                 QStringLiteral("-922337203685477.5808"));
    }

    // Spaces, tabs, CR and LF are stripped from both ends. The full-width digit is kept as text,
    // and empty input stays empty.
    void trimOnlyStripsControlAndSpace() {
        QCOMPARE(Text::trim(QStringLiteral(" \t 密码１ \r\n")), QStringLiteral("密码１"));
        // The ideographic space is kept, as the register always did.
        QCOMPARE(Text::trim(QStringLiteral("\u3000a\u3000")), QStringLiteral("\u3000a\u3000"));
        QCOMPARE(Text::trim(QString()), QString());
    }

    void countSubStr() {
        QCOMPARE(CountSubStr(QString(), QStringLiteral("'")), 0);
        QCOMPARE(CountSubStr(QStringLiteral("a'b'c"), QStringLiteral("'")), 2);
        // Matches do not overlap: "aaaa" holds "aa" twice, not three times.
        QCOMPARE(CountSubStr(QStringLiteral("aaaa"), QStringLiteral("aa")), 2);
    }

    void likeEscape() {
        // %, _ and the backslash are each escaped with a backslash, and the result is wrapped in %
        // on both sides, so "50%_a\" becomes "%50\%\_a\\%".
        QCOMPARE(Text::likeContains(QStringLiteral("50%_a\\")), QStringLiteral("%50\\%\\_a\\\\%"));
    }

    void clockIsInjectable() {
        // setFixed pins the clock until reset; todayText uses yyyy-MM-dd and nowText adds
        // HH:mm:ss.
        Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(8, 5, 9)));
        QCOMPARE(Clock::todayText(), QStringLiteral("2024-03-10"));
        QCOMPARE(Clock::nowText(), QStringLiteral("2024-03-10 08:05:09"));
        Clock::reset();
        QCOMPARE(Clock::today(), QDate::currentDate());
        // An invalid date prints as an empty string.
        QCOMPARE(Clock::dateText(QDate()), QString());
        // "2024-2-30" and "2024-02-30" are both rejected. 2024 is a leap year, so Feb 29 parses.
        QVERIFY(!Clock::parseDate(QStringLiteral("2024-2-30")).isValid());
        QVERIFY(!Clock::parseDate(QStringLiteral("2024-02-30")).isValid());
        QCOMPARE(Clock::parseDate(QStringLiteral("2024-02-29")), QDate(2024, 2, 29));
    }
};

QTEST_GUILESS_MAIN(TestValues)
#include "tst_values.moc"
