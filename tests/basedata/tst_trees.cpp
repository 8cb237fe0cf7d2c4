// The department and category trees, their search box and the two pickers.
#include "basedata/choicedept.h"
#include "basedata/choicezcfl.h"
#include "basedata/trees.h"
#include "db/sql.h"
#include "fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>

namespace {
// Rows "id:name:pid" of bmfl (or zcfl), beside the seeded root.
void addRows(const TestDb& t, const QString& table, const QStringList& rows) {
    // bmfl rows take their name in bm_name and any other table's rows in lb_name; only bmfl and
    // zcfl are passed in these tests.
    const QString name =
        table == QLatin1String("bmfl") ? QStringLiteral("bm_name") : QStringLiteral("lb_name");
    for (const QString& r : rows) {
        // Each row must hold three ':'-separated fields, id, name and pid; "4:出纳组:3" inserts id 4,
        // name 出纳组, pid 3.
        const QStringList f = r.split(QLatin1Char(':'));
        // The pyjm column gets GetPyjm of the name, upper-cased; the initials searches in locate,
        // such as "cnz", run against the values filled in here.
        Sql::exec(t.db(), QStringLiteral("INSERT INTO %1(id,%2,pyjm,pid) VALUES(?,?,?,?)").arg(table, name),
                  {f[0].toInt(), f[1], GetPyjm(f[1]).toUpper(), f[2].toInt()});
    }
}
// Under the seeded root: 财务部 and 技术部 at the top, 会计科 under 财务部 and 出纳组 under 会计科, so three levels
// stand below the root.
const QStringList deptRows{QStringLiteral("1:财务部:0"), QStringLiteral("2:技术部:0"),
                           QStringLiteral("3:会计科:1"), QStringLiteral("4:出纳组:3")};
const QStringList catRows{QStringLiteral("1:办公设备:0"), QStringLiteral("2:电子设备:0"),
                          QStringLiteral("3:计算机:2")};

// "name(child,child(...))" for the whole tree.
QString dump(const QTreeWidgetItem* item) {
    // A node prints its first-column text, then its children's dumps in child order inside
    // parentheses; a leaf prints as its bare text, so "a(b,c(d))" shows nesting and sibling order
    // at once.
    QString s = item->text(0);
    QStringList children;
    for (int i = 0; i < item->childCount(); ++i)
        children << dump(item->child(i));
    return children.isEmpty() ? s : s + QLatin1Char('(') + children.join(QLatin1Char(',')) + QLatin1Char(')');
}
// Top-level items are joined with ';', which keeps several roots apart from siblings, which are
// joined with ','.
QString dump(const QTreeWidget& tree) {
    QStringList top;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        top << dump(tree.topLevelItem(i));
    return top.join(QLatin1Char(';'));
}
// No current item gives an empty string, so a test can compare the selection by text without a
// null check.
QString current(const QTreeWidget* tree) {
    return tree->currentItem() ? tree->currentItem()->text(0) : QString();
}

// Both pickers are used through TTreePicker, so one data-driven test body serves the department
// tree (true) and the category tree (false).
std::unique_ptr<TTreePicker> makePicker(bool departments) {
    if (departments) return std::make_unique<Tfrmchoicedept>();
    return std::make_unique<Tfrmchoicezcfl>();
}
} // namespace

class TestTrees : public QObject {
    Q_OBJECT
  private slots:
    // The expected dumps start at the seeded root 部门列表, which each of these loads shows even with
    // no rows added.
    void loadTree_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("tree");
        QTest::newRow("seed root only") << QStringList() << QStringLiteral("部门列表");
        QTest::newRow("levels and order")
            << deptRows << QStringLiteral("部门列表(财务部(会计科(出纳组)),技术部)");
        // Ids 10 and 100 share leading digits: 丙 (pid 10) goes under 乙, and 丁 (pid 9) under 甲,
        // after 乙 because its id 91 is larger than 10.
        QTest::newRow("ids of different lengths")
            << QStringList{QStringLiteral("9:甲:0"), QStringLiteral("10:乙:9"), QStringLiteral("100:丙:10"),
                           QStringLiteral("91:丁:9")}
            << QStringLiteral("部门列表(甲(乙(丙),丁))");
        // No row has id 77, so 乙 stands directly under the root, and 丙 still follows 乙 there.
        QTest::newRow("missing parent goes under the root")
            << QStringList{QStringLiteral("1:甲:0"), QStringLiteral("2:乙:77"), QStringLiteral("3:丙:2")}
            << QStringLiteral("部门列表(甲,乙(丙))");
        // A rearranged tree saved elsewhere may give a parent a larger id
        // than its child: the child still stands under it, in id order.
        QTest::newRow("parent with a larger id holds its child")
            << QStringList{QStringLiteral("1:甲:2"), QStringLiteral("2:乙:0"), QStringLiteral("3:丙:2"),
                           QStringLiteral("4:丁:5"), QStringLiteral("5:戊:1")}
            << QStringLiteral("部门列表(乙(甲(戊(丁)),丙))");
        // Rows that would stand among their own descendants go under the root.
        QTest::newRow("parent cycle goes under the root")
            << QStringList{QStringLiteral("1:甲:2"), QStringLiteral("2:乙:1"), QStringLiteral("3:丙:3"),
                           QStringLiteral("4:丁:2")}
            << QStringLiteral("部门列表(甲,乙(丁),丙)");
    }
    void loadTree() {
        QFETCH(QStringList, rows);
        QFETCH(QString, tree);
        TestDb t;
        addRows(t, QStringLiteral("bmfl"), rows);
        QTreeWidget w;
        // For BaseTable::Departments the rows come from bmfl; comparing one dump string checks
        // structure and sibling order together.
        LoadTree(&w, BaseTable::Departments);
        QCOMPARE(dump(w), tree);
        // The root is selected and expanded, its first child expanded too.
        QTreeWidgetItem* root = w.topLevelItem(0);
        QCOMPARE(w.currentItem(), root);
        QVERIFY(root->isExpanded());
        // Guarded because the root-only data row leaves the root without a child.
        if (root->childCount()) QVERIFY(root->child(0)->isExpanded());
        // A second load rebuilds rather than appends.
        LoadTree(&w, BaseTable::Departments);
        QCOMPARE(dump(w), tree);
    }

    // Deleting every zcfl row, seeded root included, leaves neither a top-level item nor a current
    // item, so LoadTree must cope with an empty table.
    void emptyTableGivesEmptyTree() {
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("DELETE FROM zcfl"));
        QTreeWidget w;
        LoadTree(&w, BaseTable::Categories);
        QCOMPARE(w.topLevelItemCount(), 0);
        QVERIFY(!w.currentItem());
    }

    // selected is the text of the node expected to be current after typing; message is the
    // expected last message text, empty when none is expected.
    void locate_data() {
        QTest::addColumn<bool>("departments");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("message");
        QTest::newRow("part of a department name")
            << true << QStringLiteral("财务") << QStringLiteral("财务部") << QString();
        QTest::newRow("department initials")
            << true << QStringLiteral("cnz") << QStringLiteral("出纳组") << QString();
        QTest::newRow("only the root matches")
            << true << QStringLiteral("列表") << QStringLiteral("部门列表") << QString();
        // A text of one space behaves as empty and selects the first row, which is the root.
        QTest::newRow("empty selects the first row")
            << true << QStringLiteral(" ") << QStringLiteral("部门列表") << QString();
        // No match leaves the preselected 技术部 current and raises no message.
        QTest::newRow("no match keeps the selection")
            << true << QStringLiteral("xyz") << QStringLiteral("技术部") << QString();
        // A quote is refused before any search: the selection stays on 技术部 and the message is
        // shown with the caption 失败.
        QTest::newRow("quote refused")
            << true << QStringLiteral("财'") << QStringLiteral("技术部")
            << QStringLiteral("部门查找栏内数值里不能出现引号，否则无法快速定位！");
        QTest::newRow("whole category name")
            << false << QStringLiteral("计算机") << QStringLiteral("计算机") << QString();
        QTest::newRow("category initials")
            << false << QStringLiteral("jsj") << QStringLiteral("计算机") << QString();
        // Category search differs from department search here: the partial text 计算 does not select
        // 计算机, so the preselected node stays.
        QTest::newRow("part of a category name")
            << false << QStringLiteral("计算") << QStringLiteral("技术部") << QString();
    }
    // The search box of the pickers selects a node; "技术部" (or the
    // category tree's node of the same text) is selected beforehand.
    void locate() {
        QFETCH(bool, departments);
        QFETCH(QString, text);
        QFETCH(QString, selected);
        QFETCH(QString, message);
        TestDb t;
        addRows(t, QStringLiteral("bmfl"), deptRows);
        // zcfl gets a top-level 技术部 (id 4) so that the same preselection by text works in both
        // trees.
        addRows(t, QStringLiteral("zcfl"), catRows + QStringList{QStringLiteral("4:技术部:0")});
        auto picker = makePicker(departments);
        QTreeWidget* tree = picker->tree();
        // FindTreeNode finds the node by its text; the expected values for "no match" and "quote
        // refused" rely on this preselection.
        tree->setCurrentItem(FindTreeNode(tree, QStringLiteral("技术部")));
        // Only the text is set, with no key press, so the search must run as the text changes.
        findWidget<QLineEdit>(picker.get(), QStringLiteral("Edtsearch"))->setText(text);
        QCOMPARE(current(tree), selected);
        QCOMPARE(t.messages().lastText(), message);
        // The caption is checked only for refusals; an expected empty message is checked through
        // lastText alone.
        if (!message.isEmpty()) QCOMPARE(t.messages().last().caption, QStringLiteral("失败"));
    }

    // emptyTable deletes the picker's whole table after the rows are added, seeded root included;
    // an empty node leaves the picker's own selection untouched.
    void choose_data() {
        QTest::addColumn<bool>("departments");
        QTest::addColumn<bool>("emptyTable");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("message");
        QTest::newRow("deep department, own name")
            << true << false << QStringLiteral("出纳组") << QStringLiteral("出纳组") << QString();
        // Choosing a root is refused with a message naming it; chosen stays empty and result stays
        // Rejected.
        QTest::newRow("department root") << true << false << QStringLiteral("部门列表") << QString()
                                         << QStringLiteral("“部门列表”不能选择！");
        QTest::newRow("no departments")
            << true << true << QString() << QString() << QStringLiteral("没有可以选择的部门！");
        QTest::newRow("sub-category, own name")
            << false << false << QStringLiteral("计算机") << QStringLiteral("计算机") << QString();
        QTest::newRow("category root") << false << false << QStringLiteral("资产分类") << QString()
                                       << QStringLiteral("“资产分类”不能选择！");
        QTest::newRow("no categories")
            << false << true << QString() << QString() << QStringLiteral("没有可以选择的资产分类！");
    }
    void choose() {
        QFETCH(bool, departments);
        QFETCH(bool, emptyTable);
        QFETCH(QString, node);
        QFETCH(QString, chosen);
        QFETCH(QString, message);
        TestDb t;
        addRows(t, QStringLiteral("bmfl"), deptRows);
        addRows(t, QStringLiteral("zcfl"), catRows);
        if (emptyTable) Sql::exec(t.db(), departments ? "DELETE FROM bmfl" : "DELETE FROM zcfl");
        auto picker = makePicker(departments);
        if (!node.isEmpty()) picker->tree()->setCurrentItem(FindTreeNode(picker->tree(), node));
        findWidget<QPushButton>(picker.get(), QStringLiteral("BtnSelect"))->click();
        QCOMPARE(picker->chosen(), chosen);
        // The result is Accepted exactly when a name was chosen, so every refusal leaves the
        // dialog unaccepted.
        QCOMPARE(picker->result(), int(chosen.isEmpty() ? QDialog::Rejected : QDialog::Accepted));
        QCOMPARE(t.messages().lastText(), message);
        // Refusals here carry the information icon, whereas locate checks its quote refusal by
        // caption.
        if (!message.isEmpty()) QCOMPARE(t.messages().last().icon, MsgIcon::Information);
    }

    // The opener gets the choice back; refusing the root keeps the picker
    // open for another choice; 退出 returns nothing.
    void openerGetsTheChoice() {
        TestDb t;
        addRows(t, QStringLiteral("bmfl"), deptRows);
        // The recorder's callback drives the dialog the opener shows and returns its result;
        // opened records one entry per dialog shown.
        ModalRecorder modal([](QDialog* d) {
            auto* p = static_cast<TTreePicker*>(d);
            p->tree()->setCurrentItem(p->tree()->topLevelItem(0)); // the root
            // This click on the root is refused with a message and must leave the dialog open for
            // the steps after it.
            findWidget<QPushButton>(d, QStringLiteral("BtnSelect"))->click();
            p->tree()->setCurrentItem(FindTreeNode(p->tree(), QStringLiteral("会计科")));
            // A double click anywhere chooses the selected node.
            QTest::mouseDClick(p->tree()->viewport(), Qt::LeftButton, {}, QPoint(5, 300));
            return d->result();
        });
        // choose<Tfrmchoicedept>() hands back the text of the node chosen by the double click.
        QCOMPARE(TTreePicker::choose<Tfrmchoicedept>(), QStringLiteral("会计科"));
        QCOMPARE(modal.opened, QStringList{QStringLiteral("frmchoicedept")});
        // Exactly one message, the root refusal; the accepted choice raises none.
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("“部门列表”不能选择！")});
    }

    void exitChoosesNothing() {
        TestDb t;
        addRows(t, QStringLiteral("zcfl"), catRows);
        ModalRecorder modal([](QDialog* d) {
            // BtnExit is clicked without the test selecting anything, and the opener must get an
            // empty string.
            findWidget<QPushButton>(d, QStringLiteral("BtnExit"))->click();
            return d->result();
        });
        QCOMPARE(TTreePicker::choose<Tfrmchoicezcfl>(), QString());
        QCOMPARE(modal.opened, QStringList{QStringLiteral("frmchoicezcfl")});
    }
};

QTEST_MAIN(TestTrees)
#include "tst_trees.moc"
