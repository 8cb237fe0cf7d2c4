// The asset browser: list with footer, search panel, navigation tree and the
// commands that act on the list.
#include "core/share.h"
#include "db/generator.h"
#include "db/money.h"
#include "db/sql.h"
#include "fixture.h"
#include "register/assetcommands.h"
#include "register/assetlist.h"
#include "register/navtree.h"
#include "register/searchpanel.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTreeWidget>

// Covers the asset list grid and its footer, the search panel signals, the navigation tree, and
// the delete and permission checks in AssetCommands.
class TestAssetBrowser : public QObject {
    Q_OBJECT

    static QString sumText(QSqlDatabase db, const char* column, const QString& where = QString()) {
        // Sums one zcinfo column in SQL and formats it with Money::toText, giving the exact text
        // the footer must show. `where` is pasted into the statement as given.
        return Money::fromDb(
                   Sql::scalar(
                       db, QStringLiteral("SELECT sum(%1) FROM zcinfo %2").arg(QLatin1String(column), where)))
            .toText();
    }
    // Generates the given number of assets, plus staff, departments and categories, into the
    // TestDb directory. A failing QVERIFY2 here returns only from this helper, not from the
    // calling slot.
    static void generate(TestDb& t, int assets) {
        Generator::Options o;
        o.assets = assets;
        o.staff = 30;
        o.departments = 10;
        o.categories = 15;
        QString error;
        QVERIFY2(Generator::fill(t.dir() + QStringLiteral("/data"), o, &error), qPrintable(error));
    }

  private slots:
    // Uses 300 generated assets so the sums are large and varied enough that rounding in the
    // footer would show.
    void footerShowsCountAndExactSums() {
        TestDb t;
        generate(t, 300);
        DataGrid grid;
        AssetList::setup(&grid);
        QVERIFY(AssetList::showAll(&grid));
        // Shown and painted, as on screen (the footer follows the columns).
        grid.resize(1000, 500);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // The footer is computed while the grid is painted, so the grid must be exposed and
        // repainted before it is read.
        grid.repaint();
        // The code column's footer carries the label and the name column's footer carries the row
        // count.
        QCOMPARE(grid.footerText(QStringLiteral("zcbh")), QStringLiteral("数据记录："));
        QCOMPARE(grid.footerText(QStringLiteral("zcmc")), QStringLiteral("300"));
        // Each amount column is compared with an exact SQL sum in the same format, so a sum built
        // from rounded display values would differ.
        for (const char* f : {"yz", "ljzj", "jz"})
            QCOMPARE(grid.footerText(QLatin1String(f)), sumText(t.db(), f));
        QCOMPARE(grid.footerText(QStringLiteral("zcsl")),
                 Sql::scalar(t.db(), QStringLiteral("SELECT sum(zcsl) FROM zcinfo")).toString());

        // A search through the panel: the footer shows the filtered totals.
        TAssetSearchPanel panel;
        // The panel only emits a condition; this connection is what makes a panel search filter
        // the grid.
        connect(&panel, &TAssetSearchPanel::searchRequested, &grid,
                [&grid](const AssetCondition& c) { AssetList::apply(&grid, c); });
        findWidget<QComboBox>(&panel, QStringLiteral("Cmbfield"))->setCurrentText(QStringLiteral("资产原值"));
        findWidget<QComboBox>(&panel, QStringLiteral("Cmbtj"))->setCurrentText(QStringLiteral("<="));
        findWidget<QLineEdit>(&panel, QStringLiteral("Edttj_value"))->setText(QStringLiteral("20000"));
        panel.BtnSearchClick();
        // Money::fromInt(20000).units() is how 20000 is stored, so SQL compares like with like.
        const qint64 n = Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM zcinfo WHERE yz<=?"),
                                    {Money::fromInt(20000).units()});
        // The generated data must fall on both sides of the bound, or the filtered footer would
        // prove nothing.
        QVERIFY(n > 0 && n < 300);
        QCOMPARE(grid.footerText(QStringLiteral("zcmc")), QString::number(n));
        QCOMPARE(grid.footerText(QStringLiteral("yz")),
                 sumText(t.db(), "yz", QStringLiteral("WHERE yz<=%1").arg(Money::fromInt(20000).units())));
    }

    // Counts searchRequested emissions to show that neither refused click starts a search.
    void searchPanelRefusals() {
        TestDb t;
        TAssetSearchPanel panel;
        int searches = 0;
        connect(&panel, &TAssetSearchPanel::searchRequested, &panel, [&searches] { ++searches; });
        panel.BtnSearchClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("请选择搜索字段！"));
        findWidget<QComboBox>(&panel, QStringLiteral("Cmbfield"))->setCurrentText(QStringLiteral("资产单价"));
        // A value with a quote in a money field is refused without any search, so `searches` is
        // still 0 after both clicks.
        findWidget<QLineEdit>(&panel, QStringLiteral("Edttj_value"))->setText(QStringLiteral("1'; drop"));
        panel.BtnSearchClick();
        QCOMPARE(searches, 0);
        // A date field presets the last 30 days.
        findWidget<QComboBox>(&panel, QStringLiteral("Cmbfield"))->setCurrentText(QStringLiteral("购置日期"));
        QVERIFY(findWidget<QWidget>(&panel, QStringLiteral("Pel_Date"))->isVisibleTo(&panel));
        QVERIFY(!findWidget<QWidget>(&panel, QStringLiteral("Pel_Edt"))->isVisibleTo(&panel));
        // Show all resets the panel.
        int all = 0;
        connect(&panel, &TAssetSearchPanel::showAllRequested, &panel, [&all] { ++all; });
        // pop_RefreshClick emits showAllRequested once, resets the field combo to its first entry
        // and brings back the plain edit box.
        panel.pop_RefreshClick();
        QCOMPARE(all, 1);
        QCOMPARE(findWidget<QComboBox>(&panel, QStringLiteral("Cmbfield"))->currentIndex(), 0);
        QVERIFY(findWidget<QWidget>(&panel, QStringLiteral("Pel_Edt"))->isVisibleTo(&panel));
    }

    // The number value is read as its exit check reads it when the search
    // runs by Enter, without leaving the box: "1,5" is no 15 and
    // "15.00001" no 15.00; the refusal names the field, nothing is searched.
    void searchPanelNumbers_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("message");
        const QString notAmount = QStringLiteral("资产原值栏里输入的不是货币型数据！请检查。");
        // A's yz of 150000 matches 15, so one unit of money is stored as 10000. B holds 150
        // (1500000) and must not match.
        QTest::newRow("15 finds 15.00") << "15" << QStringList{"A"} << QString();
        // Surrounding spaces are trimmed before the value is read.
        QTest::newRow("15.00") << " 15.00 " << QStringList{"A"} << QString();
        QTest::newRow("comma") << "1,5" << QStringList() << notAmount;
        QTest::newRow("five decimals") << "15.00001" << QStringList() << notAmount;
        QTest::newRow("letters") << "abc" << QStringList() << notAmount;
        QTest::newRow("sign") << "-15" << QStringList()
                              << QStringLiteral("资产原值栏里输入的金额不能为负数！请检查。");
    }
    void searchPanelNumbers() {
        QFETCH(QString, value);
        QFETCH(QStringList, found);
        QFETCH(QString, message);
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo (zcbh, zcmc, yz) VALUES ('A', '甲', 150000), "
                                         "('B', '乙', 1500000)"));
        TAssetSearchPanel panel;
        QStringList searched;
        // Runs the emitted condition with its bound parameters and collects the codes found, in
        // code order.
        connect(&panel, &TAssetSearchPanel::searchRequested, &panel, [&](const AssetCondition& c) {
            QSqlQuery q = Sql::exec(t.db(), c.sql() + QStringLiteral(" ORDER BY zcbh"), c.params);
            while (q.next())
                searched << q.value(QStringLiteral("zcbh")).toString();
        });
        panel.show();
        // The panel must be the active window for focus tracking and the Enter key to reach the
        // edit box.
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        findWidget<QComboBox>(&panel, QStringLiteral("Cmbfield"))->setCurrentText(QStringLiteral("资产原值"));
        auto* edit = findWidget<QLineEdit>(&panel, QStringLiteral("Edttj_value"));
        // Choosing the field moves focus to the value box, which may happen after an event round,
        // hence QTRY.
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        edit->setText(value);
        // Enter goes to the focused box, so the search runs without the box losing focus first.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // A refusal gives exactly one message and a good value gives none.
        QCOMPARE(t.messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(searched, found);
        // Focus stays in the value box whether the search ran or was refused.
        QCOMPARE(QApplication::focusWidget(), edit);
    }

    void navigationTree() {
        TestDb t;
        QSqlDatabase db = t.db();
        // Category 3 points to parent 99, which no row has.
        Sql::exec(
            db,
            QStringLiteral(
                "INSERT INTO zcfl(id, lb_name, pid) VALUES(1,'电子设备',0),(2,'计算机',1),(3,'孤儿',99)"));
        Sql::exec(db,
                  QStringLiteral("INSERT INTO bmfl(id, bm_name, pid) VALUES(1,'财务部',0),(2,'会计组',1)"));
        Sql::exec(db, QStringLiteral("INSERT INTO syqk_set(syqk) VALUES('在用')"));
        QTreeWidget tree;
        QVERIFY(NavTree::LoadNavTree(&tree));
        QTreeWidgetItem* root = tree.topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("所有资产"));
        QStringList headings;
        for (int i = 0; i < root->childCount(); ++i)
            headings << root->child(i)->text(0);
        // The seven headings come in this fixed order regardless of which tables hold rows.
        QCOMPARE(headings, (QStringList{"资产分类", "折旧方法", "增加方式", "使用情况", "存放地点",
                                        "使用部门", "保管人员"}));
        QTreeWidgetItem* cats = root->child(0);
        // The orphan is still shown, under the category root.
        QStringList top;
        for (int i = 0; i < cats->childCount(); ++i)
            top << cats->child(i)->text(0);
        // 计算机 sits below 电子设备, and the orphan is attached directly under the category heading
        // instead of being dropped.
        QCOMPARE(top, (QStringList{"电子设备", "孤儿"}));
        QTreeWidgetItem* computers = cats->child(0)->child(0);
        // Depth is counted from the root as 0: heading 1, 电子设备 2, 计算机 3.
        QCOMPARE(NavTree::levelOf(computers), 3);
        AssetCondition c;
        // The node's text becomes a bound parameter, not part of the SQL.
        QVERIFY(NavTree::conditionFor(computers, &c));
        QCOMPARE(c.params, QVariantList{QStringLiteral("计算机")});
        // A heading by itself yields no condition.
        QVERIFY(!NavTree::conditionFor(cats, &c));
        QCOMPARE(root->child(1)->childCount(), 4);
        // Departments are listed flat, without the root.
        QCOMPARE(root->child(5)->childCount(), 2);
        QCOMPARE(tree.currentItem(), root);
        // Writes the width to baseset.left_width and reports success in a message.
        NavTree::saveLeftWidth(240);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT left_width FROM baseset")).toInt(), 240);
        QCOMPARE(t.messages().lastText(), QStringLiteral("左侧导航树宽度保存成功！"));
    }

    void deleteLeavesNothingBehind() {
        TestDb t;
        QSqlDatabase db = t.db();
        for (const char* code : {"A", "B", "C"})
            Sql::exec(db, QStringLiteral("INSERT INTO zcinfo(zcbh, zcmc, zcsl) VALUES(?, '台', 1)"),
                      {QLatin1String(code)});
        // Gives A a row in each table tied to an asset: zc_fssb by fzcbh, the others by zcbh.
        Sql::exec(db, QStringLiteral("INSERT INTO zc_fssb(fzcbh) VALUES('A')"));
        for (const char* table : {"zctp", "zc_jc", "zc_db", "zc_zj"})
            Sql::exec(db, QStringLiteral("INSERT INTO %1(zcbh) VALUES('A')").arg(QLatin1String(table)));
        DataGrid grid;
        AssetList::setup(&grid);
        AssetList::showAll(&grid);
        grid.setCurrentRow(0);
        // Queues a Yes for the confirmation box that deleteAssets asks.
        t.messages().answerYes();
        AssetCommands::deleteAssets(&grid);
        // The first message is the confirmation, naming the current row's code and name.
        QVERIFY(t.messages().messages.first().text.startsWith(
            QStringLiteral("确实要删除该资产资料(编号：A，名称：台)吗？")));
        // Deleting A also empties zctp, zc_jc, zc_db and zc_fssb, while zc_zj keeps its row.
        for (const char* table : {"zctp", "zc_jc", "zc_db"})
            QCOMPARE(Sql::count(db, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), 0);
        QCOMPARE(Sql::count(db, QStringLiteral("SELECT count(*) FROM zc_fssb")), 0);
        QCOMPARE(Sql::count(db, QStringLiteral("SELECT count(*) FROM zc_zj")), 1);
        // The grid is refreshed after the delete, so its count drops to 2.
        QCOMPARE(grid.footerText(QStringLiteral("zcmc")), QStringLiteral("2"));

        // Several rows, one deleted meanwhile: nothing is deleted.
        t.messages().clear();
        grid.view()->selectAll();
        QCOMPARE(AssetList::GetSelectedZc(&grid), (QStringList{"B", "C"})); // rows as the grid shows them
        // C disappears behind the grid's back. Every selected code is checked before deleting, so
        // the batch is refused with C named and B kept, which leaves one asset.
        Sql::exec(db, QStringLiteral("DELETE FROM zcinfo WHERE zcbh='C'"));
        AssetCommands::deleteAssets(&grid);
        QCOMPARE(t.messages().lastText(),
                 QStringLiteral("所选择资产编号为：C 的资产不存在，可能已被其它客户端删除！"));
        QCOMPARE(t.messages().last().caption, QStringLiteral("批量删除错误"));
        QCOMPARE(Sql::count(db, QStringLiteral("SELECT count(*) FROM zcinfo")), 1);
    }

    void commandChecksComeInOrder() {
        TestDb t;
        DataGrid grid;
        AssetList::setup(&grid);
        AssetList::showAll(&grid);
        // On an empty grid each command refuses with its own message before any other check.
        QVERIFY(!AssetCommands::canModify(&grid));
        QCOMPARE(t.messages().lastText(), QStringLiteral("表格内没有要修改的资产数据！"));
        QVERIFY(!AssetCommands::canCopyAdd(&grid));
        QCOMPARE(t.messages().lastText(), QStringLiteral("表格内没有要复制的资产数据！"));
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo(zcbh, zcsl) VALUES('A', 1)"));
        // Reloads the grid so it sees A, then makes A the current row.
        grid.refresh();
        grid.setCurrentRow(0);
        // Quantity before the right: an operator without the split right
        // still hears about the quantity.
        Sql::exec(t.db(), QStringLiteral("UPDATE operator SET zcgl_zccf=0, zcgl_zctp=0"));
        QVERIFY(!AssetCommands::canSplit(&grid));
        QCOMPARE(t.messages().lastText(), QStringLiteral("资产数量不足，不能拆分！资产数量必须要大于1"));
        // A has no picture row, and the picture message wins over the missing zcgl_zctp right, so
        // the picture check comes first.
        QVERIFY(!AssetCommands::canViewPictures(&grid));
        QCOMPARE(t.messages().lastText(), QStringLiteral("没有该资产的图片信息！"));
        Sql::exec(t.db(), QStringLiteral("UPDATE operator SET zcgl_addzc=0"));
        // canAdd needs no grid and looks only at the operator's zcgl_addzc right.
        QVERIFY(!AssetCommands::canAdd());
        QCOMPARE(t.messages().lastText(), QStringLiteral("对不起，您没有这个权限！"));
    }
};

// QTEST_MAIN supplies main, and the .moc include is needed because the Q_OBJECT class is declared
// in this .cpp.
QTEST_MAIN(TestAssetBrowser)
#include "tst_assetbrowser.moc"
