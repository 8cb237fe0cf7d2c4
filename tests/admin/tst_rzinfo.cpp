// The log-in log: date ranges, the viewer, pruning and the size alert.
#include "admin/rzinfo.h"
#include "core/openfile.h"
#include "core/share.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"
#include "widgets/datagrid.h"
#include "widgets/exportgrid.h"
#include "widgets/listroutines.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

// Each test that touches the database builds its own TestDb. The fixed clock set in init makes
// "today" 2024-03-10 for every test unless a test sets its own time.
class TestRzInfo : public QObject {
    Q_OBJECT

    static qint64 addLog(QSqlDatabase db, const QString& name, const QString& inTime) {
        // out_time is left empty and bz is the log-in time plus " pc". The id returned is max(id),
        // so it belongs to the new row only while no higher id exists.
        Sql::exec(db, QStringLiteral("INSERT INTO rizhi(login_name, in_time, out_time, bz) VALUES(?,?,'',?)"),
                  {name, inTime, inTime + QStringLiteral(" pc")});
        return Sql::scalar(db, QStringLiteral("SELECT max(id) FROM rizhi")).toLongLong();
    }
    // Reads one field from every grid row in display order, so the result shows the current filter
    // and sort.
    static QStringList listed(Tfrmrzinfo& f, const QString& field = QStringLiteral("in_time")) {
        DataGrid* grid = findWidget<DataGrid>(&f, QStringLiteral("DBGridEh1"));
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->value(r, field).toString();
        return out;
    }
    // Reads the whole table in time order, whatever the grid shows, so pruning can be checked
    // apart from the viewer.
    static QStringList logTimes(QSqlDatabase db) {
        return columnValues(db, QStringLiteral("SELECT in_time FROM rizhi ORDER BY in_time"));
    }
    // Three operators' log-ins over four days around 2024-03-10.
    static void fillLog(QSqlDatabase db) {
        addLog(db, QStringLiteral("张三"), QStringLiteral("2024-03-06 09:00:00"));
        // The 23:59:59 and 00:00:00 rows sit on either side of midnight going into 03-08. A
        // three-day cut on 03-10 must drop the first row and keep the second.
        addLog(db, QStringLiteral("李四"), QStringLiteral("2024-03-07 23:59:59"));
        addLog(db, QStringLiteral("张三"), QStringLiteral("2024-03-08 00:00:00"));
        addLog(db, QStringLiteral("李四"), QStringLiteral("2024-03-10 08:00:00"));
        addLog(db, QStringLiteral("张三"), QStringLiteral("2024-03-10 10:00:00"));
    }

  private slots:
    // QtTest calls init before and cleanup after every test function, so a fixed time never leaks
    // into the next test.
    void init() { Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(12, 0))); }
    void cleanup() { Clock::reset(); }

    // Each row gives the day taken as today, the range as an int, and the expected first and last
    // day, both inclusive.
    void ranges_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("range");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QDate d(2024, 3, 10);
        QTest::newRow("今天") << d << int(RzLog::Range::Today) << d << d;
        QTest::newRow("昨天") << d << int(RzLog::Range::Yesterday) << QDate(2024, 3, 9) << QDate(2024, 3, 9);
        QTest::newRow("前天") << d << int(RzLog::Range::DayBefore) << QDate(2024, 3, 8) << QDate(2024, 3, 8);
        // LastWeek starts seven days back (03-10 to 03-03). LastMonth starts thirty days back,
        // reaching 02-09 across the leap-year 29 February.
        QTest::newRow("最近一周") << d << int(RzLog::Range::LastWeek) << QDate(2024, 3, 3) << d;
        QTest::newRow("最近一月") << d << int(RzLog::Range::LastMonth) << QDate(2024, 2, 9) << d;
        QTest::newRow("本月") << d << int(RzLog::Range::ThisMonth) << QDate(2024, 3, 1) << d;
        // The PreviousMonth rows cover both February lengths, a January that wraps to December of
        // the year before, and 31 May, which must give 30 April rather than a day that does not
        // exist.
        QTest::newRow("上月 leap February")
            << d << int(RzLog::Range::PreviousMonth) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("上月 plain February") << QDate(2023, 3, 31) << int(RzLog::Range::PreviousMonth)
                                             << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        QTest::newRow("上月 in January") << QDate(2025, 1, 15) << int(RzLog::Range::PreviousMonth)
                                         << QDate(2024, 12, 1) << QDate(2024, 12, 31);
        QTest::newRow("上月 of a 31-day month") << QDate(2024, 5, 31) << int(RzLog::Range::PreviousMonth)
                                                << QDate(2024, 4, 1) << QDate(2024, 4, 30);
        QTest::newRow("今年") << d << int(RzLog::Range::ThisYear) << QDate(2024, 1, 1) << QDate(2024, 12, 31);
        // AllTime is bounded by fixed dates, so a log-in from 1999 falls outside it.
        QTest::newRow("所有时间") << d << int(RzLog::Range::AllTime) << QDate(2000, 1, 1)
                                  << QDate(2099, 12, 31);
    }
    // rangeFor is called with the given day alone, with no database or form involved.
    void ranges() {
        QFETCH(QDate, today);
        QFETCH(int, range);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const RzLog::Period p = RzLog::rangeFor(RzLog::Range(range), today);
        QCOMPARE(p.from, from);
        QCOMPARE(p.to, to);
    }

    // This time overrides the one set in init. The date pickers must follow the clock, so
    // "previous month" on 2025-01-15 fills in December 2024.
    void rangeChoiceUsesTheClock() {
        TestDb t;
        Clock::setFixed(QDateTime(QDate(2025, 1, 15), QTime(8, 0)));
        Tfrmrzinfo f;
        f.show();
        f.CmbrqChange(int(RzLog::Range::PreviousMonth));
        QCOMPARE(findWidget<QDateEdit>(&f, QStringLiteral("DTP1"))->date(), QDate(2024, 12, 1));
        QCOMPARE(findWidget<QDateEdit>(&f, QStringLiteral("DTP2"))->date(), QDate(2024, 12, 31));
    }

    // Only the two 03-10 rows of the five are listed, newest first. The footer puts a label under
    // login_name and the row count under in_time. The operator box holds a single name although 张三
    // and 李四 appear in the log, so it is not built from the log's login names.
    void openingListsTodayNewestFirst() {
        TestDb t;
        fillLog(t.db());
        Tfrmrzinfo f;
        f.show();
        QCOMPARE(listed(f),
                 QStringList({QStringLiteral("2024-03-10 10:00:00"), QStringLiteral("2024-03-10 08:00:00")}));
        QCOMPARE(f.grid()->footerText(QStringLiteral("login_name")), QStringLiteral("日志数据共："));
        QCOMPARE(f.grid()->footerText(QStringLiteral("in_time")), QStringLiteral("2"));
        auto* ops = findWidget<QComboBox>(&f, QStringLiteral("Cmbczy"));
        QCOMPARE(ops->count(), 1);
        QCOMPARE(ops->itemText(0), QStringLiteral("系统管理员"));
        QVERIFY(t.messages().messages.isEmpty());
    }

    void operatorFilterAndAllTime() {
        TestDb t;
        fillLog(t.db());
        // This 1999 row lies before the AllTime bounds, which is why five rows are listed and not
        // six.
        addLog(t.db(), QStringLiteral("王五"), QStringLiteral("1999-12-31 10:00:00"));
        Tfrmrzinfo f;
        f.show();
        f.CmbrqChange(int(RzLog::Range::AllTime));
        QCOMPARE(listed(f).size(), 5);
        auto* ops = findWidget<QComboBox>(&f, QStringLiteral("Cmbczy"));
        // The spaces around the name still match 张三's three rows. Pressing Return in the box
        // searches just as the search button does.
        ops->setEditText(QStringLiteral(" 张三 "));
        QTest::keyClick(ops->lineEdit(), Qt::Key_Return);
        QCOMPARE(listed(f, QStringLiteral("login_name")), QStringList(3, QStringLiteral("张三")));
        // An unknown operator gives an empty list and no message.
        ops->setEditText(QStringLiteral("没有这个人"));
        f.SearchBtnClick();
        QVERIFY(listed(f).isEmpty());
        QVERIFY(t.messages().messages.isEmpty());
    }

    // The first click on a column title sorts it oldest first, and the second click reverses it.
    void titleClickSortsThenAlternates() {
        TestDb t;
        fillLog(t.db());
        Tfrmrzinfo f;
        f.show();
        f.CmbrqChange(int(RzLog::Range::AllTime));
        f.DBGridEh1TitleBtnClick(1);
        QCOMPARE(listed(f).first(), QStringLiteral("2024-03-06 09:00:00"));
        f.DBGridEh1TitleBtnClick(1);
        QCOMPARE(listed(f).first(), QStringLiteral("2024-03-10 10:00:00"));
        // A new query drops the sort; an empty list is not sorted.
        f.CmbrqChange(int(RzLog::Range::Yesterday));
        QVERIFY(f.grid()->model()->sortField().isEmpty());
        emit f.grid()->view()->horizontalHeader()->sectionClicked(0);
        QVERIFY(f.grid()->model()->sortField().isEmpty());
    }

    // N2 keeps the last three days, 03-08 to 03-10, for every operator alike, so 张三's and 李四's
    // older rows both go. The grid then lists three rows rather than the two from today it opened
    // with.
    void keepThreeDaysKeepsEveryOperatorsRecentRows() {
        TestDb t;
        fillLog(t.db());
        Tfrmrzinfo f;
        f.show();
        t.messages().answerYes();
        findWidget<QAction>(&f, QStringLiteral("N2"))->trigger();
        QCOMPARE(t.messages().last().text,
                 QStringLiteral("确实只保留最后三天的日志数据吗？其它的日志数据都将被删除！"));
        QCOMPARE(logTimes(t.db()),
                 QStringList({QStringLiteral("2024-03-08 00:00:00"), QStringLiteral("2024-03-10 08:00:00"),
                              QStringLiteral("2024-03-10 10:00:00")}));
        QCOMPARE(listed(f).size(), 3);
    }

    // The session's own log-in row, written at 23:50 the day before, survives the last-day cut
    // while the 03-08 row is deleted.
    void keepLastDayKeepsTheCurrentLoginFromBeforeMidnight() {
        TestDb t;
        fillLog(t.db());
        Session().LoginRowId =
            addLog(t.db(), QStringLiteral("系统管理员"), QStringLiteral("2024-03-09 23:50:00"));
        Tfrmrzinfo f;
        f.show();
        t.messages().answerYes();
        f.keepRecent(RzLog::Keep::LastDay);
        QCOMPARE(logTimes(t.db()),
                 QStringList({QStringLiteral("2024-03-09 23:50:00"), QStringLiteral("2024-03-10 08:00:00"),
                              QStringLiteral("2024-03-10 10:00:00")}));
    }

    // Answering "no" leaves all five rows in the table.
    void keepAnsweredNoDeletesNothing() {
        TestDb t;
        fillLog(t.db());
        Tfrmrzinfo f;
        f.show();
        t.messages().answerNo();
        f.keepRecent(RzLog::Keep::LastDay);
        QCOMPARE(logTimes(t.db()).size(), 5);
    }

    // The table holds one row from 03-01, but the list is empty. Both clearing commands refuse,
    // each with its own text, and the row stays, so the check is made on the listed rows.
    void clearingAnEmptyListIsRefused() {
        TestDb t;
        addLog(t.db(), QStringLiteral("张三"), QStringLiteral("2024-03-01 09:00:00"));
        Tfrmrzinfo f;
        f.show(); // today's list is empty
        f.TBtnDeleteAllClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("表格内没有要清除的数据！"));
        f.keepRecent(RzLog::Keep::LastWeek);
        QCOMPARE(t.messages().lastText(), QStringLiteral("表格内没有要清除的日志数据！"));
        QCOMPARE(logTimes(t.db()).size(), 1);
    }

    // Export and print each refuse with their own message, in the order the buttons were clicked.
    void exportAndPrintRefuseAnEmptyList() {
        TestDb t;
        Tfrmrzinfo f;
        f.show(); // no log-in today
        findWidget<QToolButton>(&f, QStringLiteral("TBtnExport"))->click();
        findWidget<QToolButton>(&f, QStringLiteral("TBtnPrint"))->click();
        QCOMPARE(t.messages().texts(), QStringList({QStringLiteral("表格内没有要导出的日志数据！"),
                                                    QStringLiteral("表格内没有要打印的日志信息数据！")}));
    }

    // The file chooser and the opener are replaced so the export needs no dialog and starts no
    // program. Both are reset afterwards so no later test picks them up. The first message shown
    // is the confirmation, and the workbook is still written.
    void exportAsksThenWritesTheWorkbook() {
        TestDb t;
        fillLog(t.db());
        Tfrmrzinfo f;
        f.show();
        const QString file = t.dir() + QStringLiteral("/log.xlsx");
        TDBGridToExcel::setFileChooser([&](QWidget*) { return file; });
        OpenFile::setOpener([](const QString&) { return true; });
        f.TBtnExportClick();
        TDBGridToExcel::setFileChooser({});
        OpenFile::setOpener({});
        QCOMPARE(t.messages().messages.first().text, QStringLiteral("确实导出日志数据到EXCEL文件吗？"));
        QVERIFY(QFile::exists(file));
    }

    // Clearing all asks a question rather than showing a notice, empties the whole table, and
    // leaves the list with no rows.
    void clearAllEmptiesTheLogAndClosesTheList() {
        TestDb t;
        fillLog(t.db());
        Tfrmrzinfo f;
        f.show();
        t.messages().answerYes();
        findWidget<QToolButton>(&f, QStringLiteral("TBtnDeleteAll"))->click();
        QCOMPARE(t.messages().last().text,
                 QStringLiteral("确实要清空所有日志数据吗？清除之后，将无法恢复！"));
        QVERIFY(t.messages().last().question);
        QCOMPARE(logTimes(t.db()).size(), 0);
        QVERIFY(!f.listHasRows());
    }

    // The limit is 10 in every row. A count equal to the limit raises no alert, only a count above
    // it does, and with the alert off even 11 rows stay silent.
    void sizeAlert_data() {
        QTest::addColumn<bool>("alertOn");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("shown");
        QTest::newRow("equal to the limit") << true << 10 << false;
        QTest::newRow("above the limit") << true << 11 << true;
        QTest::newRow("alert off") << false << 11 << false;
    }
    void sizeAlert() {
        QFETCH(bool, alertOn);
        QFETCH(int, rows);
        QFETCH(bool, shown);
        TestDb t;
        // The UPDATE has no WHERE, so it sets the flag and the limit on every baseset row.
        Sql::exec(t.db(), QStringLiteral("UPDATE baseset SET rz_alert=?, rz_alert_num=10"),
                  {alertOn ? 1 : 0});
        for (int i = 0; i < rows; ++i)
            addLog(t.db(), QStringLiteral("张三"), QStringLiteral("2024-03-10 08:00:00"));
        // RzSizeAlert is called with no form open and gets the count and settings from the
        // database.
        RzSizeAlert();
        if (!shown) {
            QVERIFY(t.messages().messages.isEmpty());
            return;
        }
        // There is exactly one warning, and its text carries both the count, 11, and the limit,
        // 10.
        QCOMPARE(t.messages().messages.size(), 1);
        QCOMPARE(t.messages().last().caption, QStringLiteral("提醒"));
        QCOMPARE(t.messages().last().icon, MsgIcon::Warning);
        QCOMPARE(t.messages().last().text,
                 QStringLiteral("系统日志记录数现在：11条，已超过预设的报警值：10条！\n\n请注意及时清理。"));
    }

    // With the rizhi table dropped, the count cannot be read. The failure must be reported as a
    // single error message rather than passed over.
    void sizeAlertErrorIsShown() {
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("DROP TABLE rizhi"));
        RzSizeAlert();
        QCOMPARE(t.messages().messages.size(), 1);
        QCOMPARE(t.messages().last().icon, MsgIcon::Error);
    }
};

QTEST_MAIN(TestRzInfo)
#include "tst_rzinfo.moc"
