// The perpetual calendar: lunar dates, festivals and the month view.
#include "utilities/lunar.h"
#include "utilities/wnl.h"
#include "db/clock.h"
#include "fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

// A lunar date as year, month (negative for a leap month) and day.
struct LunarYmd {
    int year;
    int month;
    int day;
};
// Registers LunarYmd with Qt's meta-type system so it can be a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(LunarYmd)

class TestWnl : public QObject {
    Q_OBJECT

    // The date of the cell whose text is `text`, searched over the shown grid.
    static QDate cellWithText(const TLssCalendar& calendar, const QString& text) {
        // Scans the 6×7 grid row by row and returns the first date whose Wnl::cellText matches, or
        // an invalid date if none does; the widget's painting is not consulted.
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 7; ++c)
                if (Wnl::cellText(calendar.cellDate(r, c)) == text) return calendar.cellDate(r, c);
        return QDate();
    }

  private slots:
    // Clock::setFixed changes a time source shared by every test, so resetting it after each
    // function keeps a fixed date from leaking into the next one.
    void cleanup() { Clock::reset(); }

    void festivals_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("names");
        // 除夕 is the last day of the twelfth month, whether that month ends on the 29th or the
        // 30th.
        QTest::newRow("除夕 on the 29th of a short twelfth month")
            << QDate(2025, 1, 28) << QStringList{"除夕"};
        QTest::newRow("除夕 on the 30th") << QDate(2023, 1, 21) << QStringList{"除夕"};
        QTest::newRow("春节") << QDate(2025, 1, 29) << QStringList{"春节"};
        QTest::newRow("lunar, two names")
            << QDate(2025, 2, 12) << QStringList{"国际足球比赛日", "元宵节", "中国情人节"};
        QTest::newRow("中秋 on a first Monday") << QDate(2025, 10, 6) << QStringList{"国际住房日", "中秋节"};
        QTest::newRow("龙抬头 in the ordinary second month") << QDate(2023, 2, 21) << QStringList{"龙抬头节"};
        // 2023-03-22 is the first day of the leap second month, so 2023-03-23 is its second day,
        // and 龙抬头节, kept for the ordinary second month, must not appear.
        QTest::newRow("not in the leap second month") << QDate(2023, 3, 23) << QStringList{"世界气象日"};
        QTest::newRow("solar, three names")
            << QDate(2025, 3, 12) << QStringList{"植树节", "孙中山逝世纪念日", "复活节"};
        QTest::newRow("second Sunday of May") << QDate(2025, 5, 11) << QStringList{"国际母亲节"};
        // In May 2025 the first Sunday is the 4th and carries only its fixed-date festival; 国际母亲节
        // needs the second Sunday, the 11th.
        QTest::newRow("first Sunday of May is not") << QDate(2025, 5, 4) << QStringList{"中国五四青年节"};
        QTest::newRow("fourth Thursday of November") << QDate(2025, 11, 27) << QStringList{"感恩节"};
        QTest::newRow("last Sunday of January") << QDate(2025, 1, 26) << QStringList{"世界麻风日"};
        // September 2025 has Sundays on the 7th, 14th, 21st and 28th, so the 28th is both the
        // fourth and the last Sunday and gets the festivals of both rules.
        QTest::newRow("fourth Sunday that is the last")
            << QDate(2025, 9, 28) << QStringList{"孔子诞辰", "国际聋人节", "世界儿童日", "世界海事日"};
        // September 2024 has five Sundays: the 22nd, the fourth, gets 国际聋人节 and 世界儿童日, while 世界海事日
        // waits for the last one, the 29th.
        QTest::newRow("fourth Sunday that is not the last")
            << QDate(2024, 9, 22) << QStringList{"国际聋人节", "世界儿童日"};
        QTest::newRow("fifth Sunday is the last") << QDate(2024, 9, 29) << QStringList{"世界海事日"};
        QTest::newRow("ordinary day") << QDate(2025, 1, 2) << QStringList{};
    }
    void festivals() {
        QFETCH(QDate, date);
        QFETCH(QStringList, names);
        QCOMPARE(Wnl::festivals(date), names);
    }

    // The cell shows a festival name if there is one, otherwise the month name on a lunar month's
    // first day (with 闰 for a leap month), otherwise the day name. Where a day has both, the lunar
    // festival wins the cell. The description holds 农历, then the cyclical year with its animal,
    // the month and the day; months 11 and 12 are named 冬月 and 腊月.
    void lunarDates_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("lunar");
        QTest::newRow("first day of a leap month") << QDate(2023, 3, 22) << "闰二月"
                                                   << "癸卯年(兔)闰二月初一";
        QTest::newRow("lunar festival before solar") << QDate(2025, 2, 12) << "元宵节"
                                                     << "乙巳年(蛇)正月十五";
        QTest::newRow("day in a leap month") << QDate(2023, 3, 27) << "初六"
                                             << "癸卯年(兔)闰二月初六";
        QTest::newRow("ordinary second month") << QDate(2023, 2, 20) << "二月"
                                               << "癸卯年(兔)二月初一";
        QTest::newRow("new year") << QDate(2025, 1, 29) << "春节"
                                  << "乙巳年(蛇)正月初一";
        QTest::newRow("tens") << QDate(2025, 1, 10) << "十一"
                              << "甲辰年(龙)腊月十一";
        QTest::newRow("twenties") << QDate(2025, 1, 20) << "廿一"
                                  << "甲辰年(龙)腊月廿一";
        QTest::newRow("thirtieth") << QDate(2024, 12, 30) << "三十"
                                   << "甲辰年(龙)冬月三十";
        QTest::newRow("solar festival on an ordinary day") << QDate(2024, 12, 10) << "世界人权日"
                                                           << "甲辰年(龙)冬月初十";
    }
    void lunarDates() {
        QFETCH(QDate, date);
        QFETCH(QString, cell);
        QFETCH(QString, lunar);
        QCOMPARE(Wnl::cellText(date), cell);
        QVERIFY2(Wnl::describe(date).contains(QStringLiteral("农历") + lunar),
                 qPrintable(Wnl::describe(date)));
    }

    void lunarDayNames() {
        // Days 1–10 begin with 初, 11–19 with 十, day 20 is 二十, 21–29 begin with 廿 and day 30 is 三十.
        const QStringList expected = {"初一", "初九", "初十", "十一", "十九", "二十", "廿一", "廿九", "三十"};
        const int days[] = {1, 9, 10, 11, 19, 20, 21, 29, 30};
        for (int i = 0; i < 9; ++i)
            QCOMPARE(Wnl::lunarDayName(days[i]), expected[i]);
    }

    // Every day of 1901–2099 against the months of lunar-javascript, written
    // by the table's generator as its independent check.
    void everyDayMatchesIndependentMonths() {
        struct Month {
            const char* first;
            int year, month, length; // month negative for a leap month
        };
        // The included file supplies one initialiser per lunar month: its first day as an ISO
        // date, the lunar year, the month and the length.
        static const Month months[] = {
#include "lunar_months.inc"
        };
        QDate next; // the day after the previous month, to prove the months cover the range
        for (const Month& m : months) {
            const QDate first = QDate::fromString(QString::fromLatin1(m.first), Qt::ISODate);
            // Each month must parse and last 29 or 30 days.
            QVERIFY2(first.isValid() && (m.length == 29 || m.length == 30), m.first);
            // Each month must begin on the day after the previous one ends, and the first must
            // begin no later than Lunar::firstDay, so the list covers the range with no gap and no
            // overlap.
            if (next.isValid())
                QCOMPARE(first, next);
            else
                QVERIFY(first <= Lunar::firstDay());
            for (int i = 0; i < m.length; ++i) {
                const QDate d = first.addDays(i);
                // The first and last listed months can reach outside the convertible range; those
                // days are skipped, not compared.
                if (d < Lunar::firstDay() || d > Lunar::lastDay()) continue;
                const Lunar::Date lunar = Lunar::fromSolar(d);
                // The expected date has the month's day offset plus one, the absolute month, the
                // leap flag taken from the sign, and the month length.
                const Lunar::Date expected{m.year, qAbs(m.month), i + 1, m.month < 0, m.length};
                if (!(lunar == expected))
                    QFAIL(qPrintable(QStringLiteral("%1 converts to %2 %3%4-%5 (%6 days), expected %7 %8 %9")
                                         .arg(d.toString(Qt::ISODate))
                                         .arg(lunar.year)
                                         .arg(lunar.leap ? QStringLiteral("闰") : QString())
                                         .arg(lunar.month)
                                         .arg(lunar.day)
                                         .arg(lunar.monthDays)
                                         .arg(m.year)
                                         .arg(m.month)
                                         .arg(i + 1)));
            }
            next = first.addDays(m.length);
        }
        // After the loop, next is the day after the last listed month; it must lie past lastDay,
        // so the end of the range is covered too.
        QVERIFY(next > Lunar::lastDay());
    }

    // The months whose new moon or principal term lies within minutes of
    // midnight, where an approximate astronomy gets the day or the leap month
    // wrong: the last day of the month before, the first and the last day.
    void monthsNearMidnightEvents_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<LunarYmd>("lunar");
        struct Month {
            const char* name;
            QDate first;
            int year, month, length;
            LunarYmd before;
        };
        // Each entry gives the month's first solar day, the lunar year, the month (negative for a
        // leap month), the length and the lunar date of the day before. For example, 1998 腊月
        // begins on 1999-01-17, so 1999-01-16 must be day 29 of 1998's eleventh month.
        const Month months[] = {
            {"1917 闰二月 (谷雨 00:17 the day after)", {1917, 3, 23}, 1917, -2, 29, {1917, 2, 29}},
            {"1922 闰五月 (大暑 00:19 the day after)", {1922, 6, 25}, 1922, -5, 29, {1922, 5, 29}},
            {"1987 闰六月 (处暑 00:09 the day after)", {1987, 7, 26}, 1987, -6, 29, {1987, 6, 30}},
            {"1954 正月 (new moon 23:55)", {1954, 2, 3}, 1954, 1, 30, {1953, 12, 29}},
            {"1955 二月 (new moon 23:54)", {1955, 2, 22}, 1955, 2, 30, {1955, 1, 29}},
            {"1998 腊月 (new moon 23:46)", {1999, 1, 17}, 1998, 12, 30, {1998, 11, 29}},
            {"2012 七月 (new moon 23:54)", {2012, 8, 17}, 2012, 7, 30, {2012, 6, 29}},
            {"2018 十月 (new moon 00:02)", {2018, 11, 8}, 2018, 10, 29, {2018, 9, 30}},
            {"2027 正月 (new moon 23:56)", {2027, 2, 6}, 2027, 1, 30, {2026, 12, 29}},
            {"2030 正月 (new moon 00:07)", {2030, 2, 3}, 2030, 1, 29, {2029, 12, 30}},
            {"2070 二月 (new moon 23:51)", {2070, 3, 12}, 2070, 2, 30, {2070, 1, 29}},
            {"2057 九月 (new moon at midnight)", {2057, 9, 29}, 2057, 9, 29, {2057, 8, 30}},
        };
        for (const Month& m : months) {
            QTest::addRow("%s, day before", m.name) << m.first.addDays(-1) << m.before;
            QTest::addRow("%s, first day", m.name) << m.first << LunarYmd{m.year, m.month, 1};
            // The last day is first + length − 1: for 2018 十月, 2018-11-08 plus 28 days gives
            // 2018-12-06 as day 29.
            QTest::addRow("%s, last day", m.name)
                << m.first.addDays(m.length - 1) << LunarYmd{m.year, m.month, m.length};
        }
    }
    void monthsNearMidnightEvents() {
        QFETCH(QDate, date);
        QFETCH(LunarYmd, lunar);
        const Wnl::LunarDate d = Wnl::lunarDate(date);
        QCOMPARE(d.year, lunar.year);
        // Wnl::LunarDate keeps the leap flag apart, so the signed month of LunarYmd is compared as
        // its absolute value and its sign.
        QCOMPARE(d.month, qAbs(lunar.month));
        QCOMPARE(d.leap, lunar.month < 0);
        QCOMPARE(d.day, lunar.day);
    }

    void springFestival_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("cycle");
        QTest::newRow("2027") << QDate(2027, 2, 6) << "丁未年(羊)";
        QTest::newRow("2030") << QDate(2030, 2, 3) << "庚戌年(狗)";
        QTest::newRow("1916, reckoned for Beijing's meridian") << QDate(1916, 2, 3) << "丙辰年(龙)";
        QTest::newRow("first in the range") << QDate(1901, 2, 19) << "辛丑年(牛)";
        QTest::newRow("last in the range") << QDate(2099, 1, 21) << "己未年(羊)";
    }
    void springFestival() {
        QFETCH(QDate, date);
        QFETCH(QString, cycle);
        // On each 正月初一 the cell must show 春节 and the day before must show 除夕, and neither name may
        // spill onto the neighbouring days.
        QCOMPARE(Wnl::cellText(date), QStringLiteral("春节"));
        QCOMPARE(Wnl::cellText(date.addDays(-1)), QStringLiteral("除夕"));
        QVERIFY(!Wnl::festivals(date.addDays(-2)).contains(QStringLiteral("除夕")));
        QVERIFY(!Wnl::festivals(date.addDays(1)).contains(QStringLiteral("春节")));
        QVERIFY2(Wnl::describe(date).contains(QStringLiteral("农历") + cycle + QStringLiteral("正月初一")),
                 qPrintable(Wnl::describe(date)));
    }

    void leapMonthsOfTheYear_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("leapMonth");
        QTest::newRow("1917") << 1917 << 2;
        QTest::newRow("1922") << 1922 << 5;
        QTest::newRow("1987") << 1987 << 6;
        QTest::newRow("2023") << 2023 << 2;
        QTest::newRow("2033, after the eleventh month") << 2033 << 11;
        QTest::newRow("2027, none") << 2027 << 0;
    }
    // Walks the lunar year from its first day to the next year's: the leap
    // month shown on the first of its days is the only one.
    void leapMonthsOfTheYear() {
        QFETCH(int, year);
        QFETCH(int, leapMonth);
        QStringList leapNames;
        QDate d = QDate(year, 1, 1);
        // 1 January always falls in the previous lunar year, so step forward to the year's first
        // day.
        while (Wnl::lunarDate(d).year != year)
            d = d.addDays(1);
        for (; Wnl::lunarDate(d).year == year; d = d.addDays(1)) {
            const Wnl::LunarDate lunar = Wnl::lunarDate(d);
            // Only a leap month's first day shows the month name, so collecting cell texts there
            // yields one name for each leap month.
            if (lunar.leap && lunar.day == 1) leapNames << Wnl::cellText(d);
        }
        const QStringList expected =
            leapMonth ? QStringList{Wnl::lunarMonthName({year, leapMonth, 1, true, 29})} : QStringList{};
        QCOMPARE(leapNames, expected);
    }

    // Outside 1901–2099 there is no lunar date: the cell shows a solar
    // festival or nothing, the description only the solar date.
    void outOfRangeHasNoLunarDate_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("cell");
        QTest::newRow("1900-12-31") << QDate(1900, 12, 31) << "";
        QTest::newRow("1900-12-25, a solar festival") << QDate(1900, 12, 25) << "圣诞节";
        QTest::newRow("2100-01-01, a solar festival") << QDate(2100, 1, 1) << "新年元旦";
        QTest::newRow("2100-01-02") << QDate(2100, 1, 2) << "";
        QTest::newRow("1850-02-13") << QDate(1850, 2, 13) << "";
    }
    void outOfRangeHasNoLunarDate() {
        QFETCH(QDate, date);
        QFETCH(QString, cell);
        QVERIFY(!Wnl::lunarDate(date).isValid());
        QCOMPARE(Wnl::cellText(date), cell);
        // Outside the range the festival list holds at most the single solar festival that the
        // cell shows.
        QCOMPARE(Wnl::festivals(date), cell.isEmpty() ? QStringList{} : QStringList{cell});
        QVERIFY2(!Wnl::describe(date).contains(QStringLiteral("农历")), qPrintable(Wnl::describe(date)));
        // The description still begins with the solar year followed by 年.
        QVERIFY(Wnl::describe(date).startsWith(QStringLiteral("%1年").arg(date.year())));
    }

    void edgesOfTheRange() {
        // 1901-01-01 still belongs to lunar 1900, day 11 of its eleventh month, and 2099-12-31 is
        // day 20 of 2099's eleventh month; both months last 29 days.
        QCOMPARE(Wnl::lunarDate(QDate(1901, 1, 1)), (Wnl::LunarDate{1900, 11, 11, false, 29}));
        QCOMPARE(Wnl::lunarDate(QDate(2099, 12, 31)), (Wnl::LunarDate{2099, 11, 20, false, 29}));
        QVERIFY(!Wnl::lunarDate(QDate()).isValid());
        // The last day has no lunar festival drawn from the day after it.
        QCOMPARE(Wnl::festivals(QDate(2099, 12, 31)), QStringList{});
    }

    // The first and the last month the form shows reach outside the range.
    void monthViewsAtTheEdges() {
        Clock::setFixed(QDateTime(QDate(2025, 1, 15), QTime(10, 0)));
        TestDb t;
        Tfrmwnl form;
        form.show();
        auto* calendar = findWidget<TLssCalendar>(&form, "LssCalendar1");
        calendar->setDate(QDate(1850, 1, 5));
        // setDate clamps to the range: 1850 becomes 1901-01-01 and, below, 2200 becomes
        // 2099-12-31.
        QCOMPARE(calendar->date(), QDate(1901, 1, 1));
        // 1901-01-01 is a Tuesday, so the grid starts on Sunday 1900-12-30, which has no lunar
        // date and an empty cell, while the cell in column 3, 1901-01-02, is lunar day 12.
        QCOMPARE(calendar->cellDate(0, 0), QDate(1900, 12, 30));
        QCOMPARE(Wnl::cellText(calendar->cellDate(0, 0)), QString());
        QCOMPARE(Wnl::cellText(calendar->cellDate(0, 3)), QStringLiteral("十二"));
        QVERIFY(
            findWidget<QLabel>(&form, "LabelInfo")->text().contains(QStringLiteral("庚子年(鼠)冬月十一")));
        calendar->setDate(QDate(2200, 1, 1));
        QCOMPARE(calendar->date(), QDate(2099, 12, 31));
        // The last cell, row 5 column 6, is 2100-01-09, nine days past the range, and 2100-01-01
        // still shows its solar festival.
        QCOMPARE(calendar->cellDate(5, 6), QDate(2100, 1, 9));
        QCOMPARE(Wnl::cellText(QDate(2100, 1, 1)), QStringLiteral("新年元旦"));
        form.grab(); // paints every cell, those without a lunar date too
    }

    void leapMonthLength() {
        const Wnl::LunarDate d = Wnl::lunarDate(QDate(2023, 3, 22));
        QVERIFY(d.leap);
        QCOMPARE(d.month, 2);
        QCOMPARE(d.monthDays, 29);
    }

    void januaryMarksNewYearsEveAndSpringFestival() {
        Clock::setFixed(QDateTime(QDate(2025, 1, 15), QTime(10, 0)));
        TestDb t;
        Tfrmwnl form;
        form.show();
        auto* calendar = findWidget<TLssCalendar>(&form, "LssCalendar1");
        QCOMPARE(calendar->date(), QDate(2025, 1, 15));
        // 1 January 2025 is a Wednesday, so cell (0,0) is Sunday 2024-12-29 and cell (5,6), 41
        // days later, is 2025-02-08.
        QCOMPARE(calendar->cellDate(0, 0), QDate(2024, 12, 29));
        QCOMPARE(calendar->cellDate(5, 6), QDate(2025, 2, 8));
        QCOMPARE(cellWithText(*calendar, QStringLiteral("除夕")), QDate(2025, 1, 28));
        QCOMPARE(cellWithText(*calendar, QStringLiteral("春节")), QDate(2025, 1, 29));
        QVERIFY(findWidget<QLabel>(&form, "LabelInfo")
                    ->text()
                    .startsWith(QStringLiteral("2025年1月15日 星期三")));
        QCOMPARE(form.windowTitle(), QStringLiteral("万年历查询"));
    }

    void leapMonthShownInItsYear() {
        Clock::setFixed(QDateTime(QDate(2023, 3, 1), QTime(10, 0)));
        TestDb t;
        Tfrmwnl form;
        form.show();
        auto* calendar = findWidget<TLssCalendar>(&form, "LssCalendar1");
        // On 2023-03-22 the month name 闰二月 takes the place of 初一.
        QCOMPARE(cellWithText(*calendar, QStringLiteral("闰二月")), QDate(2023, 3, 22));
    }

    void opensOnTodayEveryTime() {
        Clock::setFixed(QDateTime(QDate(2025, 1, 15), QTime(10, 0)));
        TestDb t;
        Tfrmwnl form;
        form.show();
        auto* calendar = findWidget<TLssCalendar>(&form, "LssCalendar1");
        calendar->setDate(QDate(1990, 6, 1));
        form.hide();
        form.show();
        // Showing the form again returns the calendar to the fixed today and discards the earlier
        // setDate.
        QCOMPARE(calendar->date(), QDate(2025, 1, 15));
    }

    void navigation() {
        Clock::setFixed(QDateTime(QDate(2025, 1, 31), QTime(10, 0)));
        TestDb t;
        Tfrmwnl form;
        form.show();
        auto* calendar = findWidget<TLssCalendar>(&form, "LssCalendar1");
        findWidget<QToolButton>(&form, "BtnNextMonth")->click();
        // Month and year steps keep the day where they can and clamp where they cannot: 31 January
        // plus one month gives 28 February, and one year back keeps the 28th.
        QCOMPARE(calendar->date(), QDate(2025, 2, 28));
        findWidget<QToolButton>(&form, "BtnPrevYear")->click();
        QCOMPARE(calendar->date(), QDate(2024, 2, 28));
        // The combo's indexes start at 0 for January, so index 8 moves to September and keeps the
        // year and the day.
        findWidget<QComboBox>(&form, "CmbMonth")->setCurrentIndex(8);
        QCOMPARE(calendar->date(), QDate(2024, 9, 28));
        findWidget<QSpinBox>(&form, "SpinYear")->setValue(2030);
        QCOMPARE(calendar->date(), QDate(2030, 9, 28));
        findWidget<QToolButton>(&form, "BtnToday")->click();
        // BtnToday returns to the date set on Clock, not to the system date.
        QCOMPARE(calendar->date(), QDate(2025, 1, 31));
        // The Right key in MonthGrid moves one day, here across the month's end, and the month
        // combo follows to index 1.
        QTest::keyClick(form.findChild<QWidget*>(QStringLiteral("MonthGrid")), Qt::Key_Right);
        QCOMPARE(calendar->date(), QDate(2025, 2, 1));
        QCOMPARE(findWidget<QComboBox>(&form, "CmbMonth")->currentIndex(), 1);
    }
};

QTEST_MAIN(TestWnl)
#include "tst_wnl.moc"
