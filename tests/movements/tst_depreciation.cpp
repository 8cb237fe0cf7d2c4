// Depreciation rules without widgets: the computation of one card, the safe
// bounds of double-declining, the rounding to stored amounts, the month
// edits' rules, the run over the register into `zc_zj`, the save and the
// printouts' statements.
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"
#include "movements/depreciation.h"

#include <QSqlQuery>

#include <cmath>
#include <limits>

using namespace Depreciation;

namespace {
const QString SL = QStringLiteral("平均年限法");
const QString SYD = QStringLiteral("年数总和法");
const QString DDB = QStringLiteral("双倍余额递减法");

// Builds a card in the field order code, method, cost, residual percentage, life in years and
// purchase date text; the residual is a percentage of the cost, so 12000 at 5 leaves 600
// undepreciated.
Card card(const QString& method, const char* yz, const char* jczl, qint64 life, const char* bought,
          const QString& code = QStringLiteral("ZC001")) {
    return {code,
            method,
            Money::fromText(QLatin1String(yz)),
            Money::fromText(QLatin1String(jczl)),
            life,
            QLatin1String(bought)};
}

// A stored amount as text with its four decimals.
QString stored(double amount) {
    // toMoney is empty when the double cannot become a stored amount, so the helper returns a word
    // that can never equal an expected figure and the comparison fails instead of dereferencing
    // nothing.
    const auto m = toMoney(amount);
    return m ? m->toText(4) : QStringLiteral("overflow");
}

// The register row gets quantity 1, one fixed department and an accumulated amount of 1, not 0, so
// a later read can tell whether the run or the save wrote the register: an untouched card still
// shows 1.0000 and its full cost.
void addAsset(QSqlDatabase db, const Card& c, const QString& extra = QString()) {
    Sql::exec(
        db,
        QStringLiteral("INSERT INTO zcinfo(zcbh, zcmc, zcfl, sybm, zcsl, zjff, yz, jczl, yjsynx, gzrq, ljzj, "
                       "jz) VALUES(?,?,?,?,1,?,?,?,?,?,?,?)"),
        {c.zcbh, QStringLiteral("资产") + c.zcbh, extra.isEmpty() ? QStringLiteral("电子设备") : extra,
         QStringLiteral("财务部"), c.zjff, c.yz.toDb(), c.jczl.toDb(), c.yjsynx, c.gzrq,
         Money::fromInt(1).toDb(), c.yz.toDb()});
}

// Dumps zc_zj sorted by code as "code byzj ljzj jz cz", each amount at four decimals, so a whole
// table state can be compared with one list.
QStringList storedRows(QSqlDatabase db) {
    QStringList rows;
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT zcbh, byzj, ljzj, jz, cz FROM zc_zj ORDER BY zcbh"));
    while (q.next()) {
        QStringList r{q.value(0).toString()};
        for (int i = 1; i <= 4; ++i)
            r << (q.value(i).isNull() ? QStringLiteral("NULL") : Money::fromDb(q.value(i)).toText(4));
        rows << r.join(QLatin1Char(' '));
    }
    return rows;
}

// Reads the register's accumulated and net amounts sorted by code; the tests use it to prove the
// run leaves them alone and the save writes them.
QStringList registerValues(QSqlDatabase db) {
    QStringList rows;
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT zcbh, ljzj, jz FROM zcinfo ORDER BY zcbh"));
    while (q.next())
        rows << QStringLiteral("%1 %2 %3")
                    .arg(q.value(0).toString(), Money::fromDb(q.value(1)).toText(4),
                         Money::fromDb(q.value(2)).toText(4));
    return rows;
}
} // namespace

class TestDepreciation : public QObject {
    Q_OBJECT
  private slots:
    // Runs after every test function, so the Clock is reset before the next one.
    void cleanup() { Clock::reset(); }

    // Every worked example, the purchase month, the month before it and the
    // months around the end of the useful life, for the three methods.
    void examples_data() {
        // Each row is one card and one target month; yf and nf are the month and year counts the
        // computation reports, and the three texts are the expected stored amounts.
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("yz");
        QTest::addColumn<QString>("jczl");
        QTest::addColumn<int>("life");
        QTest::addColumn<QString>("bought");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("yf");
        QTest::addColumn<int>("nf");
        QTest::addColumn<QString>("byzj");
        QTest::addColumn<QString>("ljzj");
        QTest::addColumn<QString>("jz");
        // Every row built here uses the same card: cost 12000, residual 5 % (600), five years,
        // bought 2009-03-15, so 11400 is spread over 60 months after the purchase month.
        const auto row = [](const char* name, const QString& method, int year, int month, int yf, int nf,
                            const char* byzj, const char* ljzj, const char* jz) {
            QTest::newRow(name) << method << "12000"
                                << "5" << 5 << "2009-03-15" << year << month << yf << nf
                                << QString::fromLatin1(byzj) << QString::fromLatin1(ljzj)
                                << QString::fromLatin1(jz);
        };
        // yf counts calendar months from the purchase month, (2010-2009)*12 + 12-3 = 21, and nf is
        // yf/12 rounded up, 2; straight-line gives 11400/60 = 190 a month and 21*190 = 3990.
        row("straight-line 2010-12", SL, 2010, 12, 21, 2, "190.0000", "3990.0000", "8010.0000");
        // Year 2 takes 4/15 of 11400, 3040, or 253.3333 a month; year 1 took 5/15, 3800, so 3800 +
        // 9 months of year 2 = 6080.
        row("sum-of-years 2010-12", SYD, 2010, 12, 21, 2, "253.3333", "6080.0000", "5920.0000");
        // yf 27 falls in year 3, 3/15 of 11400 = 2280 or 190 a month; 3800 + 3040 + 3*190 = 7410.
        row("sum-of-years 2011-06", SYD, 2011, 6, 27, 3, "190.0000", "7410.0000", "4590.0000");
        // The rate is 2/5: year 1 takes 40 % of 12000, 4800 (400 a month), year 2 40 % of 7200,
        // 2880 (240 a month); 4800 + 9*240 = 6960.
        row("double-declining 2010-12", DDB, 2010, 12, 21, 2, "240.0000", "6960.0000", "5040.0000");
        // After year 3 (1728 more) the net is 2592; the last two years spread 2592-600 evenly, 996
        // a year or 83 a month, so 9408 + 9*83 = 10155.
        row("double-declining 2012-12", DDB, 2012, 12, 45, 4, "83.0000", "10155.0000", "1845.0000");
        row("double-declining 2014-03", DDB, 2014, 3, 60, 5, "83.0000", "11400.0000", "600.0000");
        // One month past the life the monthly amount is 0 and the totals stay at 11400 and 600.
        row("double-declining 2014-04", DDB, 2014, 4, 61, 6, "0.0000", "11400.0000", "600.0000");
        row("straight-line purchase month", SL, 2009, 3, 0, 0, "0.0000", "0.0000", "12000.0000");
        row("straight-line 2009-04", SL, 2009, 4, 1, 1, "190.0000", "190.0000", "11810.0000");
        // A month before purchase gives a negative yf (-13) and nothing depreciated.
        row("straight-line 2008-02", SL, 2008, 2, -13, -1, "0.0000", "0.0000", "12000.0000");
        // Around the examples.
        row("sum-of-years purchase month", SYD, 2009, 3, 0, 0, "0.0000", "0.0000", "12000.0000");
        row("double-declining purchase month", DDB, 2009, 3, 0, 0, "0.0000", "0.0000", "12000.0000");
        row("straight-line month before", SL, 2009, 2, -1, 0, "0.0000", "0.0000", "12000.0000");
        row("sum-of-years month before", SYD, 2009, 2, -1, 0, "0.0000", "0.0000", "12000.0000");
        row("double-declining month before", DDB, 2009, 2, -1, 0, "0.0000", "0.0000", "12000.0000");
        row("sum-of-years 2009-04", SYD, 2009, 4, 1, 1, "316.6667", "316.6667", "11683.3333");
        row("double-declining 2009-04", DDB, 2009, 4, 1, 1, "400.0000", "400.0000", "11600.0000");
        row("straight-line a year before", SL, 2008, 3, -12, -1, "0.0000", "0.0000", "12000.0000");
        row("straight-line eleven months before", SL, 2008, 4, -11, 0, "0.0000", "0.0000", "12000.0000");
        row("sum-of-years two years before", SYD, 2007, 3, -24, -2, "0.0000", "0.0000", "12000.0000");
        row("straight-line 12N months after", SL, 2014, 3, 60, 5, "190.0000", "11400.0000", "600.0000");
        row("sum-of-years 12N months after", SYD, 2014, 3, 60, 5, "63.3333", "11400.0000", "600.0000");
        row("straight-line one month later", SL, 2014, 4, 61, 6, "0.0000", "11400.0000", "600.0000");
        row("sum-of-years one month later", SYD, 2014, 4, 61, 6, "0.0000", "11400.0000", "600.0000");
        row("straight-line years later", SL, 2030, 1, 250, 21, "0.0000", "11400.0000", "600.0000");
        // A method text that is none of the three gives no monthly amount and reports the card as
        // fully depreciated to its residual, whatever the month.
        row("other method text before purchase", QStringLiteral("工作量法"), 2009, 2, -1, 0, "0.0000",
            "11400.0000", "600.0000");
        row("empty method text", QString(), 2010, 12, 21, 2, "0.0000", "11400.0000", "600.0000");
        const auto other = [](const char* name, const QString& method, const char* yz, const char* jczl,
                              int life, const char* bought, int year, int month, int yf, int nf,
                              const char* byzj, const char* ljzj, const char* jz) {
            QTest::newRow(name) << method << QString::fromLatin1(yz) << QString::fromLatin1(jczl) << life
                                << QString::fromLatin1(bought) << year << month << yf << nf
                                << QString::fromLatin1(byzj) << QString::fromLatin1(ljzj)
                                << QString::fromLatin1(jz);
        };
        // With three years and no residual, year 1 takes 2/3 of 9000, 6000 or 500 a month; yf 6
        // gives 3000.
        other("double-declining N=3 year 1", DDB, "9000", "0", 3, "2010-01-20", 2010, 7, 6, 1, "500.0000",
              "3000.0000", "6000.0000");
        // The remaining 3000 is spread evenly over years 2 and 3, 1500 a year or 125 a month, so
        // 6000 + 6*125 = 6750.
        other("double-declining N=3 year 2", DDB, "9000", "0", 3, "2010-01-20", 2011, 7, 18, 2, "125.0000",
              "6750.0000", "2250.0000");
        other("double-declining N=3 year 3", DDB, "9000", "0", 3, "2010-01-20", 2012, 7, 30, 3, "125.0000",
              "8250.0000", "750.0000");
        other("double-declining N=3 last month", DDB, "9000", "0", 3, "2010-01-20", 2013, 1, 36, 3,
              "125.0000", "9000.0000", "0.0000");
        // With two years the double-declining card follows an even spread: (6000-600)/2 = 2700 a
        // year, 225 a month, 1350 after six months.
        other("double-declining N=2", DDB, "6000", "10", 2, "2010-01-05", 2010, 7, 6, 1, "225.0000",
              "1350.0000", "4650.0000");
        // A one-year card spreads 11400 over 12 months, 950 each.
        other("double-declining N=1", DDB, "12000", "5", 1, "2009-03-15", 2009, 9, 6, 1, "950.0000",
              "5700.0000", "6300.0000");
        // 9700 depreciable, year 1 takes 4/10, 3880, so 323.3333 a month; the net 9676.6667 rounds
        // up while the accumulated amount rounds down.
        other("sum-of-years 323.3333", SYD, "10000", "3", 4, "2010-06-30", 2010, 7, 1, 1, "323.3333",
              "323.3333", "9676.6667");
    }
    void examples() {
        QFETCH(QString, method);
        QFETCH(QString, yz);
        QFETCH(QString, jczl);
        QFETCH(int, life);
        QFETCH(QString, bought);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, yf);
        QFETCH(int, nf);
        QFETCH(QString, byzj);
        QFETCH(QString, ljzj);
        QFETCH(QString, jz);
        const Card c{QStringLiteral("ZC"), method, Money::fromText(yz), Money::fromText(jczl), life, bought};
        // Every row, including unknown and empty method texts, must count as computable before
        // compute is called.
        QVERIFY(Depreciation::computable(c));
        const Result r = compute(c, year, month);
        QCOMPARE(r.yf, yf);
        QCOMPARE(r.nf, nf);
        QCOMPARE(stored(r.byzj), byzj);
        QCOMPARE(stored(r.ljzj), ljzj);
        QCOMPARE(stored(r.jz), jz);
        // The residual value does not depend on the month: the cost times the residual percentage,
        // 600.0000 for every row built by the first helper.
        QCOMPARE(stored(r.cz), (Money::fromText(yz).percentOf(Money::fromText(jczl))).toText(4));
        // The unrounded net value is the cost value less the accumulated amount.
        QCOMPARE(r.jz, double(Money::fromText(yz).units()) / Money::Scale - r.ljzj);
    }

    // 10,000.00 at 30 % over 5 years: the formulas take the net value below
    // the residual value (7840 accumulated, 2160 net after year 3) and then
    // depreciate by negative amounts; the stored values stop at B.
    void doubleDecliningStopsAtTheResidualValue() {
        const Card c = card(DDB, "10000", "30", 5, "2020-01-15");
        // Month 36 is the last month of year 3: 4000 + 2400 + 1440 = 7840 accumulated, already
        // past the 7000 the card may lose.
        const Result raw = formulas(c, 2023, 1); // 36 months after
        QCOMPARE(stored(raw.ljzj), QStringLiteral("7840.0000"));
        QCOMPARE(stored(raw.jz), QStringLiteral("2160.0000"));
        QVERIFY(formulas(c, 2023, 2).byzj < 0);
        // Walks from three months before purchase to six years after, checking no stored amount
        // turns negative and the net value never drops below the 3000 residual.
        for (int yf = -3; yf <= 72; ++yf) {
            const QDate month = QDate(2020, 1, 1).addMonths(yf);
            const Result r = compute(c, month.year(), month.month());
            QCOMPARE(r.yf, yf);
            const QString ljzj = stored(r.ljzj);
            const QString byzj = stored(r.byzj);
            QVERIFY2(!ljzj.startsWith(QLatin1Char('-')) && !byzj.startsWith(QLatin1Char('-')) &&
                         !stored(r.jz).startsWith(QLatin1Char('-')),
                     qPrintable(QString::number(yf)));
            // Year 3 takes 120 a month on top of 6400, so month 29 reaches 6400 + 5*120 = 7000
            // exactly and every later month stays there.
            if (yf >= 29) QCOMPARE(ljzj, QStringLiteral("7000.0000"));
            if (yf < 29) QVERIFY(r.ljzj < 7000);
            if (yf >= 30) QCOMPARE(byzj, QStringLiteral("0.0000"));
            if (yf == 29) QCOMPARE(byzj, QStringLiteral("120.0000"));
            QVERIFY(toMoney(r.jz) >= toMoney(3000));
        }
    }

    // The bounds change no stored value of the cards in the usual range.
    void usualCardsAreUnchanged() {
        // 3 methods × 5 costs × 4 residual percentages × 12 lives; the bounds must only matter
        // where the raw formulas leave the range, so here both versions must round to identical
        // stored amounts.
        for (const QString& method : {SL, SYD, DDB})
            for (const char* yz : {"0.01", "1234.56", "12000", "99999.99", "5000000.01"})
                for (const char* jczl : {"0", "3", "5", "10"})
                    for (int life = 1; life <= 12; ++life) {
                        const Card c = card(method, yz, jczl, life, "2015-07-31");
                        const QString params = QStringLiteral("%1 %2 %3 %4")
                                                   .arg(method, QLatin1String(yz), QLatin1String(jczl))
                                                   .arg(life);
                        // Two months either side of the useful life are included so the purchase
                        // month and the end of life are compared too.
                        for (int yf = -2; yf <= 12 * life + 2; ++yf) {
                            const QDate m = QDate(2015, 7, 1).addMonths(yf);
                            const Result safe = compute(c, m.year(), m.month());
                            const Result raw = formulas(c, m.year(), m.month());
                            const QString where = params + QStringLiteral(" month %1").arg(yf);
                            QVERIFY2(stored(safe.byzj) == stored(raw.byzj) &&
                                         stored(safe.ljzj) == stored(raw.ljzj) &&
                                         stored(safe.jz) == stored(raw.jz),
                                     qPrintable(where));
                        }
                    }
    }

    void cardsTheFormulasCannotCompute_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("life");
        QTest::addColumn<QString>("bought");
        QTest::addColumn<bool>("ok");
        QTest::newRow("usual") << SL << 5 << "2010-01-01" << true;
        QTest::newRow("life 0") << SL << 0 << "2010-01-01" << false;
        QTest::newRow("life -1") << SYD << -1 << "2010-01-01" << false;
        QTest::newRow("double-declining life 0") << DDB << 0 << "2010-01-01" << false;
        // The life check applies only to the three methods; another method text with life 0 still
        // counts as computable.
        QTest::newRow("other method, life 0") << QStringLiteral("其它") << 0 << "2010-01-01" << true;
        QTest::newRow("no purchase date") << SL << 5 << "" << false;
        // A missing purchase date makes any card uncomputable, whatever its method.
        QTest::newRow("other method, no purchase date") << QStringLiteral("其它") << 5 << "" << false;
        // The date must be a valid year-month-day with dashes and nothing after it.
        QTest::newRow("month 13") << SL << 5 << "2010-13-01" << false;
        QTest::newRow("slashes") << SL << 5 << "2010/01/01" << false;
        QTest::newRow("date and time") << SL << 5 << "2010-01-01 10:00:00" << false;
    }
    void cardsTheFormulasCannotCompute() {
        QFETCH(QString, method);
        QFETCH(int, life);
        QFETCH(QString, bought);
        QFETCH(bool, ok);
        QCOMPARE(Depreciation::computable(
                     Card{QStringLiteral("A"), method, Money::fromInt(100), Money::fromInt(5), life, bought}),
                 ok);
    }

    void storedRounding_data() {
        // An empty expected text means toMoney must refuse the value.
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("units"); // empty: refused
        // Stored amounts are integer units at four decimals, so 323.333… becomes 3233333 units.
        QTest::newRow("thirds") << 323.33333333333333 << "3233333";
        QTest::newRow("two thirds") << 9676.6666666666667 << "96766667";
        // Halves go to the even unit: 12.5 units gives 12, 13.5 gives 14, and -12.5 gives -12.
        QTest::newRow("tie down to even") << 0.00125 << "12";
        QTest::newRow("tie up to even") << 0.00135 << "14";
        QTest::newRow("negative tie") << -0.00125 << "-12";
        QTest::newRow("just above a tie") << 0.0012500001 << "13";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        // 2^49 times 10000 still fits a 64-bit integer.
        QTest::newRow("large power of two") << 562949953421312.0 << "5629499534213120000";
        // 922337203685478 × 10000 is above the largest 64-bit integer, 9223372036854775807, so it
        // is refused along with huge values, infinity and NaN.
        QTest::newRow("past the largest") << 922337203685478.0 << "";
        QTest::newRow("far past") << 1e300 << "";
        QTest::newRow("far below") << -1e300 << "";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "";
    }
    void storedRounding() {
        QFETCH(double, amount);
        QFETCH(QString, units);
        const auto m = toMoney(amount);
        QCOMPARE(m.has_value(), !units.isEmpty());
        if (m) QCOMPARE(QString::number(m->units()), units);
    }

    // Valid text is returned trimmed but otherwise as typed, leading zeros included; empty, blank,
    // zero or out-of-range text falls back to today's year or month.
    void monthEdits_data() {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("normalYear");
        QTest::addColumn<QString>("normalMonth");
        QTest::newRow("kept") << "2010"
                              << "3"
                              << "2010"
                              << "3";
        QTest::newRow("leading zero kept") << "2010"
                                           << "03"
                                           << "2010"
                                           << "03";
        QTest::newRow("empty") << ""
                               << ""
                               << "2024"
                               << "7";
        QTest::newRow("blank") << "  "
                               << " "
                               << "2024"
                               << "7";
        QTest::newRow("zero") << "0"
                              << "0"
                              << "2024"
                              << "7";
        QTest::newRow("zeros") << "0000"
                               << "00"
                               << "2024"
                               << "7";
        QTest::newRow("1899 and 13") << "1899"
                                     << "13"
                                     << "2024"
                                     << "7";
        // 1900 and 2070 are kept and 1899 and 2071 replaced, so the accepted years run from 1900
        // to 2070 and months from 1 to 12.
        QTest::newRow("1900 and 12") << "1900"
                                     << "12"
                                     << "1900"
                                     << "12";
        QTest::newRow("2070 and 1") << "2070"
                                    << "1"
                                    << "2070"
                                    << "1";
        QTest::newRow("2071 and 99") << "2071"
                                     << "99"
                                     << "2024"
                                     << "7";
        QTest::newRow("trimmed") << " 2011 "
                                 << " 5 "
                                 << "2011"
                                 << "5";
    }
    void monthEdits() {
        QFETCH(QString, year);
        QFETCH(QString, month);
        QFETCH(QString, normalYear);
        QFETCH(QString, normalMonth);
        // A fixed today lets the fallback rows expect 2024 and 7.
        const QDate today(2024, 7, 9);
        QCOMPARE(Depreciation::normalYear(year, today), normalYear);
        QCOMPARE(Depreciation::normalMonth(month, today), normalMonth);
    }

    // The run reads the cards in register order (ids, not codes), leaves out
    // those not depreciated and replaces every stored result.
    void runStoresRoundedResults() {
        TestDb t;
        QSqlDatabase db = t.db();
        // Cards go in as Z3, Z1, Z2, Z0, so register order differs from code order and the list
        // order below tells which one the run follows.
        addAsset(db, card(SYD, "10000", "3", 4, "2010-06-30", QStringLiteral("Z3")));
        addAsset(db, card(SL, "12000", "5", 5, "2009-03-15", QStringLiteral("Z1")));
        addAsset(db, card(NotDepreciated, "500", "5", 5, "2009-03-15", QStringLiteral("Z2")));
        addAsset(db, card(DDB, "12000", "5", 5, "2009-03-15", QStringLiteral("Z0")));
        // A leftover row the run must remove: storedRows below shows no 'OLD'.
        Sql::exec(db, QStringLiteral("INSERT INTO zc_zj(zcbh, byzj) VALUES('OLD', 1)"));
        // The count includes the card that is not depreciated, while the run writes only three
        // rows.
        QCOMPARE(registerCount(), qint64(4));
        const RunOutcome out = run(2010, 7);
        QCOMPARE(out.rows, 3);
        QVERIFY(out.refused.isEmpty());
        // At 2010-07 Z0 is 16 months in, 4800 + 4*240 = 5760; Z1 gets 16*190 = 3040; Z3 gets one
        // month of 323.3333 and a residual of 3 % of 10000, 300.
        QCOMPARE(storedRows(db), (QStringList{QStringLiteral("Z0 240.0000 5760.0000 6240.0000 600.0000"),
                                              QStringLiteral("Z1 190.0000 3040.0000 8960.0000 600.0000"),
                                              QStringLiteral("Z3 323.3333 323.3333 9676.6667 300.0000")}));
        // The list keeps the unrounded amounts in register order.
        QSqlQuery q = Sql::exec(db, resultSql());
        QStringList codes;
        while (q.next()) {
            codes << q.value(QStringLiteral("zcbh")).toString();
            if (codes.last() == QLatin1String("Z3")) {
                // The list value is compared exactly with the double quotient, so it is the
                // unrounded amount, not 323.3333.
                QCOMPARE(q.value(QStringLiteral("byzj")).toDouble(), 9700.0 * 4 / 10 / 12);
                QCOMPARE(q.value(QStringLiteral("yf")).toInt(), 1);
                QCOMPARE(q.value(QStringLiteral("nf")).toInt(), 1);
            }
        }
        QCOMPARE(codes, (QStringList{QStringLiteral("Z3"), QStringLiteral("Z1"), QStringLiteral("Z0")}));
        // A second month replaces the first.
        QCOMPARE(run(2010, 8).rows, 3);
        // One month later Z0 adds another 240, reaching 6000, and the August rows replace the July
        // ones rather than adding to them.
        QCOMPARE(storedRows(db).first(), QStringLiteral("Z0 240.0000 6000.0000 6000.0000 600.0000"));
        QCOMPARE(storedRows(db).size(), 3);
        // The register is not touched by the run.
        QCOMPARE(registerValues(db).first(), QStringLiteral("Z0 1.0000 12000.0000"));
    }

    // Enough cards for the list's table to take them in several blocks: the
    // list holds every card's unrounded amounts, the same as stored.
    void runInBlocks() {
        TestDb t;
        QSqlDatabase db = t.db();
        const QStringList methods{SL, SYD, DDB};
        // 130 cards vary cost in units, residual percentage 0–6, life 3–11 years and purchase date
        // in steps of 17 days, mixing the three methods.
        for (int i = 0; i < 130; ++i)
            addAsset(db, Card{QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')), methods[i % 3],
                              Money::fromUnits(10000000 + i * 1237), Money::fromInt(i % 7), 3 + i % 9,
                              Clock::dateText(QDate(2015, 1, 1).addDays(i * 17))});
        QCOMPARE(run(2019, 5).rows, 130);
        QSqlQuery q =
            Sql::exec(db, QStringLiteral("SELECT r.zcbh, r.byzj, r.ljzj, r.jz, r.cz, r.yf, z.byzj, z.ljzj, "
                                         "z.jz, z.cz FROM (%1) r JOIN zc_zj z ON z.zcbh=r.zcbh")
                              .arg(resultSql()));
        int rows = 0;
        while (q.next()) {
            ++rows;
            for (int i = 1; i <= 4; ++i)
                QCOMPARE(toMoney(q.value(i).toDouble())->units(), q.value(i + 5).toLongLong());
            const int n = q.value(0).toString().mid(1).toInt();
            // yf must be the calendar months from purchase month to 2019-05; card 0, bought
            // 2015-01-01, gives 4*12 + 5 - 1 = 52.
            QCOMPARE(q.value(5).toInt(), (2019 - QDate(2015, 1, 1).addDays(n * 17).year()) * 12 + 5 -
                                             QDate(2015, 1, 1).addDays(n * 17).month());
        }
        QCOMPARE(rows, 130);
    }

    // A card the formulas cannot compute stops the run before anything is
    // computed: its code is named and the stored results stay as they were.
    void runRefusesCardsItCannotCompute() {
        TestDb t;
        QSqlDatabase db = t.db();
        addAsset(db, card(SL, "12000", "5", 5, "2009-03-15", QStringLiteral("B1")));
        // This first run leaves one stored row and one list row that the refused run must keep.
        QCOMPARE(run(2010, 12).rows, 1);
        const QStringList before = storedRows(db);
        addAsset(db, card(SL, "100", "5", 0, "2009-03-15", QStringLiteral("L0")));
        addAsset(db, card(SYD, "100", "5", 5, "", QStringLiteral("D0")));
        // OK has life 0 under another method text and NO has no date but is not depreciated;
        // neither is refused, so only L0 and D0 are named, in register order.
        addAsset(db, card(QStringLiteral("其它"), "100", "5", 0, "2009-03-15", QStringLiteral("OK")));
        addAsset(db, card(NotDepreciated, "100", "5", 0, "", QStringLiteral("NO")));
        const RunOutcome out = run(2011, 1);
        QCOMPARE(out.refused, (QStringList{QStringLiteral("L0"), QStringLiteral("D0")}));
        QCOMPARE(out.rows, 0);
        QCOMPARE(storedRows(db), before);
        // The refused run also leaves the list table as it was, still holding B1's row.
        QCOMPARE(Sql::count(db, QStringLiteral("SELECT count(*) FROM kvlist.zczj_result")), qint64(1));
    }

    // Amounts that do not fit the currency type stop the run likewise.
    void runRefusesAmountsOutOfRange() {
        TestDb t;
        QSqlDatabase db = t.db();
        // The card passes the computability check, but its amounts are too large for toMoney, so
        // the run names it under outOfRange and writes nothing to zc_zj.
        addAsset(db, Card{QStringLiteral("BIG"), SL, Money::fromUnits(Q_INT64_C(9000000000000000000)),
                          Money::fromText(QStringLiteral("99999999999")), 5, QStringLiteral("2009-03-15")});
        const RunOutcome out = run(2010, 1);
        QCOMPARE(out.outOfRange, QStringList{QStringLiteral("BIG")});
        QCOMPARE(Sql::count(db, QStringLiteral("SELECT count(*) FROM zc_zj")), qint64(0));
    }

    // Only cards that are not depreciated: zc_zj is left as it was and the
    // list is empty.
    void runWithoutDepreciatedCards() {
        TestDb t;
        QSqlDatabase db = t.db();
        addAsset(db, card(NotDepreciated, "100", "5", 5, "2009-03-15", QStringLiteral("N1")));
        Sql::exec(db,
                  QStringLiteral("INSERT INTO zc_zj(zcbh, byzj, ljzj, jz, cz) VALUES('OLD', 1, 2, 3, 4)"));
        const RunOutcome out = run(2010, 1);
        QCOMPARE(out.rows, 0);
        QVERIFY(out.refused.isEmpty());
        // The stored integers 1 to 4 read back as units, 0.0001 to 0.0004, showing this run left
        // the table untouched.
        QCOMPARE(storedRows(db), QStringList{QStringLiteral("OLD 0.0001 0.0002 0.0003 0.0004")});
        QCOMPARE(Sql::count(db, QStringLiteral("SELECT count(*) FROM (%1)").arg(resultSql())), qint64(0));
        // clearResults is what empties zc_zj when the run does not.
        clearResults();
        QVERIFY(storedRows(db).isEmpty());
    }

    // The save writes both amounts of each listed card in one transaction: a
    // failing row leaves the register as it was.
    void saveIsOneTransaction() {
        TestDb t;
        QSqlDatabase db = t.db();
        addAsset(db, card(SL, "12000", "5", 5, "2009-03-15", QStringLiteral("S1")));
        // A code containing a quote is carried through the list and both saves.
        addAsset(db, card(SL, "12000", "5", 5, "2009-03-15", QStringLiteral("S'2")));
        addAsset(db, card(SL, "12000", "5", 5, "2009-03-15", QStringLiteral("S3")));
        run(2010, 12);
        const QList<Saved> rows = listedRows(resultSql(), {}, true);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1].zcbh, QStringLiteral("S'2"));
        // Each listed row carries the amounts as money; at 2010-12 a straight-line card is 21
        // months in, 21*190 = 3990.
        QCOMPARE(rows[1].ljzj, Money::fromInt(3990));
        // The trigger aborts only the update of S3, the last listed card, so the updates for S1
        // and S'2 have already run when the save fails; an unchanged register shows they were
        // rolled back.
        Sql::exec(db, QStringLiteral("CREATE TEMP TRIGGER stop BEFORE UPDATE ON zcinfo WHEN new.zcbh='S3' "
                                     "BEGIN SELECT RAISE(ABORT, 'stopped'); END"));
        const QStringList before = registerValues(db);
        bool failed = false;
        try {
            save(rows);
        } catch (const DbError& e) {
            // The DbError carries the text raised by the trigger.
            failed = e.message().contains(QLatin1String("stopped"));
        }
        QVERIFY(failed);
        QCOMPARE(registerValues(db), before);
        Sql::exec(db, QStringLiteral("DROP TRIGGER temp.stop"));
        save(rows);
        // Sorted by code, "S'2" comes first because the quote sorts before the digit 1.
        QCOMPARE(registerValues(db), (QStringList{QStringLiteral("S'2 3990.0000 8010.0000"),
                                                  QStringLiteral("S1 3990.0000 8010.0000"),
                                                  QStringLiteral("S3 3990.0000 8010.0000")}));
        // A search's rows carry the stored amounts.
        const QList<Saved> found =
            listedRows(searchSql(QStringLiteral("zc_zj.zcbh=?")), {QStringLiteral("S3")}, false);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].jz, Money::fromInt(8010));
    }

    // The totals printouts sum quantity and cost from the register and the
    // amounts from zc_zj, one line per category; every printout reads all
    // stored results.
    void printoutStatements() {
        TestDb t;
        QSqlDatabase db = t.db();
        addAsset(db, card(SL, "12000", "5", 5, "2009-03-15", QStringLiteral("P1")), QStringLiteral("乙类"));
        addAsset(db, card(SYD, "10000", "3", 4, "2010-06-30", QStringLiteral("P2")), QStringLiteral("甲类"));
        addAsset(db, card(SYD, "10000", "3", 4, "2010-06-30", QStringLiteral("P3")), QStringLiteral("甲类"));
        run(2010, 7);
        QSqlQuery q = Sql::exec(db, printoutSql(Printout::CategoryTotals));
        QStringList lines;
        while (q.next())
            lines << QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(q.value(QStringLiteral("zcfl")).toString())
                         .arg(q.value(QStringLiteral("zcsl")).toInt())
                         .arg(Money::fromDb(q.value(QStringLiteral("yz"))).toText(4),
                              Money::fromDb(q.value(QStringLiteral("byzj"))).toText(4),
                              Money::fromDb(q.value(QStringLiteral("jz"))).toText(4));
        // Each category sums its cards' stored, rounded amounts: two times 323.3333 gives 646.6666
        // rather than 646.6667, and two times 9676.6667 gives 19353.3334.
        QCOMPARE(lines, (QStringList{QStringLiteral("乙类 1 12000.0000 190.0000 8960.0000"),
                                     QStringLiteral("甲类 2 20000.0000 646.6666 19353.3334")}));
        // The three per-card printouts each return one row per stored result, three here.
        for (Printout p : {Printout::Plain2, Printout::ByCategory, Printout::ByDepartment})
            QCOMPARE(Sql::count(db, QStringLiteral("SELECT count(*) FROM (%1)").arg(printoutSql(p))),
                     qint64(3));
        // All cards share the single department addAsset gives them, so the department totals have
        // one line.
        QCOMPARE(
            Sql::count(
                db, QStringLiteral("SELECT count(*) FROM (%1)").arg(printoutSql(Printout::DepartmentTotals))),
            qint64(1));
        // printoutInfo gives each printout its template name and the design right it needs.
        QCOMPARE(printoutInfo(Printout::CategoryTotals).templateName, QStringLiteral("zczj_zcfl_hz"));
        QCOMPARE(printoutInfo(Printout::Plain2).designRight, QStringLiteral("zcgl_zczj_designer_ptbb2"));
    }
};

// Creates the application and runs each private slot in turn, the data slots feeding their
// matching tests.
QTEST_MAIN(TestDepreciation)
#include "tst_depreciation.moc"
