// Clearing data: the date-range page, the base-data page, one transaction each.
#include "admin/dataclearall.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QSignalSpy>
#include <QTabWidget>

// Tests the data-clearing form Tfrmdataclearall against DataClear's two step lists: periodSteps
// (10 boxes) on page 0 and baseSteps (22 boxes) on page 1. init fixes the clock at 2024-03-10
// 12:00 for every test, and cleanup resets it. Each test ticks boxes by object name, calls
// BtnSureClick directly and then checks the messages TestDb records, the row counts and the open
// transaction. The tests show that a page's ticked steps run as one unit: a failure in one step
// leaves every table on that page as it was.
class TestDataClear : public QObject {
    Q_OBJECT

    static qint64 rows(QSqlDatabase db, const QString& table, const QString& where = QString()) {
        // An empty where counts every row. The table name goes through Sql::ident, but where is
        // pasted in as given.
        return Sql::count(db, QStringLiteral("SELECT count(*) FROM %1 %2").arg(Sql::ident(table), where));
    }
    static void tick(Tfrmdataclearall& f, const QStringList& boxes) {
        for (const QString& b : boxes)
            findWidget<QCheckBox>(&f, b)->setChecked(true);
    }
    // Tree children under each root, and one row in several plain tables.
    static void fillBaseData(QSqlDatabase db) {
        // Together with the row the fixture already holds, zcfl has 3 rows. The failure and
        // answer-no tests count those 3 rows.
        Sql::exec(db, QStringLiteral("INSERT INTO zcfl(id, lb_name, pid) VALUES(1,'电脑',0),(2,'笔记本',1)"));
        Sql::exec(db, QStringLiteral("INSERT INTO bmfl(id, bm_name, pid) VALUES(1,'财务部',0)"));
        Sql::exec(db, QStringLiteral("INSERT INTO dzyhpfl(id, fl_name, pid) VALUES(1,'文具',0)"));
        // An asset A1 with one zctp row and one zc_fssb row naming it. Clearing assets must remove
        // the zctp row and keep the zc_fssb row.
        Sql::exec(db, QStringLiteral("INSERT INTO zcinfo(zcbh) VALUES('A1')"));
        Sql::exec(db, QStringLiteral("INSERT INTO zctp(zcbh) VALUES('A1')"));
        Sql::exec(db, QStringLiteral("INSERT INTO zc_fssb(fzcbh) VALUES('A1')"));
        // The only zdy4 row; the failure test guards it with a trigger.
        Sql::exec(db, QStringLiteral("INSERT INTO zdy4(zdy4) VALUES('x')"));
    }

  private slots:
    // The fixed date makes the form's default range predictable: DTEnd is 2024-03-10 and DTStart
    // is 30 days earlier, 2024-02-09, as February 2024 has 29 days.
    void init() { Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(12, 0))); }
    // The reset keeps the fixed clock from leaking past this test.
    void cleanup() { Clock::reset(); }

    void formHasEveryBoxInPageOrder() {
        TestDb t;
        Tfrmdataclearall f;
        f.show();
        QCOMPARE(DataClear::periodSteps().size(), 10);
        QCOMPARE(DataClear::baseSteps().size(), 22);
        auto* pages = findWidget<QTabWidget>(&f, QStringLiteral("PageControl1"));
        for (int p = 0; p < 2; ++p) {
            const auto& steps = p == 0 ? DataClear::periodSteps() : DataClear::baseSteps();
            // Boxes are compared by position, so each page must create its boxes in the order of
            // its step list, with matching object name and caption.
            const QList<QCheckBox*> boxes = pages->widget(p)->findChildren<QCheckBox*>();
            QCOMPARE(boxes.size(), steps.size());
            for (int i = 0; i < steps.size(); ++i) {
                QCOMPARE(boxes[i]->objectName(), steps[i].box);
                QCOMPARE(boxes[i]->text(), steps[i].caption);
            }
        }
        QCOMPARE(findWidget<QDateEdit>(&f, QStringLiteral("DTStart"))->date(), QDate(2024, 2, 9));
        QCOMPARE(findWidget<QDateEdit>(&f, QStringLiteral("DTEnd"))->date(), QDate(2024, 3, 10));
    }

    // Each row names the box, the header table, its date column, and the table of its lines (empty
    // when the document has none). The number column links header and lines.
    void oneDayRange_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("dateColumn");
        QTest::addColumn<QString>("lineTable");
        QTest::addColumn<QString>("numberColumn");
        QTest::newRow("应付款") << "Chk_gysyfk"
                                << "gysyfkinfo"
                                << "fkrq"
                                << ""
                                << "fkdh";
        QTest::newRow("应退款") << "Chk_gysytk"
                                << "gysytkinfo"
                                << "tkrq"
                                << ""
                                << "tkdh";
        QTest::newRow("盘点单") << "Chk_dzyhppd"
                                << "pdd"
                                << "pdrq"
                                << "pdinfo"
                                << "pddh";
        QTest::newRow("入库") << "Chk_dzyhprk"
                              << "rkd"
                              << "rkrq"
                              << "rkinfo"
                              << "rkdh";
        QTest::newRow("出库") << "Chk_dzyhpck"
                              << "ckd"
                              << "ckrq"
                              << "ckinfo"
                              << "ckdh";
        QTest::newRow("清理") << "Chk_zcqlinfo"
                              << "zc_ql"
                              << "qlrq"
                              << ""
                              << "zcbh";
        QTest::newRow("借出") << "Chk_zcjcinfo"
                              << "zc_jc"
                              << "jcrq"
                              << ""
                              << "zcbh";
        QTest::newRow("归还") << "Chk_zcghinfo"
                              << "zc_gh"
                              << "ghrq"
                              << ""
                              << "zcbh";
        QTest::newRow("调拨") << "Chk_zcdbinfo"
                              << "zc_db"
                              << "dbrq"
                              << ""
                              << "zcbh";
        QTest::newRow("维修") << "Chk_zcwxinfo"
                              << "zc_wx"
                              << "xlrq"
                              << ""
                              << "zcbh";
    }
    void oneDayRange() {
        QFETCH(QString, box);
        QFETCH(QString, table);
        QFETCH(QString, dateColumn);
        QFETCH(QString, lineTable);
        QFETCH(QString, numberColumn);
        TestDb t;
        const QStringList days{QStringLiteral("2024-03-04"), QStringLiteral("2024-03-05"),
                               QStringLiteral("2024-03-06")};
        // Three documents, N0 to N2, dated the 4th, 5th and 6th. When the document has lines, each
        // gets two, six in all.
        for (int i = 0; i < days.size(); ++i) {
            const QString number = QStringLiteral("N%1").arg(i);
            Sql::exec(t.db(),
                      QStringLiteral("INSERT INTO %1(%2, %3) VALUES(?,?)")
                          .arg(Sql::ident(table), Sql::ident(numberColumn), Sql::ident(dateColumn)),
                      {number, days[i]});
            if (!lineTable.isEmpty())
                for (int line = 0; line < 2; ++line)
                    Sql::exec(t.db(),
                              QStringLiteral("INSERT INTO %1(%2) VALUES(?)")
                                  .arg(Sql::ident(lineTable), Sql::ident(numberColumn)),
                              {number});
        }
        Tfrmdataclearall f;
        f.show();
        // A start equal to the end selects that one day, both ends included. Only N1 should go,
        // which leaves 2 headers and 4 lines.
        findWidget<QDateEdit>(&f, QStringLiteral("DTStart"))->setDate(QDate(2024, 3, 5));
        findWidget<QDateEdit>(&f, QStringLiteral("DTEnd"))->setDate(QDate(2024, 3, 5));
        tick(f, {box});
        f.BtnSureClick();
        // The only checks are that the last message is the success message and that the rows are
        // gone.
        QCOMPARE(t.messages().lastText(), QStringLiteral("选择的指定时间段内的数据清除成功！"));
        QCOMPARE(rows(t.db(), table), 2);
        QCOMPARE(rows(t.db(), table, QStringLiteral("WHERE %1='2024-03-05'").arg(dateColumn)), 0);
        if (!lineTable.isEmpty()) {
            QCOMPARE(rows(t.db(), lineTable), 4);
            QCOMPARE(rows(t.db(), lineTable, QStringLiteral("WHERE %1='N1'").arg(numberColumn)), 0);
        }
    }

    void reversedRangeIsRefused() {
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zc_ql(zcbh, qlrq) VALUES('A','2024-03-05')"));
        Tfrmdataclearall f;
        f.show();
        // Start after end: the form shows one message, asks no confirmation and deletes nothing.
        findWidget<QDateEdit>(&f, QStringLiteral("DTStart"))->setDate(QDate(2024, 3, 6));
        findWidget<QDateEdit>(&f, QStringLiteral("DTEnd"))->setDate(QDate(2024, 3, 4));
        tick(f, {QStringLiteral("Chk_zcqlinfo")});
        f.BtnSureClick();
        QCOMPARE(t.messages().messages.size(), 1);
        QCOMPARE(t.messages().lastText(), QStringLiteral("时间段的开始日期不能晚于结束日期！"));
        QCOMPARE(rows(t.db(), QStringLiteral("zc_ql")), 1);
    }

    void nothingTicked_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("message");
        QTest::newRow("date range") << 0 << QStringLiteral("没有选择按时间段清除数据的项目！");
        QTest::newRow("base data") << 1 << QStringLiteral("没有选择要清理的基础数据的项目！");
    }
    // Only the shown page's boxes count, so an empty current page gives that page's own warning.
    void nothingTicked() {
        QFETCH(int, page);
        QFETCH(QString, message);
        TestDb t;
        Tfrmdataclearall f;
        f.show();
        findWidget<QTabWidget>(&f, QStringLiteral("PageControl1"))->setCurrentIndex(page);
        f.BtnSureClick();
        QCOMPARE(t.messages().messages.size(), 1);
        QCOMPARE(t.messages().last().text, message);
        QCOMPARE(t.messages().last().icon, MsgIcon::Warning);
    }

    void clearingTheTreesKeepsExactlyTheirRoots() {
        TestDb t;
        fillBaseData(t.db());
        Tfrmdataclearall f;
        f.show();
        findWidget<QTabWidget>(&f, QStringLiteral("PageControl1"))->setCurrentIndex(1);
        tick(f, {QStringLiteral("Chk_zcfl"), QStringLiteral("Chk_bmfl"), QStringLiteral("Chk_dzyhpfl")});
        // Ticking the three trees asks for confirmation first, then reports success.
        f.BtnSureClick();
        QCOMPARE(t.messages().texts(), QStringList({QStringLiteral("确实要清除所选择项目的基础数据吗？"),
                                                    QStringLiteral("选择的基础数据清除成功！")}));
        for (const QString& tree :
             {QStringLiteral("zcfl"), QStringLiteral("bmfl"), QStringLiteral("dzyhpfl")}) {
            // Each tree ends with exactly one row, with id 0 and pid -1. That row is none of the
            // rows inserted, so the clearing puts it back after deleting.
            QCOMPARE(rows(t.db(), tree), 1);
            QCOMPARE(rows(t.db(), tree, QStringLiteral("WHERE pid=-1 AND id=0")), 1);
        }
        // zcinfo was not ticked, so its one row stays.
        QCOMPARE(rows(t.db(), QStringLiteral("zcinfo")), 1); // not ticked
    }

    void clearingAssetsRemovesPicturesAndReloadsTheList() {
        TestDb t;
        fillBaseData(t.db());
        Tfrmdataclearall f;
        // The form emits assetsCleared once after asset rows are removed.
        QSignalSpy cleared(&f, &Tfrmdataclearall::assetsCleared);
        f.show();
        findWidget<QTabWidget>(&f, QStringLiteral("PageControl1"))->setCurrentIndex(1);
        tick(f, {QStringLiteral("Chk_zcinfo")});
        f.BtnSureClick();
        QCOMPARE(rows(t.db(), QStringLiteral("zcinfo")), 0);
        QCOMPARE(rows(t.db(), QStringLiteral("zctp")), 0);
        // zc_fssb is not part of the asset step, so its row survives.
        QCOMPARE(rows(t.db(), QStringLiteral("zc_fssb")), 1);
        QCOMPARE(cleared.count(), 1);
    }

    void failureInTheMiddleLeavesThePageUnchanged() {
        TestDb t;
        fillBaseData(t.db());
        // Any delete from zdy4 aborts with the text checked below.
        Sql::exec(t.db(), QStringLiteral("CREATE TRIGGER no_zdy4 BEFORE DELETE ON zdy4 "
                                         "BEGIN SELECT RAISE(ABORT, 'zdy4 is locked'); END"));
        Tfrmdataclearall f;
        f.show();
        findWidget<QTabWidget>(&f, QStringLiteral("PageControl1"))->setCurrentIndex(1);
        // The zdy4 step fails after the tree and asset steps have already run. All of them must
        // roll back: zcfl keeps 3 rows and zcinfo and zctp keep 1 each.
        tick(f, {QStringLiteral("Chk_zcfl"), QStringLiteral("Chk_zcinfo"), QStringLiteral("Chk_zdylb4"),
                 QStringLiteral("Chk_fszc")});
        f.BtnSureClick();
        QCOMPARE(t.messages().last().icon, MsgIcon::Error);
        QVERIFY(t.messages().lastText().contains(QStringLiteral("zdy4 is locked")));
        QVERIFY(!t.messages().texts().contains(QStringLiteral("选择的基础数据清除成功！")));
        QCOMPARE(rows(t.db(), QStringLiteral("zcfl")), 3);
        QCOMPARE(rows(t.db(), QStringLiteral("zcinfo")), 1);
        QCOMPARE(rows(t.db(), QStringLiteral("zctp")), 1);
        QCOMPARE(rows(t.db(), QStringLiteral("zc_fssb")), 1);
        // No transaction is left open after the rollback.
        QVERIFY(!t.dm().inTransaction());
    }

    void answeringNoClearsNothing() {
        TestDb t;
        fillBaseData(t.db());
        Tfrmdataclearall f;
        f.show();
        findWidget<QTabWidget>(&f, QStringLiteral("PageControl1"))->setCurrentIndex(1);
        tick(f, {QStringLiteral("Chk_zcfl")});
        // The No answer goes to the confirmation, so the tree keeps its 3 rows.
        t.messages().answerNo();
        f.BtnSureClick();
        QCOMPARE(rows(t.db(), QStringLiteral("zcfl")), 3);
    }

    void invertTwiceRestoresOnlyTheShownPage() {
        TestDb t;
        Tfrmdataclearall f;
        f.show();
        auto* pages = findWidget<QTabWidget>(&f, QStringLiteral("PageControl1"));
        // One box is ticked on each page. The invert then runs with page 1 shown.
        tick(f, {QStringLiteral("Chk_gysyfk"), QStringLiteral("Chk_bgry")});
        pages->setCurrentIndex(1);
        // The first invert flips only page 1: Chk_bgry goes off and Chk_zcmc comes on. Page 0's
        // Chk_gysyfk stays on and Chk_gysytk stays off. The second invert puts page 1 back.
        f.BtnSelectClick();
        QVERIFY(!findWidget<QCheckBox>(&f, QStringLiteral("Chk_bgry"))->isChecked());
        QVERIFY(findWidget<QCheckBox>(&f, QStringLiteral("Chk_zcmc"))->isChecked());
        QVERIFY(findWidget<QCheckBox>(&f, QStringLiteral("Chk_gysyfk"))->isChecked());
        QVERIFY(!findWidget<QCheckBox>(&f, QStringLiteral("Chk_gysytk"))->isChecked());
        f.BtnSelectClick();
        QVERIFY(findWidget<QCheckBox>(&f, QStringLiteral("Chk_bgry"))->isChecked());
        QVERIFY(!findWidget<QCheckBox>(&f, QStringLiteral("Chk_zcmc"))->isChecked());
    }
};

QTEST_MAIN(TestDataClear)
#include "tst_dataclear.moc"
