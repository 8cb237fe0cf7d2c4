// The main window: entries and dispatch, first show, status bar, clock, lock
// screen and change of operator from the menu, help, shut-down.
#include "admin/operators.h"
#include "core/appinfo.h"
#include "core/modal.h"
#include "core/share.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/money.h"
#include "db/password.h"
#include "db/sql.h"
#include "db/sqlext.h"
#include "fixture.h"
#include "shell/main.h"
#include "widgets/datagrid.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QSqlDriver>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <sqlite3.h>

namespace {
// Types the password into the log-in (or change-of-operator) dialog and
// presses 确定.
int logInWith(QDialog* d, const QString& password, const QString& user = QString()) {
    // Only the change-of-operator dialog gets a user name; the log-in and lock-screen calls pass
    // none, so their combo is left as it is.
    if (!user.isEmpty()) {
        auto* cmb = d->findChild<QComboBox*>(QStringLiteral("UserCmb"));
        cmb->setCurrentIndex(cmb->findText(user));
    }
    // The lock screen (object name frmlikai) names its password field EdtPass, while the other
    // dialogs answered here name it PasswordEdt, so the dialog's own name picks which field gets
    // the text.
    d->findChild<QLineEdit*>(d->objectName() == QLatin1String("frmlikai") ? QStringLiteral("EdtPass")
                                                                          : QStringLiteral("PasswordEdt"))
        ->setText(password);
    // SureBtn runs the dialog's own check, and result() then reads Accepted or Rejected; the
    // ModalRecorder callbacks return this as the dialog's exec value.
    d->findChild<QPushButton*>(QStringLiteral("SureBtn"))->click();
    return d->result();
}

// A window shown without its start-up steps, the administrator's log row current.
void showWithoutStartUp(TfrmMain& w) {
    // Appends a log row for the current operator and makes it current, so the shut-down and
    // lock-screen paths have a row to stamp; the tests read that stamp back through
    // outTime(Session().LoginRowId).
    LoginLog::makeCurrent(LoginLog::append(Session().CurrentCzy));
    // With MainUnlocked set, show skips the first-show work (log-in, tree, list), as firstShow's
    // return from the lock screen shows. It is cleared again at once so a later check of the flag,
    // as in lockScreenFromTheMenu, only sees what the window itself set.
    Session().MainUnlocked = true;
    w.show();
    Session().MainUnlocked = false;
}

// The column name cannot be a bound parameter, so it is quoted through Sql::ident and put in the
// text; the value is stored as 1 or 0. rightRefusedByEveryEntry shows a change here is seen on the
// next trigger without rebuilding the window.
void setRight(const QString& column, bool on) {
    Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE operator SET %1=? WHERE czy=?").arg(Sql::ident(column)),
              {on ? 1 : 0, Session().CurrentCzy});
}

// While the session is open out_time holds nothing, and the conversion gives an empty QString,
// which is what the tests compare against before an exit.
QString outTime(qint64 id) {
    return Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT out_time FROM rizhi WHERE id=?"), {id}).toString();
}
} // namespace

// Each slot builds its own TestDb fixture and TfrmMain, and most fix the time through
// Clock::setFixed so dates, weekdays and backup file names are known in advance.
class TestMain : public QObject {
    Q_OBJECT

    static QToolButton* toolButton(TfrmMain& w, const QString& name) {
        // Looks up the button the toolbar made for the entry's action, so a test can click the
        // real button instead of triggering the action; qobject_cast gives null if that widget is
        // not a QToolButton.
        auto* bar = w.findChild<QToolBar*>(QStringLiteral("ToolBar1"));
        return qobject_cast<QToolButton*>(bar->widgetForAction(w.entry(name)));
    }

  private slots:
    // The titles are compared with their & accelerators and in menu-bar order. The window has not
    // been shown, so its title is still the bare AppInfo::title(); the unit name is added only on
    // first show.
    void menusInOrder() {
        TestDb t;
        TfrmMain w;
        QStringList titles;
        for (QAction* a : w.menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles, (QStringList{"系统管理(&S)", "基础数据(&B)", "资产管理(&G)", "统计报表(&T)",
                                      "低值易耗品管理(&Z)", "数据维护(&D)", "实用工具(&L)", "帮助(&H)"}));
        QCOMPARE(w.windowTitle(), AppInfo::title());
    }

    // Each row gives an entry's object name, its exact caption (spaces included), its shortcut
    // text and whether it is enabled; an empty key becomes an empty QKeySequence, so those rows
    // assert that the entry has no shortcut.
    void entries_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("lock") << "Menu_system_likai"
                              << "暂时离开(&L)"
                              << "" << true;
        QTest::newRow("operators") << "Menu_system_czy_add_edit"
                                   << "添加或删除操作员(&A)"
                                   << "" << true;
        QTest::newRow("rights") << "Menu_system_czy_quanxian"
                                << "设置操作员权限(&Q)"
                                << "" << true;
        QTest::newRow("log") << "Menu_system_xtrz"
                             << "系统日志(&R)"
                             << "" << true;
        QTest::newRow("add asset") << "Menu_zcgl_add"
                                   << "新增资产"
                                   << "F4" << true;
        QTest::newRow("delete asset") << "Menu_zcgl_delete"
                                      << "删除资产"
                                      << "Del" << true;
        QTest::newRow("return") << "Menu_zcgl_return"
                                << "资产归还"
                                << "F10" << true;
        QTest::newRow("repair") << "Menu_zcgl_zcwx"
                                << "资产维修"
                                << "F12" << true;
        QTest::newRow("stocktaking") << "Menu_zcgl_zcpd"
                                     << "资产盘点(&P)"
                                     << "" << true;
        QTest::newRow("popup stocktaking") << "pop_Zc_PD"
                                           << "资产盘点"
                                           << "" << true;
        QTest::newRow("card four") << "Menu_tjbb_dak_four"
                                   << "档案卡④(含附属资产)"
                                   << "" << true;
        QTest::newRow("refunds") << "Menu_DzYhp_GysYtk"
                                 << "供应商应退款(&T)"
                                 << "" << true;
        QTest::newRow("clearing") << "Menu_data_deletedata"
                                  << "数据清除(&D)"
                                  << "" << true;
        QTest::newRow("id card") << "Menu_tools_shengfenid"
                                 << "身份证号查询(&I)"
                                 << "" << true;
        QTest::newRow("help") << "Menu_help_shuming"
                              << "使用说明"
                              << "F1" << true;
        // The trailing space is part of the caption and is compared exactly.
        QTest::newRow("toolbar split") << "TBtn_chaifenzc"
                                       << "资产拆分 "
                                       << "" << true;
        QTest::newRow("toolbar exit") << "TBtn_Exit"
                                      << "退出"
                                      << "" << true;
        QTest::newRow("popup lend") << "pop_Zc_JC"
                                    << "资产借出"
                                    << "F9" << true;
        QTest::newRow("popup print") << "pop_Print_Currentzc_Two"
                                     << "当前固定资产详细报表②"
                                     << "" << true;
        QTest::newRow("tree popup") << "pop_save_left_width"
                                    << "保存左侧导航栏的宽度"
                                    << "" << true;
        // The inner spaces are compared literally as well.
        QTest::newRow("equipment") << "TBtn_AddFszc"
                                   << " 新   增  "
                                   << "" << true;
        QTest::newRow("equipment label") << "pop_fszc_bq_3"
                                         << "条码标签卡③"
                                         << "" << true;
        QTest::newRow("equipment designer") << "pop_designer_bqk_1"
                                            << "设计条码标签卡报表①"
                                            << "" << true;
        QTest::newRow("charts") << "Menu_tjbb_zcslfx"
                                << "资产统计图表分析(&G)"
                                << "" << true;
        QTest::newRow("grouped report popup") << "pop_Print_Group"
                                              << "资产分组统计报表"
                                              << "" << true;
        QTest::newRow("depreciation") << "Menu_zcgl_zczjgl"
                                      << "资产计提折旧(&Z)"
                                      << "" << true;
        QTest::newRow("toolbar depreciation") << "TBtn_zcjtzj"
                                              << "计提折旧"
                                              << "" << true;
        QTest::newRow("popup depreciation") << "pop_Zc_ZheJiu"
                                            << "资产计提折旧"
                                            << "" << true;
    }
    // The window is neither shown nor logged in, so these captions, shortcuts and states are the
    // ones set when the window is built.
    void entries() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, key);
        QFETCH(bool, enabled);
        TestDb t;
        TfrmMain w;
        QAction* a = w.entry(name);
        QVERIFY(a);
        QCOMPARE(a->text(), caption);
        QCOMPARE(a->shortcut(), QKeySequence(key));
        QCOMPARE(a->isEnabled(), enabled);
    }

    // Every entry of the menus, toolbar and popups runs a built command.
    void everyEntryIsBuilt() {
        TestDb t;
        TfrmMain w;
        QStringList disabled;
        // Unnamed actions, actions that only open a submenu, and separators are skipped; any other
        // disabled action is collected by name, so a failure lists exactly which entries have no
        // command behind them.
        for (QAction* a : w.findChildren<QAction*>())
            if (!a->objectName().isEmpty() && a->menu() == nullptr && !a->isSeparator() && !a->isEnabled())
                disabled << a->objectName();
        QCOMPARE(disabled, QStringList());
        // The entries of the last subsystems are among them.
        for (const char* e :
             {"Menu_zcgl_zcql_info", "Menu_DzYhp_Rkdj", "Menu_DzYhp_Ckdj", "Menu_DzYhp_GysYfk"})
            QVERIFY2(w.entry(QLatin1String(e)) && w.entry(QLatin1String(e))->isEnabled(), e);
    }

    // The toolbar tooltips are checked apart from the captions because they carry different
    // wording.
    void toolbarHint() {
        TestDb t;
        TfrmMain w;
        QCOMPARE(w.entry(QStringLiteral("TBtn_LiKai"))->toolTip(), QStringLiteral("暂时离开系统"));
        QCOMPARE(w.entry(QStringLiteral("TBtn_copyadd"))->toolTip(), QStringLiteral("复制新增资产"));
    }

    void rightRefusedByEveryEntry() {
        TestDb t;
        TfrmMain w;
        ModalRecorder modal;
        // The window has to be active before keyClick can reach the F4 shortcut.
        showWithoutStartUp(w);
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The right is removed after the window is built; the key, the toolbar button and the
        // popup entry must each refuse with the same message and open no form.
        setRight(QStringLiteral("zcgl_addzc"), false);
        QTest::keyClick(&w, Qt::Key_F4);
        toolButton(w, QStringLiteral("TBtn_addzc"))->click();
        w.entry(QStringLiteral("pop_AddNewZc"))->trigger();
        QCOMPARE(t.messages().texts(), QStringList(3, QStringLiteral("对不起，您没有这个权限！")));
        QVERIFY(modal.opened.isEmpty());
        // The entries stay enabled: the right is checked when an entry is triggered, not by
        // disabling it.
        for (const char* e : {"Menu_zcgl_add", "TBtn_addzc", "pop_AddNewZc"})
            QVERIFY(w.entry(QLatin1String(e))->isEnabled());
        // Restoring the right lets the same F4 open the add form with nothing refreshed in
        // between.
        setRight(QStringLiteral("zcgl_addzc"), true);
        QTest::keyClick(&w, Qt::Key_F4);
        QCOMPARE(modal.opened, QStringList{QStringLiteral("Tfrmzcgl_add")});
    }

    // The first row has neither rows nor the right, yet gets the empty-list message, so the list
    // check must come before the rights check; runs counts calls to the replaced command.
    void emptyListRefusedBeforeTheRight_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("runs");
        QTest::newRow("empty list, no right") << 0 << false << "表格内没有准备要借出的资产！" << 0;
        QTest::newRow("rows, no right") << 2 << false << "对不起，您没有这个权限！" << 0;
        QTest::newRow("rows, right") << 2 << true << "" << 1;
    }
    void emptyListRefusedBeforeTheRight() {
        QFETCH(int, rows);
        QFETCH(bool, right);
        QFETCH(QString, message);
        QFETCH(int, runs);
        TestDb t;
        // The model's row count is all the lend entry sees of the asset list here: 0 rows leads to
        // the empty-list message, 2 rows let the rights check decide.
        QStandardItemModel assets(rows, 1);
        setRight(QStringLiteral("zcgl_zcjc"), right);
        TfrmMain w;
        t.dm().AQR_Zcinfo = &assets; // in place of the window's own asset list
        int ran = 0;
        // The run function is replaced on the menu command while the toolbar entry is triggered,
        // so a count of 1 shows that both entries share one command.
        w.command(QStringLiteral("Menu_zcgl_hireout")).run = [&] { ++ran; };
        w.refreshEntries();
        w.entry(QStringLiteral("TBtn_zcjc"))->trigger();
        QCOMPARE(t.messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(ran, runs);
        // The model is a local that is destroyed before the fixture, so the data module's pointer
        // is cleared here and never outlives it.
        t.dm().AQR_Zcinfo = nullptr;
    }

    void deleteKeyActsOnlyInTheGrid() {
        TestDb t;
        QStandardItemModel assets(1, 1);
        t.dm().AQR_Zcinfo = &assets;
        TfrmMain w;
        int deletes = 0;
        w.command(QStringLiteral("Menu_zcgl_delete")).run = [&] { ++deletes; };
        w.refreshEntries();
        // addWidget parents the line edit to Panel1, so the window deletes it; it gives a focus
        // target for Delete that lies outside the grid.
        auto* search = new QLineEdit(QStringLiteral("abc"));
        w.findChild<QWidget*>(QStringLiteral("Panel1"))->layout()->addWidget(search);
        showWithoutStartUp(w);
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        search->setFocus();
        search->setCursorPosition(0);
        // With the cursor at 0, Delete removes the first character ("abc" becomes "bc"), so the
        // key still edits text instead of being taken by the delete entry.
        QTest::keyClick(search, Qt::Key_Delete);
        QCOMPARE(search->text(), QStringLiteral("bc"));
        w.treeView()->setFocus();
        // Delete in the tree must neither run the delete command nor show any message.
        QTest::keyClick(w.treeView(), Qt::Key_Delete);
        QCOMPARE(deletes, 0);
        QVERIFY(t.messages().messages.isEmpty());
        // The grid the asset register installs takes over the key.
        auto* grid = new QTableView;
        // After installFrame the grid is found under the name DBGridEh1, and only then does Delete
        // reach the delete command, once; the grid also gets a custom context menu.
        w.installFrame(QStringLiteral("DBGridEh1"), grid);
        QCOMPARE(w.findChild<QWidget*>(QStringLiteral("DBGridEh1")), grid);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(deletes, 1);
        QCOMPARE(grid->contextMenuPolicy(), Qt::CustomContextMenu);
        t.dm().AQR_Zcinfo = nullptr;
    }

    void firstShowLoadsTheAssetBrowser() {
        TestDb t(false);
        QSqlDatabase db = t.db();
        // One category row, named 电子设备, under the root (pid 0).
        Sql::exec(db, QStringLiteral("INSERT INTO zcfl(id, lb_name, pid) VALUES(1, '电子设备', 0)"));
        // Three assets A0 to A2: only A0 is in 电子设备, so selecting that category leaves one row.
        for (int i = 0; i < 3; ++i)
            Sql::exec(
                db, QStringLiteral("INSERT INTO zcinfo(zcbh, zcmc, zcfl, zcsl) VALUES(?, '台', ?, 1)"),
                {QStringLiteral("A%1").arg(i), i == 0 ? QStringLiteral("电子设备") : QStringLiteral("其它")});
        // Each modal dialog (here the log-in) gets the password 888 typed and confirmed.
        ModalRecorder modal([](QDialog* d) { return logInWith(d, QStringLiteral("888")); });
        TfrmMain w;
        w.resize(1000, 700);
        w.show();
        // QTRY_ macros keep processing events until the condition holds or time runs out, so this
        // passes whether loading is done inside show or queued after it.
        QTRY_VERIFY(w.treeView()->topLevelItemCount() == 1);
        DataGrid* grid = w.assetGrid();
        // The footer under zcmc shows the row count, 3 before any filter.
        QTRY_COMPARE(grid->footerText(QStringLiteral("zcmc")), QStringLiteral("3"));
        // A category node filters the list; a heading leaves it as it is.
        QTreeWidgetItem* cats = w.treeView()->topLevelItem(0)->child(0);
        w.treeView()->setCurrentItem(cats->child(0));
        QCOMPARE(grid->footerText(QStringLiteral("zcmc")), QStringLiteral("1"));
        // The root's second child is a heading, so the count stays at the 1 left by the category
        // filter.
        w.treeView()->setCurrentItem(w.treeView()->topLevelItem(0)->child(1));
        QCOMPARE(grid->footerText(QStringLiteral("zcmc")), QStringLiteral("1"));
        // The search panel's buttons reach the combined search and the import.
        ModalRecorder forms;
        w.findChild<QPushButton*>(QStringLiteral("Btnzuhe_search"))->click();
        w.findChild<QPushButton*>(QStringLiteral("BtnZc_In_Excel"))->click();
        QCOMPARE(forms.opened,
                 (QStringList{QStringLiteral("frmzczhsearch"), QStringLiteral("frmzc_in_excel")}));
        // Show all from the popup.
        w.entry(QStringLiteral("pop_Refresh"))->trigger();
        QCOMPARE(grid->footerText(QStringLiteral("zcmc")), QStringLiteral("3"));
    }

    // Six assets of 92,233,720,368,547 x 2: their 原值 total passes the
    // 64-bit range (SQLite's SUM fails there); the start-up still opens the
    // list, with the exact total in the footer and no error.
    void startUpWithTotalsBeyondSixtyFourBits() {
        TestDb t(false);
        // In units of which 10000 make 1.00 (three assets at 10000 total 3.00 in the next test),
        // each value is 92233720368547 × 2 = 184467440737094.00, or 1,844,674,407,370,940,000
        // units, still within qint64.
        const qint64 cost = Money::fromText(QStringLiteral("92233720368547")).times(2)->units();
        // Six such values come to 11,068,046,444,225,640,000 units, past the qint64 maximum of
        // 9,223,372,036,854,775,807, so this total cannot be summed in 64 bits.
        for (int i = 0; i < 6; ++i)
            Sql::exec(
                t.db(),
                QStringLiteral("INSERT INTO zcinfo(zcbh, zcmc, zcsl, yz, jz) VALUES(?, '服务器', 2, ?, ?)"),
                {QStringLiteral("A%1").arg(i), cost, cost});
        ModalRecorder modal([](QDialog* d) { return logInWith(d, QStringLiteral("888")); });
        TfrmMain w;
        w.resize(1000, 700);
        w.show();
        DataGrid* grid = w.assetGrid();
        // zcmc's footer counts rows (6), not the zcsl quantity of 2 each.
        QTRY_COMPARE(grid->footerText(QStringLiteral("zcmc")), QStringLiteral("6"));
        QCOMPARE(grid->rowCount(), 6);
        // 6 × 184467440737094 = 1106804644422564, shown to two decimals.
        QCOMPARE(grid->footerText(QStringLiteral("yz")), QStringLiteral("1106804644422564.00"));
        QCOMPARE(grid->footerText(QStringLiteral("jz")), QStringLiteral("1106804644422564.00"));
        QVERIFY(!t.messages().texts().join(QString()).contains(QStringLiteral("overflow")));
    }

    // From the log-in to the painted register: one password verification
    // (the initial-password hint comes from a stored flag) and one reading of
    // the asset list with its count and sums (the tree's root loads it; the
    // stored layout that follows adds no sum the list lacks).
    void firstShowChecksThePasswordOnceAndReadsTheListOnce() {
        TestDb t(false);
        for (int i = 0; i < 3; ++i)
            Sql::exec(t.db(),
                      QStringLiteral("INSERT INTO zcinfo(zcbh, zcmc, zcsl, yz) VALUES(?, '台', 1, 10000)"),
                      {QStringLiteral("A%1").arg(i)});
        int totalsRead = 0;
        // The QSQLITE driver's handle is a QVariant holding a sqlite3*, which is needed to install
        // a trace hook.
        auto* handle = *static_cast<sqlite3**>(t.db().driver()->handle().data());
        // Counts each prepared statement that reads FROM zcinfo (compared in lower case) and calls
        // SUM128(, that is, each totals read of the list; the callback must return 0.
        sqlite3_trace_v2(
            handle, SQLITE_TRACE_STMT,
            [](unsigned, void* counter, void* statement, void*) {
                const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
                if (sql && QByteArray(sql).toLower().contains("from zcinfo") &&
                    QByteArray(sql).contains("SUM128("))
                    ++*static_cast<int*>(counter);
                return 0;
            },
            &totalsRead);
        // Only the difference is checked, since the counter is not reset between tests.
        const quint64 checksBefore = Password::verifications();
        ModalRecorder modal([](QDialog* d) { return logInWith(d, QStringLiteral("888")); });
        TfrmMain w;
        w.resize(1000, 700);
        w.show();
        DataGrid* grid = w.assetGrid();
        QTRY_COMPARE(grid->footerText(QStringLiteral("zcmc")), QStringLiteral("3"));
        // Three assets at 10000 units each come to 30000 units, shown as 3.00.
        QCOMPARE(grid->footerText(QStringLiteral("yz")), QStringLiteral("3.00"));
        // The hook points at a local counter, so it is removed before the function returns and the
        // counter goes out of scope.
        sqlite3_trace_v2(handle, 0, nullptr, nullptr);
        QCOMPARE(Password::verifications() - checksBefore, quint64(1));
        QCOMPARE(totalsRead, 1);
    }

    void firstShow() {
        TestDb t(false);
        ExitRecorder exits;
        // 2026-12-13 is a Sunday (the weekday rows start from it), so the status bar must show
        // 星期日.
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(8, 30)));
        Sql::exec(t.db(), QStringLiteral("UPDATE baseset SET gs_name='测试单位', left_width=240"));
        ModalRecorder modal([](QDialog* d) { return logInWith(d, QStringLiteral("888")); });
        TfrmMain w;
        QStringList steps;
        // The three loaders are replaced so their order can be recorded: tree, then list, then
        // layout.
        w.LoadNavTree = [&] { steps << QStringLiteral("tree"); };
        w.LoadAssetList = [&] { steps << QStringLiteral("list"); };
        w.LoadGridLayout = [&] { steps << QStringLiteral("layout"); };
        int alerts = 0;
        // The Timer3 handler is counted; it must fire exactly once after the first show.
        w.Timer3Timer = [&] { ++alerts; };
        w.resize(1000, 700);
        w.show();
        QTRY_COMPARE(steps,
                     (QStringList{QStringLiteral("tree"), QStringLiteral("list"), QStringLiteral("layout")}));
        QCOMPARE(modal.opened, QStringList{QStringLiteral("frmlogin")});
        QCOMPARE(w.windowTitle(), QStringLiteral("珂渝固定资产管理系统    [测试单位]"));
        QCOMPARE(w.statusPanel(0), QStringLiteral("当前操作员：系统管理员"));
        QCOMPARE(w.statusPanel(2), QStringLiteral("2026-12-13"));
        QCOMPARE(w.statusPanel(3), QStringLiteral("星期日"));
        QCOMPARE(w.statusPanel(5), QStringLiteral("珂渝固定资产管理系统"));
        // The left pane takes the left_width stored in baseset (240).
        QCOMPARE(w.findChild<QSplitter*>(QStringLiteral("Splitter1"))->sizes().first(), 240);
        // One log row exists: its id is the session's row, in_time comes from the fixed clock,
        // out_time stays empty while logged in, and bz holds the session's LoginKey.
        QSqlQuery q =
            Sql::exec(t.db(), QStringLiteral("SELECT id, login_name, in_time, out_time, bz FROM rizhi"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), Session().LoginRowId);
        QCOMPARE(q.value(1).toString(), QStringLiteral("系统管理员"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("2026-12-13 08:30:00"));
        QCOMPARE(q.value(3).toString(), QString());
        QCOMPARE(q.value(4).toString(), Session().LoginKey);
        QVERIFY(!q.next());
        // No wait cursor is left over once the start-up is finished.
        QVERIFY(!QApplication::overrideCursor());
        QTRY_COMPARE(alerts, 1);
        // Past midnight the clock runs on; date and weekday stay those of the log-in.
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(0, 0, 5)));
        QTRY_COMPARE(w.statusPanel(4), QStringLiteral("00:00:05"));
        QCOMPARE(w.statusPanel(2), QStringLiteral("2026-12-13"));
        QCOMPARE(w.statusPanel(3), QStringLiteral("星期日"));
        QCOMPARE(alerts, 1);
        // Coming back from the lock screen repeats nothing.
        Session().MainUnlocked = true;
        w.hide();
        w.show();
        QTest::qWait(50);
        QCOMPARE(modal.opened.size(), 1);
        QCOMPARE(exits.count, 0);
    }

    // The log row cannot be written: its message, then the program ends; no
    // register is left half set up behind it.
    void firstShowStopsWhenTheLogRowFails() {
        TestDb t(false);
        ExitRecorder exits;
        // The trigger aborts every insert into rizhi with the text 'disk full', so the log row of
        // the log-in cannot be written.
        Sql::exec(t.db(), QStringLiteral("CREATE TRIGGER stop BEFORE INSERT ON rizhi BEGIN "
                                         "SELECT RAISE(ABORT, 'disk full'); END"));
        ModalRecorder modal([](QDialog* d) { return logInWith(d, QStringLiteral("888")); });
        TfrmMain w;
        int hooks = 0;
        w.LoadNavTree = [&] { ++hooks; };
        w.LoadGridLayout = [&] { ++hooks; };
        // FormShow is called directly, so the start-up runs without the window being shown.
        w.FormShow();
        QVERIFY(t.messages().lastText().contains(QStringLiteral("disk full")));
        QCOMPARE(exits.count, 1);
        QVERIFY(!QApplication::overrideCursor());
        // Nothing after the failed insert may run: no loader, no unit name in the title, and
        // Timer3 never started.
        QCOMPARE(hooks, 0);
        QCOMPARE(w.windowTitle(), AppInfo::title());
        QVERIFY(!w.findChild<QTimer*>(QStringLiteral("Timer3"))->isActive());
    }

    void cancelledLogInEndsBeforeAnything() {
        TestDb t(false);
        ExitRecorder exits;
        ModalRecorder modal([](QDialog* d) {
            // BitBtn1 rejects the log-in; the window then asks to exit, runs no loader and writes
            // no log row.
            d->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
            return d->result();
        });
        TfrmMain w;
        int hooks = 0;
        w.LoadNavTree = [&] { ++hooks; };
        w.FormShow();
        QCOMPARE(exits.count, 1);
        QCOMPARE(hooks, 0);
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM rizhi")), 0);
    }

    void weekday_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        const QStringList names{"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
        // The names start on Sunday and 2026-12-13 is a Sunday, so adding i days gives the date
        // for names[i]; the weekday string also serves as the row name.
        for (int i = 0; i < 7; ++i)
            QTest::newRow(qPrintable(names[i])) << QDate(2026, 12, 13).addDays(i) << names[i];
    }
    void weekday() {
        QFETCH(QDate, date);
        QFETCH(QString, name);
        QCOMPARE(TfrmMain::weekdayName(date), name);
    }

    void clockRunsWhileADialogIsOpen() {
        TestDb t;
        TfrmMain w;
        // The clock is fixed only after the window is built, so the panel can show 23:59:58 only
        // if a clock tick ran inside the dialog's nested event loop.
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(23, 59, 58)));
        QString seen;
        QDialog d;
        // The 1300 ms delay leaves the clock timer time to fire before the dialog is accepted.
        QTimer::singleShot(1300, &d, [&] {
            seen = w.statusPanel(4);
            d.accept();
        });
        d.exec();
        QCOMPARE(seen, QStringLiteral("23:59:58"));
    }

    void lockScreenFromTheMenu() {
        TestDb t;
        ExitRecorder exits;
        TfrmMain w;
        showWithoutStartUp(w);
        bool hiddenWhileLocked = false;
        // Records whether the window was hidden while the lock screen was up, then unlocks with
        // the password.
        ModalRecorder modal([&](QDialog* d) {
            hiddenWhileLocked = !w.isVisible();
            return logInWith(d, QStringLiteral("888"));
        });
        w.entry(QStringLiteral("TBtn_LiKai"))->trigger();
        QCOMPARE(modal.opened, QStringList{QStringLiteral("frmlikai")});
        QVERIFY(hiddenWhileLocked);
        // After unlocking, the window is visible again, MainUnlocked is set, and the program does
        // not end.
        QVERIFY(w.isVisible());
        QVERIFY(Session().MainUnlocked);
        QCOMPARE(exits.count, 0);
    }

    void lockScreenCloseLeavesTheWindowHidden() {
        TestDb t;
        ExitRecorder exits;
        TfrmMain w;
        showWithoutStartUp(w);
        ModalRecorder modal([](QDialog* d) {
            // CloseBtn on the lock screen ends the program: one exit, the window stays hidden and
            // the log row gets its out_time.
            d->findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click();
            return d->result();
        });
        w.entry(QStringLiteral("Menu_system_likai"))->trigger();
        QCOMPARE(exits.count, 1);
        QVERIFY(!w.isVisible());
        QVERIFY(!outTime(Session().LoginRowId).isEmpty());
    }

    void changeOfOperatorUpdatesPanelNotCaption() {
        TestDb t;
        Operators::add(QStringLiteral("张三"), QStringLiteral("abc"));
        TfrmMain w;
        // A title set by the test must survive the change of operator; only the operator panel
        // changes.
        w.setWindowTitle(QStringLiteral("标题"));
        showWithoutStartUp(w);
        ModalRecorder modal(
            [](QDialog* d) { return logInWith(d, QStringLiteral("abc"), QStringLiteral("张三")); });
        w.entry(QStringLiteral("Menu_system_relogin"))->trigger();
        QCOMPARE(modal.opened, QStringList{QStringLiteral("frmrelogin")});
        QCOMPARE(w.statusPanel(0), QStringLiteral("当前操作员：张三"));
        QCOMPARE(w.windowTitle(), QStringLiteral("标题"));
    }

    // Each row gives the entry, the right column it needs and the form object name it opens; the
    // three depreciation entries share the right zcgl_zczj and one form.
    void adminFormsOpenAfterTheirRight_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("form");
        QTest::newRow("password") << "Menu_system_passedit"
                                  << "xtgl_modi_pass"
                                  << "frmsetquanxian_edit";
        QTest::newRow("operators") << "Menu_system_czy_add_edit"
                                   << "xtgl_add_edit_user"
                                   << "frmsetquanxian_add";
        QTest::newRow("rights") << "Menu_system_czy_quanxian"
                                << "xtgl_setquanxian"
                                << "frmsetquanxian";
        // The depreciation window opens with an empty register too.
        for (const char* e : {"Menu_zcgl_zczjgl", "TBtn_zcjtzj", "pop_Zc_ZheJiu"})
            QTest::newRow(e) << QString::fromLatin1(e) << "zcgl_zczj"
                             << "frmzcgl_zczjgl";
    }
    void adminFormsOpenAfterTheirRight() {
        QFETCH(QString, entry);
        QFETCH(QString, right);
        QFETCH(QString, form);
        TestDb t;
        TfrmMain w;
        QString editName;
        // Rejects every dialog so no form does any work; if the form has an EdtName field, its
        // text is kept for the password-change check.
        ModalRecorder modal([&](QDialog* d) {
            if (auto* e = d->findChild<QLineEdit*>(QStringLiteral("EdtName"))) editName = e->text();
            return int(QDialog::Rejected);
        });
        // The fixture's operator has this right, so the first trigger opens the form; the password
        // form is filled with the current operator's name.
        w.entry(entry)->trigger();
        QCOMPARE(modal.opened, QStringList{form});
        if (form == QLatin1String("frmsetquanxian_edit")) QCOMPARE(editName, QStringLiteral("系统管理员"));
        // Without the right, the second trigger opens nothing and adds exactly one refusal
        // message.
        setRight(right, false);
        w.entry(entry)->trigger();
        QCOMPARE(modal.opened.size(), 1);
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("对不起，您没有这个权限！")});
    }

    void helpShowsTheCompiledManual() {
        TestDb t;
        TfrmMain w;
        QString text;
        ModalRecorder modal([&](QDialog* d) {
            // The manual is read out of the dialog's HelpBrowser before the dialog is rejected.
            text = d->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"))->toPlainText();
            return int(QDialog::Rejected);
        });
        w.entry(QStringLiteral("TBtn_Help"))->trigger();
        QCOMPARE(modal.opened, QStringList{QStringLiteral("frmHelp")});
        QVERIFY(text.contains(QStringLiteral("数据存放位置")));
        QVERIFY(text.contains(QStringLiteral("kvgdzc.db")));
    }

    void exit_data() {
        // Each answer is queued for the next question in turn; back_hint decides whether the
        // backup question is asked at all.
        QTest::addColumn<QString>("answers"); // Y/N per question, in order
        QTest::addColumn<bool>("backHint");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<bool>("backup");
        QTest::newRow("stay") << "N" << true << 1 << false << false;
        // With back_hint off, the one exit question is all that is asked and no backup is made.
        QTest::newRow("no backup prompt") << "Y" << false << 1 << true << false;
        QTest::newRow("backup declined") << "YN" << true << 2 << true << false;
        QTest::newRow("backup") << "YY" << true << 2 << true << true;
    }
    void exit() {
        QFETCH(QString, answers);
        QFETCH(bool, backHint);
        QFETCH(int, questions);
        QFETCH(bool, ended);
        QFETCH(bool, backup);
        TestDb t;
        ExitRecorder exits;
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(17, 45)));
        Sql::exec(t.db(), QStringLiteral("UPDATE baseset SET back_hint=?"), {backHint ? 1 : 0});
        // The answers are queued before the window is built and consumed in order by the exit and
        // backup questions.
        for (QChar c : answers)
            c == QLatin1Char('Y') ? t.messages().answerYes() : t.messages().answerNo();
        TfrmMain w;
        showWithoutStartUp(w);
        w.entry(QStringLiteral("Menu_system_exit"))->trigger();
        QCOMPARE(t.messages().messages.size(), questions);
        QCOMPARE(t.messages().messages.first().text,
                 QStringLiteral("确定要退出珂渝固定资产管理系统 单机版吗？"));
        // The backup question names the folder in native separators and with a trailing separator.
        if (questions > 1)
            QCOMPARE(t.messages().messages[1].text,
                     QStringLiteral("您确实要备份数据吗？备份数据将存放\n\n在〖%1〗中！")
                         .arg(QDir::toNativeSeparators(t.dm().backupDir() + QLatin1Char('/'))));
        QCOMPARE(w.isVisible(), !ended);
        QCOMPARE(exits.count, ended ? 1 : 0);
        // out_time is stamped from the fixed clock only when the program ends.
        QCOMPARE(outTime(Session().LoginRowId), ended ? QStringLiteral("2026-12-13 17:45:00") : QString());
        // The backup file name is kvgdzc plus the fixed date as 20261213 plus .bak.
        QCOMPARE(QFile::exists(t.dm().backupDir() + QStringLiteral("/kvgdzc20261213.bak")), backup);
        // LastBackDate is written only when a backup is really made.
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT LastBackDate FROM baseset")).toString(),
                 backup ? QStringLiteral("2026-12-13 17:45:00") : QString());
        // The default stays the default: it follows the data folder.
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT backpath FROM baseset")).toString(),
                 QStringLiteral("***"));
    }

    void exitBackupKeepsTheChosenFolder() {
        TestDb t;
        ExitRecorder exits;
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(17, 45)));
        const QString chosen = t.dir() + QStringLiteral("/chosen/");
        QVERIFY(QDir().mkpath(chosen));
        Sql::exec(t.db(), QStringLiteral("UPDATE baseset SET back_hint=1, backpath=?"), {chosen});
        TfrmMain w;
        showWithoutStartUp(w);
        // close() runs the same shut-down as the exit entry; no answers are queued here, yet the
        // program ends with a backup.
        w.close();
        QCOMPARE(exits.count, 1);
        // The chosen folder already ends in '/', so the file is written straight into it and
        // backpath keeps the chosen value.
        QVERIFY(QFile::exists(chosen + QStringLiteral("kvgdzc20261213.bak")));
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT backpath FROM baseset")).toString(), chosen);
    }

    // The folder chosen for backups is missing at exit (an unplugged drive):
    // the backup is refused with the backup form's words, the folder is not
    // made, nothing is written and the time of the last backup stays.
    void exitBackupToAMissingFolderIsRefused() {
        TestDb t;
        ExitRecorder exits;
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(17, 45)));
        const QString chosen = t.dir() + QStringLiteral("/usb/backup/");
        Sql::exec(t.db(), QStringLiteral("UPDATE baseset SET back_hint=1, backpath=?, LastBackDate=?"),
                  {chosen, QStringLiteral("2026-12-01 08:00:00")});
        // Snapshot of the fixture folder, hidden entries included, to prove later that the missing
        // folder was not made.
        const QStringList before =
            QDir(t.dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        TfrmMain w;
        showWithoutStartUp(w);
        w.close();
        QCOMPARE(exits.count, 1);
        // The first message (the exit question) is skipped; the backup question names the chosen
        // folder, then the refusal follows.
        QCOMPARE(t.messages().texts().mid(1),
                 QStringList({QStringLiteral("您确实要备份数据吗？备份数据将存放\n\n在〖%1〗中！")
                                  .arg(QDir::toNativeSeparators(chosen)),
                              QStringLiteral("存放备份文件的目标文件夹不存在，请重新选择！")}));
        QCOMPARE(QDir(t.dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        // The default backup folder gets no file either, so nothing falls back to it.
        QCOMPARE(QDir(t.dm().backupDir()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT LastBackDate FROM baseset")).toString(),
                 QStringLiteral("2026-12-01 08:00:00"));
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT backpath FROM baseset")).toString(), chosen);
    }

    void twoExitsOneDayKeepTheLaterBackup() {
        TestDb t;
        ExitRecorder exits;
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        const QString file = t.dm().backupDir() + QStringLiteral("/kvgdzc20261213.bak");
        // Each pass adds one asset and then runs a full session that ends in a backup on the same
        // day.
        for (const char* code : {"A1", "A2"}) {
            Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo(zcbh) VALUES(?)"), {QLatin1String(code)});
            TfrmMain w;
            showWithoutStartUp(w);
            w.close();
        }
        QCOMPARE(exits.count, 2);
        // Both exits write the same dated name, so one file remains, that of the later session.
        QCOMPARE(QDir(t.dm().backupDir()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"kvgdzc20261213.bak"});
        QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
        copy.setDatabaseName(file);
        QVERIFY(copy.open());
        SqlExt::install(copy); // the check reads the pinyin indexes through their function
        QCOMPARE(Sql::scalar(copy, QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
        // Two rows prove that the copy holds the second session's data, taken after A2 was added.
        QCOMPARE(Sql::count(copy, QStringLiteral("SELECT count(*) FROM zcinfo")), 2);
        // The connection is closed and the local handle released before removeDatabase, which Qt
        // requires once no copy is in use.
        copy.close();
        copy = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("copy"));
    }

    void shutDownCompletesDespiteErrors() {
        TestDb t;
        ExitRecorder exits;
        // The backup folder cannot be made (a file stands in its way) and the
        // log row cannot be stamped.
        QFile blocker(t.dir() + QStringLiteral("/file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Sql::exec(t.db(), QStringLiteral("UPDATE baseset SET backpath=?"),
                  {t.dir() + QStringLiteral("/file/sub/")});
        TfrmMain w;
        showWithoutStartUp(w);
        // The trigger is created after the log row exists and aborts only updates, so it is the
        // out_time stamp at exit that fails.
        Sql::exec(t.db(), QStringLiteral("CREATE TRIGGER stop BEFORE UPDATE ON rizhi BEGIN "
                                         "SELECT RAISE(ABORT, 'disk full'); END"));
        w.close();
        // Four messages: the exit question, the backup question, the backup error (an Error icon)
        // and last the failed stamp with 'disk full'.
        QCOMPARE(t.messages().messages.size(), 4);
        QCOMPARE(t.messages().messages[2].icon, MsgIcon::Error);
        QVERIFY(t.messages().lastText().contains(QStringLiteral("disk full")));
        // Despite both errors the program still ends once, the window is hidden and no backup date
        // is stored.
        QCOMPARE(exits.count, 1);
        QVERIFY(!w.isVisible());
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT LastBackDate FROM baseset")).toString(),
                 QString());
    }
};

// QTEST_MAIN makes the application object and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMain)
#include "tst_main.moc"
