// The items list: the tree beside the list, delete, refresh, the category
// editor from the tree's popup, the item search and the stored layout.
#include "basedata/pyjm.h"
#include "basedata/trees.h"
#include "consumables/dzyhpfl.h"
#include "consumables/dzyhpgl.h"
#include "consumables/dzyhpgl_add.h"
#include "consumables/dzyhpgl_search.h"
#include "db/sql.h"
#include "fixture.h"
#include "items.h"
#include "widgets/datagrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// 所有分类(办公用品(文具,办公文具)); items in 文具, 办公文具, 办公用品 and a
// deleted category.
void seed() {
    // Drives the Tfrmdzyhpgl list window, a category tree beside a DataGrid of items, by pressing
    // its toolbar buttons through click and moving the tree's current node through select. select
    // finds the node by name with FindTreeNode, and the node change is what refills the grid. The
    // dialogs the window opens are caught by ModalRecorder, whose callback plays the user and
    // whose opened list records their object names. The Tfrmdzyhpgl_search dialog is also tested
    // on its own. seed builds 办公用品 with two children under the root and four items, one in a
    // category absent from the tree, so an exact-category list can be told from the full list.
    insertCategory(1, QStringLiteral("办公用品"), QStringLiteral("BGYP"), 0);
    // Parent 1 puts 文具 and 办公文具 under 办公用品; their initials WJ and BGWJ are what the category
    // searches type.
    insertCategory(2, QStringLiteral("文具"), QStringLiteral("WJ"), 1);
    insertCategory(3, QStringLiteral("办公文具"), QStringLiteral("BGWJ"), 1);
    // The three numbers land as kcsl, kcsx and kcxx: stock 5, upper 10, lower 2. The four stocks
    // sum to 5 + 20 + 0 + 1 = 26.
    insertItem({QStringLiteral("0001"), QStringLiteral("订书机"), QStringLiteral("文具"), 5, 10, 2});
    insertItem({QStringLiteral("0002"), QStringLiteral("签字笔"), QStringLiteral("办公文具"), 20, 100, 10});
    insertItem({QStringLiteral("0003"), QStringLiteral("打印纸"), QStringLiteral("办公用品"), 0, 50, 5});
    // 已删分类 has no node in the tree, so only the root lists 0004.
    insertItem({QStringLiteral("0004"), QStringLiteral("旧笔"), QStringLiteral("已删分类"), 1, 1, 1});
}

// Reads the codes in the grid's row order, so any filtering or ordering the grid applies shows in
// the result.
QStringList listedCodes(const DataGrid* grid) {
    QStringList codes;
    for (int r = 0; r < grid->rowCount(); ++r)
        codes << grid->value(r, QStringLiteral("wpbh")).toString();
    return codes;
}

// Setting the current item is what changes the listed rows.
void select(Tfrmdzyhpgl& f, const QString& node) {
    f.tree()->setCurrentItem(FindTreeNode(f.tree(), node));
}
// Tool buttons, as the list's toolbar buttons are; push buttons inside dialogs are found directly.
void click(QWidget* w, const char* name) {
    findWidget<QToolButton>(w, QLatin1String(name))->click();
}
// All four seeded codes in id order, the full list.
const QStringList All{QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003"),
                      QStringLiteral("0004")};
} // namespace

class TestItemsList : public QObject {
    Q_OBJECT
  private slots:
    // A node lists the items of exactly its category; the root all, also
    // those of a deleted category; 刷新 lists all and keeps the node.
    void treeSelectsTheList_data() {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QStringList>("codes");
        // The root lists every item, 0004 of the deleted category included.
        QTest::newRow("root") << QStringLiteral("所有分类") << All;
        // 办公用品 lists only its own item 0003, not those of its sub-categories.
        QTest::newRow("with sub-categories")
            << QStringLiteral("办公用品") << QStringList{QStringLiteral("0003")};
        // 文具 does not bring 办公文具's item, though that name contains 文具.
        QTest::newRow("文具, not 办公文具") << QStringLiteral("文具") << QStringList{QStringLiteral("0001")};
    }
    void treeSelectsTheList() {
        QFETCH(QString, node);
        QFETCH(QStringList, codes);
        TestDb t;
        seed();
        Tfrmdzyhpgl f;
        QCOMPARE(f.windowTitle(), QStringLiteral("物品资料管理"));
        QCOMPARE(listedCodes(f.grid()), All);
        // 文具 is selected first, so that selecting node is always a change of node, the root case
        // included.
        select(f, QStringLiteral("文具"));
        select(f, node);
        QCOMPARE(listedCodes(f.grid()), codes);
        // The wpmc footer holds the number of listed rows.
        QCOMPARE(f.grid()->footerText(QStringLiteral("wpmc")), QString::number(codes.size()));
        // Refresh lists every item but keeps the node selected in the tree.
        click(&f, "TBtnRefresh");
        QCOMPARE(listedCodes(f.grid()), All);
        QCOMPARE(f.selectedName(), node);
        QCOMPARE(f.grid()->footerText(QStringLiteral("wpbh")), QStringLiteral("合计："));
        // The kcsl footer sums the stocks: 5 + 20 + 0 + 1 = 26.
        QCOMPARE(f.grid()->footerText(QStringLiteral("kcsl")), QStringLiteral("26"));
    }

    // The layout of key dzyhpgl: the stored captions and positions, the
    // price as an amount.
    void storedLayout() {
        TestDb t;
        // Hiding txm in fieldshow for table dzyhpgl drops 条形码 from the shown columns.
        Sql::exec(
            t.db(),
            QStringLiteral("update fieldshow set is_show=0 where table_name='dzyhpgl' and field_name='txm'"));
        insertItem({QStringLiteral("0001"), QStringLiteral("订书机")});
        // 155000 is 15.5 times 10000; the grid shows it with two decimals, as 15.50.
        Sql::exec(t.db(), QStringLiteral("update dzyhp set ysdj=155000"));
        Tfrmdzyhpgl f;
        QStringList shown;
        for (const GridColumn& c : f.grid()->visibleColumns())
            shown << c.caption;
        QCOMPARE(shown, (QStringList{
                            QStringLiteral("物品编号"), QStringLiteral("物品名称"),
                            QStringLiteral("物品分类"), QStringLiteral("规格型号"), QStringLiteral("单位"),
                            QStringLiteral("库存数量"), QStringLiteral("预设单价"), QStringLiteral("产地"),
                            QStringLiteral("库存上限"), QStringLiteral("库存下限"), QStringLiteral("备注")}));
        const QModelIndex price =
            f.grid()->model()->index(0, f.grid()->model()->columnOf(QStringLiteral("ysdj")));
        QCOMPARE(price.data().toString(), QStringLiteral("15.50"));
        // The popup entries of the grid.
        QStringList popup;
        for (QAction* a : f.grid()->view()->actions())
            popup << a->objectName();
        // Exactly two popup entries, in this order.
        QCOMPARE(popup, (QStringList{QStringLiteral("pop_gridshow"), QStringLiteral("pop_gridsave")}));
        // No callback: the test only records that the layout dialog opens.
        ModalRecorder modal;
        f.grid()->view()->actions().first()->trigger();
        QCOMPARE(modal.opened, QStringList{QStringLiteral("Tfrmdzyhp_fieldviewset")});
        // The last entry saves the layout and reports it at once.
        f.grid()->view()->actions().last()->trigger();
        QCOMPARE(t.messages().lastText(), QStringLiteral("物品资料管理表格属性保存成功！"));
    }

    // Delete asks, then deletes the row alone: stock and note lines stay.
    void deleteTestsNothing() {
        TestDb t;
        seed();
        // An inbound line on 0001, which must survive the delete.
        Sql::exec(t.db(), QStringLiteral(
                              "insert into rkinfo (rkdh, wpbh, sl, rkid_bak) values ('RK1', '0001', 5, '')"));
        Tfrmdzyhpgl f;
        // Row 0 is 0001, the item named in the question.
        f.grid()->setCurrentRow(0);
        // The first question is answered No, so the grid keeps all four rows.
        t.messages().answerNo();
        click(&f, "TBtnDelete");
        QCOMPARE(t.messages().lastText(), QStringLiteral("确实要删除低值易耗品资料〖0001〗，《订书机》吗？"));
        QCOMPARE(f.grid()->rowCount(), 4);
        // The second click deletes 0001 from the list.
        click(&f, "TBtnDelete");
        QCOMPARE(listedCodes(f.grid()), All.mid(1));
        // The line on 0001 is still there, so delete neither checks nor removes note lines.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from rkinfo where wpbh='0001'")), 1);
    }

    void emptyListRefusals_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("modify") << "TBtnModify" << QStringLiteral("没有要修改的低值易耗品资料！");
        QTest::newRow("delete") << "TBtnDelete" << QStringLiteral("没有要删除的低值易耗品资料！");
        QTest::newRow("print") << "TBtnPrint" << QStringLiteral("表格内没有要打印的低值易耗品数据！");
        QTest::newRow("export") << "TBtnExcel" << QStringLiteral("表格内没有要导出到EXCEL的低值易耗品数据！");
    }
    void emptyListRefusals() {
        QFETCH(QString, button);
        QFETCH(QString, message);
        TestDb t;
        // No seed, so the grid is empty.
        Tfrmdzyhpgl f;
        ModalRecorder modal;
        // The button name comes from the data as a QString and is turned back into Latin-1 for
        // click.
        click(&f, button.toLatin1().constData());
        QCOMPARE(t.messages().texts(), QStringList{message});
        // Each refusal comes before any dialog opens.
        QVERIFY(modal.opened.isEmpty());
    }

    // 新增 fills the category with the selected node, the root included; the
    // dialog adds to this list.
    void addTakesTheNode_data() {
        QTest::addColumn<QString>("node");
        QTest::newRow("root") << QStringLiteral("所有分类");
        QTest::newRow("category") << QStringLiteral("文具");
    }
    void addTakesTheNode() {
        QFETCH(QString, node);
        TestDb t;
        seed();
        Tfrmdzyhpgl f;
        select(f, node);
        // Types a code and name, saves, then closes with Rejected, so the save alone must put the
        // row in the list.
        ModalRecorder modal([](QDialog* d) {
            findWidget<QLineEdit>(d, QStringLiteral("Edtwpbh"))->setText(QStringLiteral("0100"));
            findWidget<QLineEdit>(d, QStringLiteral("Edtwpmc"))->setText(QStringLiteral("胶带"));
            findWidget<QPushButton>(d, QStringLiteral("BtnSave"))->click();
            return int(QDialog::Rejected);
        });
        click(&f, "TBtnAdd");
        QCOMPARE(modal.opened, QStringList{QStringLiteral("frmdzyhpgl_add")});
        // The stored category is the node's name, the root name 所有分类 included.
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("select wpfl from dzyhp where wpbh='0100'")).toString(),
                 node);
        // The list holds 0100 though the dialog was rejected.
        QVERIFY(listedCodes(f.grid()).contains(QStringLiteral("0100")));
    }

    // Items added or changed through the dialog stay listed under the node
    // even when their category is another, until the list is read anew.
    void savedItemsStayListed() {
        TestDb t;
        seed();
        Tfrmdzyhpgl f;
        select(f, QStringLiteral("文具"));
        ModalRecorder modal([](QDialog* d) {
            const auto type = [d](const char* box, const QString& text) {
                findWidget<QLineEdit>(d, QLatin1String(box))->setText(text);
            };
            // The title tells add from modify, since one callback serves both openings.
            if (d->windowTitle() == QStringLiteral("新增低值易耗品资料")) {
                type("Edtwpbh", QStringLiteral("0100"));
                type("Edtwpmc", QStringLiteral("胶带"));
                findWidget<QPushButton>(d, QStringLiteral("BtnSave"))->click(); // in 文具
                type("Edtwpbh", QStringLiteral("0101"));
                // The first save cleared the category, so 0101 is saved with none.
                type("Edtwpmc", QStringLiteral("剪刀")); // the category was cleared
                findWidget<QPushButton>(d, QStringLiteral("BtnSave"))->click();
            } else {
                type("Edtwpfl", QStringLiteral("办公用品"));
                findWidget<QPushButton>(d, QStringLiteral("BtnSave"))->click();
            }
            return int(QDialog::Rejected);
        });
        click(&f, "TBtnAdd");
        // Both new items follow 0001 under 文具, 0101 with an empty category.
        QCOMPARE(listedCodes(f.grid()),
                 (QStringList{QStringLiteral("0001"), QStringLiteral("0100"), QStringLiteral("0101")}));
        // The last item saved becomes current.
        QCOMPARE(f.grid()->currentValue(QStringLiteral("wpbh")).toString(), QStringLiteral("0101"));
        f.grid()->setCurrentRow(0);
        // Row 0, 0001, is modified; its category becomes 办公用品.
        click(&f, "TBtnModify");
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("select wpfl from dzyhp where wpbh='0001'")).toString(),
                 QStringLiteral("办公用品"));
        // 0001 stays listed under 文具 although its category changed.
        QCOMPARE(listedCodes(f.grid()),
                 (QStringList{QStringLiteral("0001"), QStringLiteral("0100"), QStringLiteral("0101")}));
        // Moving away and back reads the list anew: only 0100 still has 文具.
        select(f, QStringLiteral("办公文具"));
        select(f, QStringLiteral("文具"));
        QCOMPARE(listedCodes(f.grid()), QStringList{QStringLiteral("0100")});
    }

    // A double click on a row modifies it.
    void doubleClickModifies() {
        TestDb t;
        seed();
        Tfrmdzyhpgl f;
        // Row 1 is 0002, the second item by id.
        f.grid()->setCurrentRow(1);
        QString code;
        ModalRecorder modal([&](QDialog* d) {
            code = findWidget<QLineEdit>(d, QStringLiteral("Edtwpbh"))->text();
            return int(QDialog::Rejected);
        });
        // Called directly rather than through a mouse event; the dialog opens on 0002.
        f.DBGridEh1DblClick(1);
        QCOMPARE(code, QStringLiteral("0002"));
    }

    // The tree's popup opens the category editor after its right; closing it
    // rebuilds the tree with the root selected, so every item is listed.
    void categoryEditorFromThePopup() {
        TestDb t;
        seed();
        Tfrmdzyhpgl f;
        // value(0) gives a null pointer if the tree has no actions, which the QVERIFY then
        // catches.
        QAction* popup = f.tree()->actions().value(0);
        QVERIFY(popup);
        QCOMPARE(popup->objectName(), QStringLiteral("pop_dzyhpfl"));
        QCOMPARE(popup->text(), QStringLiteral("易耗品分类"));
        // The right is off at the first trigger only.
        setRight(QStringLiteral("dzyhp_yhpfl"), false);
        bool selectEnabled = true;
        // Records whether picking is offered. It also adds 纸品 under 办公用品 while the editor is open,
        // so the rebuilt tree must show it.
        ModalRecorder modal([&](QDialog* d) {
            selectEnabled = findWidget<QPushButton>(d, QStringLiteral("BtnSelect"))->isEnabled();
            insertCategory(9, QStringLiteral("纸品"), QStringLiteral("ZP"), 1);
            return int(QDialog::Rejected);
        });
        select(f, QStringLiteral("文具"));
        popup->trigger();
        // Without the right the editor does not open.
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("对不起，您没有这个权限！")});
        QVERIFY(modal.opened.isEmpty());
        setRight(QStringLiteral("dzyhp_yhpfl"), true);
        popup->trigger();
        QCOMPARE(modal.opened, QStringList{QStringLiteral("frmdzyhpfl")});
        // Opened from the popup, the editor has BtnSelect disabled.
        QVERIFY(!selectEnabled);
        QVERIFY(FindTreeNode(f.tree(), QStringLiteral("纸品")));
        // Closing rebuilds the tree and moves from 文具 to the root, so every item is listed again.
        QCOMPARE(f.selectedName(), QStringLiteral("所有分类"));
        QCOMPARE(listedCodes(f.grid()), All);
    }

    // The category search box: name or initials; a quote is refused.
    void categorySearch() {
        TestDb t;
        seed();
        Tfrmdzyhpgl f;
        auto* box = findWidget<QLineEdit>(&f, QStringLiteral("Edtsearch"));
        // Lower-case bgwj matches the initials BGWJ, selects 办公文具 and lists its item 0002.
        box->setText(QStringLiteral("bgwj"));
        QCOMPARE(f.selectedName(), QStringLiteral("办公文具"));
        QCOMPARE(listedCodes(f.grid()), QStringList{QStringLiteral("0002")});
        // A quote is refused as soon as it is typed, with caption 失败.
        box->setText(QStringLiteral("a'b"));
        QCOMPARE(t.messages().texts(),
                 QStringList{QStringLiteral("物品分类栏内数值里不能出现引号，否则无法快速查找！")});
        QCOMPARE(t.messages().last().caption, QStringLiteral("失败"));
    }

    // The search: text criteria fuzzy or exact, numbers with their
    // operators; every value bound.
    void search_data() {
        // A value after '=' goes into the line edit or combo box of that name; a name alone, such
        // as Opt2, checks that radio button.
        QTest::addColumn<QStringList>("inputs"); // objectName=value; Opt2 for exact
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("nothing set") << QStringList() << All;
        // The spaces around 笔 are trimmed; 签字笔 and 旧笔 contain it.
        QTest::newRow("fuzzy name") << QStringList{QStringLiteral("Edtwpmc= 笔 ")}
                                    << QStringList{QStringLiteral("0002"), QStringLiteral("0004")};
        // No name is exactly 笔.
        QTest::newRow("exact name") << QStringList{QStringLiteral("Edtwpmc=笔"), QStringLiteral("Opt2")}
                                    << QStringList();
        QTest::newRow("exact category") << QStringList{QStringLiteral("Cmbwpfl=文具"), QStringLiteral("Opt2")}
                                        << QStringList{QStringLiteral("0001")};
        // Fuzzy 文具 also matches 办公文具, so 0002 joins 0001.
        QTest::newRow("fuzzy category") << QStringList{QStringLiteral("Cmbwpfl=文具")}
                                        << QStringList{QStringLiteral("0001"), QStringLiteral("0002")};
        // % is matched as a literal character, not as a wildcard, and no name holds it.
        QTest::newRow("percent is literal") << QStringList{QStringLiteral("Edtwpmc=%")} << QStringList();
        // A quote in a value matches nothing and raises no message.
        QTest::newRow("quote matches nothing") << QStringList{QStringLiteral("Edtwpbh=0'1")} << QStringList();
        // Stocks are 5, 20, 0 and 1; those up to 5 are 0001, 0003 and 0004.
        QTest::newRow("stock <= 5") << QStringList{QStringLiteral("Cmbkcsl_tj=<="),
                                                   QStringLiteral("Edtkcsl=5")}
                                    << QStringList{QStringLiteral("0001"), QStringLiteral("0003"),
                                                   QStringLiteral("0004")};
        QTest::newRow("stock <> 0") << QStringList{QStringLiteral("Cmbkcsl_tj=<>"),
                                                   QStringLiteral("Edtkcsl=0")}
                                    << QStringList{QStringLiteral("0001"), QStringLiteral("0002"),
                                                   QStringLiteral("0004")};
        // The stock box keeps its starting 0, so the operator = alone selects stock 0, item 0003.
        QTest::newRow("operator alone compares with 0")
            << QStringList{QStringLiteral("Cmbkcsl_tj==")} << QStringList{QStringLiteral("0003")};
        // 1.5 is compared as 15000, the value set on 0002 before the search.
        QTest::newRow("price as an amount")
            << QStringList{QStringLiteral("Cmbysdj_tj=="), QStringLiteral("Edtysdj=1.5")}
            << QStringList{QStringLiteral("0002")};
        // Upper limits 100 and 50 pass >= 50, and of those only 打印纸 contains 纸.
        QTest::newRow("upper limit and name")
            << QStringList{QStringLiteral("Cmbkcsx_tj=>="), QStringLiteral("Edtkcsx=50"),
                           QStringLiteral("Edtwpmc=纸")}
            << QStringList{QStringLiteral("0003")};
        // No lower limit is above the largest 32-bit int.
        QTest::newRow("lower limit") << QStringList{QStringLiteral("Cmbkcxx_tj=>"),
                                                    QStringLiteral("Edtkcxx=2147483647")}
                                     << QStringList();
    }
    void search() {
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, codes);
        TestDb t;
        seed();
        // Gives 0002 a price of 15000, that is 1.5 times 10000.
        Sql::exec(t.db(), QStringLiteral("update dzyhp set ysdj=15000 where wpbh='0002'"));
        Tfrmdzyhpgl f;
        // The tree stands on 文具, yet the search covers every item: with nothing set all four are
        // listed.
        select(f, QStringLiteral("文具"));
        ModalRecorder modal([&](QDialog* d) {
            for (const QString& input : inputs) {
                // Splits at the first '=': Cmbkcsl_tj== gives the name Cmbkcsl_tj and the value =,
                // since section from index 1 takes everything after the first separator.
                const QString name = input.section(QLatin1Char('='), 0, 0);
                const QString value = input.section(QLatin1Char('='), 1);
                if (auto* e = d->findChild<QLineEdit*>(name))
                    e->setText(value);
                else if (auto* c = d->findChild<QComboBox*>(name))
                    c->setCurrentText(value);
                else if (auto* r = d->findChild<QRadioButton*>(name))
                    r->setChecked(true);
                else
                    qWarning("no input %s", qPrintable(name));
            }
            findWidget<QPushButton>(d, QStringLiteral("BtnSearch"))->click();
            // The dialog's own result is returned, as set by the search button.
            return d->result();
        });
        click(&f, "TBtnSearch");
        QCOMPARE(modal.opened, QStringList{QStringLiteral("frmdzyhpgl_search")});
        // Any message fails the test and is shown in its text.
        QVERIFY2(t.messages().messages.isEmpty(), qPrintable(t.messages().texts().join(',')));
        QCOMPARE(listedCodes(f.grid()), codes);
        // The tree keeps its node.
        QCOMPARE(f.selectedName(), QStringLiteral("文具"));
    }

    // An operator without its value, or a value out of range, is refused
    // before any query; the list keeps its rows and the dialog stays open.
    void searchRefusals_data() {
        QTest::addColumn<QString>("criterion");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("price empty") << "ysdj" << QString() << QStringLiteral("请输入预设单价！");
        // A single space counts as empty.
        QTest::newRow("stock empty") << "kcsl" << QStringLiteral(" ") << QStringLiteral("请输入库存数量！");
        QTest::newRow("upper empty") << "kcsx" << QString() << QStringLiteral("请输入库存上限！");
        QTest::newRow("lower empty") << "kcxx" << QString() << QStringLiteral("请输入库存下限！");
        // One past the largest 32-bit int.
        QTest::newRow("stock past 32 bits")
            << "kcsl" << QStringLiteral("2147483648")
            << QStringLiteral("库存数量栏里输入的数据已经超过整型数据长度！整型数据长度只有10位。");
        QTest::newRow("price no amount") << "ysdj" << QStringLiteral("1.2.3")
                                         << QStringLiteral("预设单价栏里输入的不是货币型数据！请检查。");
        // The comma is not taken as a decimal separator.
        QTest::newRow("price with a comma") << "ysdj" << QStringLiteral("1,5")
                                            << QStringLiteral("预设单价栏里输入的不是货币型数据！请检查。");
    }
    void searchRefusals() {
        QFETCH(QString, criterion);
        QFETCH(QString, value);
        QFETCH(QString, message);
        TestDb t;
        seed();
        Tfrmdzyhpgl_search s;
        QCOMPARE(s.windowTitle(), QStringLiteral("低值易耗品资料查询"));
        // Each number box starts at 0.
        QCOMPARE(findWidget<QLineEdit>(&s, QStringLiteral("Edt") + criterion)->text(), QStringLiteral("0"));
        QStringList operators;
        auto* op = findWidget<QComboBox>(&s, QStringLiteral("Cmb%1_tj").arg(criterion));
        for (int i = 0; i < op->count(); ++i)
            operators << op->itemText(i);
        // The empty first entry is the unset state, under which the number box is ignored.
        QCOMPARE(operators,
                 (QStringList{QString(), QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"),
                              QStringLiteral("<"), QStringLiteral(">="), QStringLiteral("<=")}));
        // With an operator chosen, the value becomes required.
        op->setCurrentText(QStringLiteral("<="));
        findWidget<QLineEdit>(&s, QStringLiteral("Edt") + criterion)->setText(value);
        findWidget<QPushButton>(&s, QStringLiteral("BtnSearch"))->click();
        QCOMPARE(t.messages().texts(), QStringList{message});
        // The dialog stays open after the refusal, so its result is Rejected and no SQL was built.
        QCOMPARE(s.result(), int(QDialog::Rejected));
        QVERIFY(s.sql().isEmpty());
    }

    // The category box completes typed initials (initials only) on leaving.
    void searchCategoryBox() {
        TestDb t;
        seed();
        Tfrmdzyhpgl_search s;
        auto* box = findWidget<QComboBox>(&s, QStringLiteral("Cmbwpfl"));
        QCOMPARE(box->count(), 3); // every category but the root
        QCOMPARE(box->toolTip(), QStringLiteral("输入物品分类的拼音简码，软件自动识别。"));
        auto* units = findWidget<QComboBox>(&s, QStringLiteral("Cmbdw"));
        // seed adds no units, so the unit box is empty.
        QCOMPARE(units->count(), 0);
        // Sets the edit text and sends a focus-out event, which is when completion runs; it
        // returns the text left in the box.
        const auto leave = [box](const QString& text) {
            box->setEditText(text);
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(box, &out);
            return box->currentText();
        };
        // bgw begins the initials BGWJ and no other category's, so the box completes to 办公文具.
        QCOMPARE(leave(QStringLiteral("bgw")), QStringLiteral("办公文具"));
        // Initials only: a part of a name stays as typed.
        QCOMPARE(leave(QStringLiteral("文")), QStringLiteral("文"));
        // Neither the completion nor the unmatched text brought a message.
        QVERIFY(t.messages().messages.isEmpty());
        // The quote is refused on leaving the box.
        leave(QStringLiteral("w'j"));
        QCOMPARE(t.messages().texts(),
                 QStringList{QStringLiteral("物品分类栏内数值里不能出现引号，否则无法快速查找！")});
    }
};

QTEST_MAIN(TestItemsList)
#include "tst_itemslist.moc"
