// The perpetual calendar: lunar dates, festivals and the month view.
#include "utilities/wnl.h"
#include "db/clock.h"
#include "fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

class TestWnl : public QObject {
    Q_OBJECT

    // The date of the cell whose text is `text`, searched over the shown grid.
    static QDate cellWithText(const TLssCalendar& calendar, const QString& text) {
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 7; ++c)
                if (Wnl::cellText(calendar.cellDate(r, c)) == text) return calendar.cellDate(r, c);
        return QDate();
    }

  private slots:
    void cleanup() { Clock::reset(); }

    void festivals_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("除夕 on the 29th of a short twelfth month")
            << QDate(2025, 1, 28) << QStringList{"除夕"};
        QTest::newRow("除夕 on the 30th") << QDate(2023, 1, 21) << QStringList{"除夕"};
        QTest::newRow("春节") << QDate(2025, 1, 29) << QStringList{"春节"};
        QTest::newRow("lunar, two names")
            << QDate(2025, 2, 12) << QStringList{"国际足球比赛日", "元宵节", "中国情人节"};
        QTest::newRow("中秋 on a first Monday") << QDate(2025, 10, 6) << QStringList{"国际住房日", "中秋节"};
        QTest::newRow("龙抬头 in the ordinary second month") << QDate(2023, 2, 21) << QStringList{"龙抬头节"};
        QTest::newRow("not in the leap second month") << QDate(2023, 3, 23) << QStringList{"世界气象日"};
        QTest::newRow("solar, three names")
            << QDate(2025, 3, 12) << QStringList{"植树节", "孙中山逝世纪念日", "复活节"};
        QTest::newRow("second Sunday of May") << QDate(2025, 5, 11) << QStringList{"国际母亲节"};
        QTest::newRow("first Sunday of May is not") << QDate(2025, 5, 4) << QStringList{"中国五四青年节"};
        QTest::newRow("fourth Thursday of November") << QDate(2025, 11, 27) << QStringList{"感恩节"};
        QTest::newRow("last Sunday of January") << QDate(2025, 1, 26) << QStringList{"世界麻风日"};
        QTest::newRow("fourth Sunday that is the last")
            << QDate(2025, 9, 28) << QStringList{"孔子诞辰", "国际聋人节", "世界儿童日", "世界海事日"};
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
        const QStringList expected = {"初一", "初九", "初十", "十一", "十九", "二十", "廿一", "廿九", "三十"};
        const int days[] = {1, 9, 10, 11, 19, 20, 21, 29, 30};
        for (int i = 0; i < 9; ++i)
            QCOMPARE(Wnl::lunarDayName(days[i]), expected[i]);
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
        QCOMPARE(calendar->date(), QDate(2025, 1, 15));
    }

    void navigation() {
        Clock::setFixed(QDateTime(QDate(2025, 1, 31), QTime(10, 0)));
        TestDb t;
        Tfrmwnl form;
        form.show();
        auto* calendar = findWidget<TLssCalendar>(&form, "LssCalendar1");
        findWidget<QToolButton>(&form, "BtnNextMonth")->click();
        QCOMPARE(calendar->date(), QDate(2025, 2, 28));
        findWidget<QToolButton>(&form, "BtnPrevYear")->click();
        QCOMPARE(calendar->date(), QDate(2024, 2, 28));
        findWidget<QComboBox>(&form, "CmbMonth")->setCurrentIndex(8);
        QCOMPARE(calendar->date(), QDate(2024, 9, 28));
        findWidget<QSpinBox>(&form, "SpinYear")->setValue(2030);
        QCOMPARE(calendar->date(), QDate(2030, 9, 28));
        findWidget<QToolButton>(&form, "BtnToday")->click();
        QCOMPARE(calendar->date(), QDate(2025, 1, 31));
        QTest::keyClick(form.findChild<QWidget*>(QStringLiteral("MonthGrid")), Qt::Key_Right);
        QCOMPARE(calendar->date(), QDate(2025, 2, 1));
        QCOMPARE(findWidget<QComboBox>(&form, "CmbMonth")->currentIndex(), 1);
    }
};

QTEST_MAIN(TestWnl)
#include "tst_wnl.moc"
