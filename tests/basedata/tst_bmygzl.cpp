// Departments and custodians: the form's tree and staff list, the department
// dialog, the custodian dialog with its navigation, and the staff picker.
#include "basedata/bmygzl.h"
#include "basedata/bmygzl_add.h"
#include "basedata/bmygzl_addbm.h"
#include "basedata/trees.h"
#include "core/share.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"
#include "reports/bgryprint.h"
#include "widgets/datagrid.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// 部门列表(销售部(销售一部), 财务部), staff in 销售部 and 销售一部, one has left.
void seed(const TestDb& t) {
    // Adds three departments with ids 1 to 3. pid 0 puts a department at the top, and 销售一部 has pid
    // 1, so it sits under 销售部. departmentRefusals expects four rows in bmfl after this, so the
    // fixture's database already holds one.
    const QList<std::tuple<int, QString, QString, int>> depts{{1, QStringLiteral("销售部"), "XSB", 0},
                                                              {2, QStringLiteral("财务部"), "CWB", 0},
                                                              {3, QStringLiteral("销售一部"), "XSYB", 1}};
    for (const auto& [id, name, pyjm, pid] : depts)
        Sql::exec(t.db(), QStringLiteral("insert into bmfl (id, bm_name, pyjm, pid) values (?, ?, ?, ?)"),
                  {id, name, pyjm, pid});
    // Every person gets lbid 1. 0002 has sflz 1, the person who has left, and is the only one in
    // the child department 销售一部.
    const QList<std::tuple<QString, QString, QString, int>> staff{
        {QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("销售部"), 0},
        {QStringLiteral("0002"), QStringLiteral("李四"), QStringLiteral("销售一部"), 1},
        {QStringLiteral("0003"), QStringLiteral("王五"), QStringLiteral("销售部"), 0}};
    for (const auto& [number, name, dept, left] : staff)
        Sql::exec(t.db(),
                  QStringLiteral("insert into bgry (ygbh, ygxm, bmmc, sflz, lbid) values (?, ?, ?, ?, 1)"),
                  {number, name, dept, left});
}

// Collects ygbh from every grid row in the order the grid shows them.
QStringList shownNumbers(const Tfrmbmygzl& f) {
    QStringList out;
    for (int r = 0; r < f.grid()->rowCount(); ++r)
        out << f.grid()->value(r, QStringLiteral("ygbh")).toString();
    return out;
}

// Changes the tree's current node by its text. The tests then read the grid straight away, so they
// rely on this change alone to refilter the staff list.
void select(Tfrmbmygzl& f, const QString& name) {
    f.tree()->setCurrentItem(FindTreeNode(f.tree(), name));
}

// Tries a push button first and falls back to a tool button, so one helper serves every button
// name used in these tests. findWidget is only reached when no push button has that name.
void click(QWidget* form, const QString& name) {
    if (auto* b = form->findChild<QPushButton*>(name))
        b->click();
    else
        findWidget<QToolButton>(form, name)->click();
}

void setText(QWidget* form, const QString& name, const QString& text) {
    findWidget<QLineEdit>(form, name)->setText(text);
}

// Sets one rights column to 0 for the current session's operator. The column name goes through
// Sql::ident because it is formatted into the statement text.
void refuseRight(const TestDb& t, const QString& right) {
    Sql::exec(t.db(), QStringLiteral("update operator set %1=0 where czy=?").arg(Sql::ident(right)),
              {Session().CurrentCzy});
}

// Reads one bgry column for the person with the given ygbh, as a string.
QString staffValue(const TestDb& t, const QString& column, const QString& number) {
    return Sql::scalar(t.db(), QStringLiteral("select %1 from bgry where ygbh=?").arg(Sql::ident(column)),
                       {number})
        .toString();
}
} // namespace

class TestBmygzl : public QObject {
    Q_OBJECT
  private slots:
    // Runs once before all tests, so every print test below finds the staff-list printing
    // installed.
    void initTestCase() { InstallStaffListPrinting(); }

    // Print: the list is tested before the template, the template before
    // anything is shown; with both the preview opens. Design: the template,
    // then the right.
    void printAndDesign_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("withTemplate");
        QTest::addColumn<bool>("designRight");
        QTest::addColumn<QString>("message"); // empty: the preview or the designer opened
        // The same missing-template message is expected for print and design, because both test
        // for the template before anything else.
        const QString missing = QStringLiteral("找不到报表文件“bgry.rmf”，重新安装软件可能会解决问题。");
        QTest::newRow("print, no template") << "TBtnPrint" << false << true << missing;
        QTest::newRow("print") << "TBtnPrint" << true << true << "";
        // The right is also refused in this row, yet the template message wins, which shows the
        // template is tested before the right.
        QTest::newRow("design, no template") << "TBtnReportDesgin" << false << false << missing;
        QTest::newRow("design, no right")
            << "TBtnReportDesgin" << true << false << "对不起，您没有这个权限！";
        QTest::newRow("design") << "TBtnReportDesgin" << true << true << "";
    }
    void printAndDesign() {
        QFETCH(QString, button);
        QFETCH(bool, withTemplate);
        QFETCH(bool, designRight);
        QFETCH(QString, message);
        TestDb t;
        seed(t);
        if (!designRight) refuseRight(t, QStringLiteral("base_bmyg_report_designer"));
        // The template is copied from the resources into the report directory only in rows that
        // need it, so the other rows see it missing.
        if (withTemplate)
            QVERIFY(QFile::copy(QStringLiteral(":/reports/bgry.rmf"), DM->reportDir() + "/bgry.rmf"));
        Tfrmbmygzl f;
        ModalRecorder modal;
        click(&f, button);
        // An empty message means no message at all, and then exactly one window named
        // ReportPreview or TemplateDesigner must have opened.
        QCOMPARE(t.messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        const QString shown = button == QLatin1String("TBtnPrint") ? QStringLiteral("ReportPreview")
                                                                   : QStringLiteral("TemplateDesigner");
        QCOMPARE(modal.opened, message.isEmpty() ? QStringList{shown} : QStringList());
    }

    // From the menu 选择 is disabled and a double click modifies; as a
    // picker a double click chooses the person's name.
    void openedFromMenuOrAsPicker() {
        TestDb t;
        seed(t);
        QStringList opened;
        ModalRecorder modal([&](QDialog* d) {
            auto* f = qobject_cast<Tfrmbmygzl*>(d);
            if (!f) return int(QDialog::Rejected);
            const bool picker = f->findChild<QToolButton*>(QStringLiteral("TBtnChoice"))->isEnabled();
            opened << (picker ? QStringLiteral("picker") : QStringLiteral("menu"));
            f->grid()->setCurrentRow(1);
            f->DBGridEh1DblClick(1);
            return d->result();
        });
        OpenBmygzl();
        // Only the menu call has run at this point, so opened lists the list form and the dialog
        // its double click opened.
        QCOMPARE(modal.opened, (QStringList{QStringLiteral("frmbmygzl"), QStringLiteral("frmbmygzl_add")}));
        // As a picker, the same double click on row 1 returns the name 李四 to the caller.
        QCOMPARE(ChooseCustodian(), QStringLiteral("李四"));
        QCOMPARE(opened, (QStringList{QStringLiteral("menu"), QStringLiteral("picker")}));
    }

    // Without base_bmyg, the picker shows the rights message, opens no window and returns an empty
    // name.
    void rightRefusedOpensNothing() {
        TestDb t;
        refuseRight(t, QStringLiteral("base_bmyg"));
        ModalRecorder modal;
        QVERIFY(ChooseCustodian().isEmpty());
        QVERIFY(modal.opened.isEmpty());
        QCOMPARE(t.messages().lastText(), QStringLiteral("对不起，您没有这个权限！"));
    }

    // The whole list shows first, with a footer label under ygbh and the count under ygxm.
    // Selecting 销售部 shows 0001 and 0003 but not 0002 from its child 销售一部, so the filter matches
    // the department name alone, not its subtree. Selecting the root shows all three again.
    void treeSelectsStaff() {
        TestDb t;
        seed(t);
        Tfrmbmygzl f;
        QCOMPARE(shownNumbers(f).size(), 3);
        QCOMPARE(f.grid()->footerText(QStringLiteral("ygbh")), QStringLiteral("人数合计："));
        QCOMPARE(f.grid()->footerText(QStringLiteral("ygxm")), QStringLiteral("3"));
        select(f, QStringLiteral("销售部"));
        QCOMPARE(shownNumbers(f), (QStringList{QStringLiteral("0001"), QStringLiteral("0003")}));
        select(f, QStringLiteral("部门列表"));
        QCOMPARE(shownNumbers(f).size(), 3);
    }

    // The root may be neither renamed nor deleted, and a department with children may not be
    // deleted. All three refusals use the caption 错误.
    void departmentRefusals_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::newRow("rename root") << "BtnEditDept"
                                     << "部门列表"
                                     << "【部门列表】为系统默认，不能被修改！"
                                     << "错误";
        QTest::newRow("delete root") << "BtnDeleteDept"
                                     << "部门列表"
                                     << "【部门列表】为系统默认，不能被删除！"
                                     << "错误";
        QTest::newRow("delete with children") << "BtnDeleteDept"
                                              << "销售部"
                                              << "准备删除的部门下还有子部门，不能被删除！"
                                              << "错误";
    }
    // A refusal comes before any dialog opens and leaves the four bmfl rows in place.
    void departmentRefusals() {
        QFETCH(QString, button);
        QFETCH(QString, node);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        TestDb t;
        seed(t);
        Tfrmbmygzl f;
        select(f, node);
        ModalRecorder modal;
        click(&f, button);
        QCOMPARE(t.messages().texts(), QStringList{message});
        QCOMPARE(t.messages().last().caption, caption);
        QVERIFY(modal.opened.isEmpty());
        QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from bmfl")), 4);
    }

    // A leaf department with staff is deleted; its staff keep the name.
    void deleteLeafDepartment() {
        TestDb t;
        seed(t);
        Tfrmbmygzl f;
        select(f, QStringLiteral("销售一部"));
        click(&f, QStringLiteral("BtnDeleteDept"));
        QCOMPARE(t.messages().last().text, QStringLiteral("确实要删除部门【销售一部】吗？"));
        QVERIFY(!FindTreeNode(f.tree(), QStringLiteral("销售一部")));
        QVERIFY(!Sql::exists(t.db(), QStringLiteral("select 1 from bmfl where bm_name='销售一部'")));
        QCOMPARE(staffValue(t, QStringLiteral("bmmc"), QStringLiteral("0002")), QStringLiteral("销售一部"));
    }

    // Names must be unique across the whole tree, not just among siblings: 销售一部 is refused under
    // 财务部. The root's own name is also taken. A quote is refused, and a name of blanks counts as
    // empty.
    void addDepartment_data() {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::newRow("under the root") << "部门列表"
                                        << "市场部"
                                        << "";
        QTest::newRow("under a department") << "财务部"
                                            << "会计室"
                                            << "";
        QTest::newRow("name anywhere in the tree") << "财务部"
                                                   << "销售一部"
                                                   << "所填写的部门名称已经存在！请检查。";
        QTest::newRow("other case is the same name") << "部门列表"
                                                     << "部门列表"
                                                     << "所填写的部门名称已经存在！请检查。";
        QTest::newRow("quote") << "部门列表"
                               << "研发'部"
                               << "部门名称中不能出现引号！";
        QTest::newRow("empty") << "部门列表"
                               << " "
                               << "请填写部门名称！";
    }
    void addDepartment() {
        QFETCH(QString, parent);
        QFETCH(QString, name);
        QFETCH(QString, message);
        TestDb t;
        seed(t);
        // The new id is one past the largest, whatever gaps lie below it.
        Sql::exec(t.db(), QStringLiteral("insert into bmfl (id, bm_name, pid) values (7, '仓库', 0)"));
        Tfrmbmygzl f;
        select(f, parent);
        QString parentShown;
        // The callback records the parent shown in Edtsjbm before typing, then saves. Initials are
        // never typed here.
        ModalRecorder modal([&](QDialog* d) {
            parentShown = findWidget<QLineEdit>(d, QStringLiteral("Edtsjbm"))->text();
            setText(d, QStringLiteral("Edtbmmc"), name);
            click(d, QStringLiteral("BtnSave"));
            return d->result();
        });
        click(&f, QStringLiteral("BtnAddDept"));
        QCOMPARE(parentShown, parent);
        if (!message.isEmpty()) {
            QCOMPARE(t.messages().lastText(), message);
            // Five rows are the four seeded ones plus id 7, so nothing was added.
            QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from bmfl")), 5);
            return;
        }
        // The self-join on pid checks the stored parent by name. Ids 1, 2, 3 and 7 exist, so one
        // past the largest is 8. pyjm must be filled although the callback never typed initials.
        QSqlQuery q = Sql::exec(t.db(),
                                QStringLiteral("select b.id, b.pyjm, p.bm_name from bmfl b join bmfl p on "
                                               "p.id=b.pid where b.bm_name=?"),
                                {name});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 8);
        QVERIFY(!q.value(1).toString().isEmpty());
        QCOMPARE(q.value(2).toString(), parent);
        QTreeWidgetItem* node = FindTreeNode(f.tree(), name);
        QVERIFY(node);
        QCOMPARE(node->parent()->text(0), parent);
    }

    // A rename reaches the staff (shown at once) but no asset; the same name
    // with other initials, or another case, is saved.
    void renameDepartment_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("new name") << "市场部"
                                  << "SCB";
        QTest::newRow("same name, other initials") << "销售部"
                                                   << "XS";
        QTest::newRow("same name, other case") << "销售部A"
                                               << "XSBA";
    }
    void renameDepartment() {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        TestDb t;
        seed(t);
        // Department 1 and its staff are renamed to 销售部a, and an asset is given it as sybm. The
        // rename can then be checked against staff, which follow it, and assets, which keep the
        // old name.
        Sql::exec(t.db(), QStringLiteral("update bmfl set bm_name='销售部a' where id=1"));
        Sql::exec(t.db(), QStringLiteral("update bgry set bmmc='销售部a' where bmmc='销售部'"));
        Sql::exec(t.db(), QStringLiteral("insert into zcinfo (zcbh, sybm) values ('Z1', '销售部a')"));
        const QString old = QStringLiteral("销售部a");
        Tfrmbmygzl f;
        select(f, old);
        ModalRecorder modal([&](QDialog* d) {
            // The data value 销售部 is a marker for typing back the stored name 销售部a unchanged.
            // "other case" types 销售部A against the stored 销售部a.
            setText(d, QStringLiteral("Edtbmmc"), name == QStringLiteral("销售部") ? old : name);
            setText(d, QStringLiteral("Edtpyjm"), initials);
            click(d, QStringLiteral("BtnSave"));
            return d->result();
        });
        click(&f, QStringLiteral("BtnEditDept"));
        const QString saved = name == QStringLiteral("销售部") ? old : name;
        // A rename shows no message at all, neither a refusal nor a success.
        QCOMPARE(t.messages().texts(), QStringList());
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("select pyjm from bmfl where id=1")).toString(),
                 initials);
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("select bm_name from bmfl where id=1")).toString(),
                 saved);
        QCOMPARE(staffValue(t, QStringLiteral("bmmc"), QStringLiteral("0001")), saved);
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("select sybm from zcinfo")).toString(), old);
        // Grid row 0 is 0001, a member of department 1, so the new name must appear in both the
        // tree and the list without reopening the form.
        QCOMPARE(f.tree()->currentItem()->text(0), saved);
        QCOMPARE(f.grid()->value(0, QStringLiteral("bmmc")).toString(), saved);
    }

    // The department box of a new person: the selected department, empty
    // for the root, the root's name when the tree is empty.
    void newStaffDepartment_data() {
        QTest::addColumn<QString>("node"); // empty: no departments at all
        QTest::addColumn<QString>("department");
        QTest::newRow("department") << "财务部"
                                    << "财务部";
        QTest::newRow("root") << "部门列表"
                              << "";
        QTest::newRow("empty tree") << ""
                                    << "部门列表";
    }
    void newStaffDepartment() {
        QFETCH(QString, node);
        QFETCH(QString, department);
        TestDb t;
        seed(t);
        // Deleting every bmfl row also removes the fixture's own row, leaving the tree with no
        // departments.
        if (node.isEmpty()) Sql::exec(t.db(), QStringLiteral("delete from bmfl"));
        Tfrmbmygzl f;
        if (!node.isEmpty()) select(f, node);
        // The sentinel tells a dialog that never opened apart from one that showed an empty box.
        QString shown = QStringLiteral("not opened");
        ModalRecorder modal([&](QDialog* d) {
            shown = findWidget<QLineEdit>(d, QStringLiteral("Edtbmdw"))->text();
            // Rejecting closes the dialog without saving, since only the prefilled box matters
            // here.
            return int(QDialog::Rejected);
        });
        click(&f, QStringLiteral("TBtnAdd"));
        QCOMPARE(shown, department);
    }

    // The department button writes the picker's choice into the box.
    void departmentPicker() {
        TestDb t;
        seed(t);
        Tfrmbmygzl f;
        // The custodian dialog is built directly on the form's grid, so its department button slot
        // can be called without going through the list form.
        Tfrmbmygzl_add d(true, f.grid());
        ModalRecorder modal([](QDialog* picker) {
            auto* tree = findWidget<QTreeWidget>(picker, QStringLiteral("TreeView1"));
            tree->setCurrentItem(FindTreeNode(tree, QStringLiteral("财务部")));
            click(picker, QStringLiteral("BtnSelect"));
            return picker->result();
        });
        d.EdtbmdwButtonClick();
        // Exactly one window, the department picker, opens, and its choice 财务部 lands in Edtbmdw.
        QCOMPARE(modal.opened, QStringList{QStringLiteral("frmchoicedept")});
        QCOMPARE(findWidget<QLineEdit>(&d, QStringLiteral("Edtbmdw"))->text(), QStringLiteral("财务部"));
    }

    // People who have left are drawn in red in every column.
    void leftStaffInRed() {
        TestDb t;
        seed(t);
        Tfrmbmygzl f;
        QTableView* view = f.grid()->view();
        const auto hasRed = [view](int row, int column) {
            // Each cell is painted by the view's own delegate into a 200×30 white image, then
            // scanned for a pixel with red above 180 and green and blue below 100.
            QImage image(200, 30, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            QStyleOptionViewItem option;
            option.initFrom(view);
            option.rect = image.rect();
            // The selected state is cleared so a selection highlight cannot cover or mimic the
            // text colour.
            option.state &= ~QStyle::State_Selected;
            view->itemDelegate()->paint(&p, option, view->model()->index(row, column));
            p.end();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.red() > 180 && c.green() < 100 && c.blue() < 100) return true;
                }
            return false;
        };
        // Row 1 is 0002, who has sflz 1. Row 0 is 0001, who has not left. Columns 0, 1 and 3 are
        // checked.
        for (int column : {0, 1, 3}) {
            QVERIFY(hasRed(1, column));
            QVERIFY(!hasRed(0, column));
        }
    }

    // Adding: checks in order, the duplicate number, and a successful add
    // that keeps the department for the next person.
    void addStaff_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::newRow("no number") << " "
                                   << "赵六"
                                   << "编号不能为空！"
                                   << "提示";
        QTest::newRow("quote") << "0'9"
                               << "赵六"
                               << "编号中不能出现引号！"
                               << "提示";
        QTest::newRow("no name") << "0009"
                                 << ""
                                 << "姓名不能为空！"
                                 << "提示";
        QTest::newRow("number taken") << "0001"
                                      << "赵六"
                                      << "该编号已存在！请重新输入。"
                                      << "编号重复";
        QTest::newRow("saved") << "0009"
                               << "赵六"
                               << "保管人员资料添加成功！"
                               << "提示";
    }
    void addStaff() {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        TestDb t;
        seed(t);
        Tfrmbmygzl f;
        select(f, QStringLiteral("财务部"));
        QString department, after;
        ModalRecorder modal([&](QDialog* d) {
            // The department box is read before anything is typed, to show it was prefilled from
            // the selected tree node.
            department = findWidget<QLineEdit>(d, QStringLiteral("Edtbmdw"))->text();
            setText(d, QStringLiteral("Edtygbh"), number);
            setText(d, QStringLiteral("Edtygxm"), name);
            // The date is typed without padding; the saved row below must hold 2024-01-05.
            setText(d, QStringLiteral("DTlysj"), QStringLiteral("2024-1-5"));
            click(d, QStringLiteral("BtnSave"));
            // Read after the save while the dialog is still open. A successful add keeps the
            // department, clears the number and resets the leaving box to 未离职 for the next person.
            after = findWidget<QLineEdit>(d, QStringLiteral("Edtbmdw"))->text() + QLatin1Char('|') +
                    findWidget<QLineEdit>(d, QStringLiteral("Edtygbh"))->text() + QLatin1Char('|') +
                    findWidget<QComboBox>(d, QStringLiteral("SflzCmb"))->currentText();
            return d->result();
        });
        click(&f, QStringLiteral("TBtnAdd"));
        QCOMPARE(department, QStringLiteral("财务部"));
        QCOMPARE(t.messages().texts(), QStringList{message});
        QCOMPARE(t.messages().last().caption, caption);
        const bool saved = message == QStringLiteral("保管人员资料添加成功！");
        // Four rows means exactly one was added. Any refusal leaves the three seeded rows.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from bgry")), saved ? 4 : 3);
        if (!saved) return;
        QCOMPARE(after, QStringLiteral("财务部||未离职"));
        // The seed used lbid 1, yet the new person is stored with 2. pyjm ZL is filled for 赵六
        // though no initials were typed.
        QCOMPARE(staffValue(t, QStringLiteral("lbid"), number), QStringLiteral("2"));
        QCOMPARE(staffValue(t, QStringLiteral("pyjm"), number), QStringLiteral("ZL"));
        QCOMPARE(staffValue(t, QStringLiteral("lysj"), number), QStringLiteral("2024-01-05"));
        // 财务部 had no staff, so after the add the filtered list holds only the new number.
        QCOMPARE(shownNumbers(f), QStringList{number});
    }

    // Modifying: an unchanged number or another case of it is accepted, a
    // number of another person refused; back to 未离职 empties the leaving
    // date; a date box holding no date saves an empty date.
    void modifyStaff_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("unchanged") << "0002"
                                   << "保管人员资料修改成功！";
        QTest::newRow("other case") << "0002"
                                    << "保管人员资料修改成功！";
        QTest::newRow("another person's") << "0003"
                                          << "该编号已存在！请重新输入。";
    }
    void modifyStaff() {
        QFETCH(QString, number);
        QFETCH(QString, message);
        TestDb t;
        seed(t);
        // 0002 becomes A02 with a leaving date, so the dialog opens showing 已离职 and that date.
        Sql::exec(t.db(), QStringLiteral("update bgry set ygbh='A02', lzsj='2024-02-01' where ygbh='0002'"));
        // Both accepted rows carry 0002 as data. The data tag picks A02 or a02 to type, so the
        // other case of the person's own number can be tried.
        if (number == QStringLiteral("0002"))
            number = QTest::currentDataTag() == QByteArray("other case") ? QStringLiteral("a02")
                                                                         : QStringLiteral("A02");
        Tfrmbmygzl f;
        // Grid rows follow id order, as modifiedPersonStaysCurrent shows, so row 1 is 李四 whatever
        // his number now is.
        f.grid()->setCurrentRow(1);
        QString shown;
        ModalRecorder modal([&](QDialog* d) {
            shown = findWidget<QComboBox>(d, QStringLiteral("SflzCmb"))->currentText() + QLatin1Char('|') +
                    findWidget<QLineEdit>(d, QStringLiteral("DTlzsj"))->text();
            setText(d, QStringLiteral("Edtygbh"), number);
            // Index 0 sets the leaving box back to 未离职. The save must then empty the leaving date,
            // and the text typed into DTlysj is not a date.
            findWidget<QComboBox>(d, QStringLiteral("SflzCmb"))->setCurrentIndex(0);
            setText(d, QStringLiteral("DTlysj"), QStringLiteral("不是日期"));
            click(d, QStringLiteral("BtnSave"));
            return d->result();
        });
        click(&f, QStringLiteral("TBtnModify"));
        QCOMPARE(shown, QStringLiteral("已离职|2024-02-01"));
        QCOMPARE(t.messages().texts(), QStringList{message});
        if (message != QStringLiteral("保管人员资料修改成功！")) return;
        // The name is unchanged while sflz is 0 and both dates are empty, read back under the
        // number as typed.
        QCOMPARE(staffValue(t, QStringLiteral("ygxm"), number), QStringLiteral("李四"));
        QCOMPARE(staffValue(t, QStringLiteral("sflz"), number), QStringLiteral("0"));
        QCOMPARE(staffValue(t, QStringLiteral("lzsj"), number), QString());
        QCOMPARE(staffValue(t, QStringLiteral("lysj"), number), QString());
        // Stored as '', not NULL: a test of "= ''" finds the row.
        QCOMPARE(Sql::count(t.db(),
                            QStringLiteral("select count(*) from bgry where ygbh=? and lzsj='' and lysj=''"),
                            {number}),
                 1);
    }

    // The initials are a search key as in the category dialog: a quote in
    // them is refused by the department and the custodian dialogs.
    void quoteInInitialsRefused_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("nameBox");
        QTest::newRow("department") << "BtnAddDept"
                                    << "Edtbmmc";
        QTest::newRow("custodian") << "TBtnAdd"
                                   << "Edtygxm";
    }
    void quoteInInitialsRefused() {
        QFETCH(QString, button);
        QFETCH(QString, nameBox);
        TestDb t;
        seed(t);
        Tfrmbmygzl f;
        select(f, QStringLiteral("财务部"));
        QString focus;
        ModalRecorder modal([&](QDialog* d) {
            // Only the custodian dialog has a number box; filling it lets that dialog reach the
            // initials check. The department dialog skips this step.
            if (auto* number = d->findChild<QLineEdit*>(QStringLiteral("Edtygbh")))
                number->setText(QStringLiteral("0009"));
            setText(d, nameBox, QStringLiteral("一飞"));
            setText(d, QStringLiteral("Edtpyjm"), QStringLiteral("Y'F"));
            click(d, QStringLiteral("BtnSave"));
            // After the refusal, focus must sit on the initials box so the user can correct it.
            focus = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            return d->result();
        });
        // Counted before the click because the dialog runs inside click, and the department dialog
        // must add nothing.
        const qint64 depts = Sql::count(t.db(), QStringLiteral("select count(*) from bmfl"));
        click(&f, button);
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("拼音简码中不能出现引号！")});
        QCOMPARE(focus, QStringLiteral("Edtpyjm"));
        QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from bmfl")), depts);
        QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from bgry")), 3);
        // The doubled quote in the LIKE pattern matches one quote character, so no bmfl row may
        // hold a quote in pyjm.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from bmfl where pyjm like '%''%'")), 0);
    }

    // The staff index (by department id) reads the list in another order than
    // the list shows it: the person saved stays current, and a refresh or a
    // locate lands on the key's own row.
    void modifiedPersonStaysCurrent() {
        TestDb t;
        seed(t);
        t.db().transaction();
        // 297 more people are added in one transaction. lbid is (i*7)%11, so neighbouring ids get
        // scattered values: i=4 gives 6, i=5 gives 2, i=6 gives 9. The lbid order thus differs
        // from the id order.
        for (int i = 4; i <= 300; ++i)
            Sql::exec(t.db(),
                      QStringLiteral("insert into bgry (ygbh, ygxm, bmmc, lbid) values (?, ?, '财务部', ?)"),
                      {QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("员工%1").arg(i),
                       (i * 7) % 11});
        t.db().commit();
        Tfrmbmygzl f;
        DataGrid* grid = f.grid();
        grid->setCurrentRow(0);
        // After a refresh, the current row is still the one with key 1.
        QVERIFY(grid->refresh());
        QCOMPARE(grid->currentKey().toInt(), 1);
        for (int id : {2, 150, 300}) {
            // Each located id lands on row id-1: 2 on row 1, 150 on row 149, 300 on row 299. The
            // grid shows rows by id and finds them by key, not by lbid order.
            QVERIFY(grid->locate(id));
            QCOMPARE(grid->currentRow(), id - 1);
        }
        QVERIFY(grid->locate(150));
        ModalRecorder modal([&](QDialog* d) {
            setText(d, QStringLiteral("Edtygxm"), QStringLiteral("改名"));
            click(d, QStringLiteral("BtnSave"));
            return d->result();
        });
        click(&f, QStringLiteral("TBtnModify"));
        QCOMPARE(t.messages().lastText(), QStringLiteral("保管人员资料修改成功！"));
        // After the save and its refresh, key 150 is still current and shows the new name.
        QCOMPARE(grid->currentKey().toInt(), 150);
        QCOMPARE(grid->currentValue(QStringLiteral("ygxm")).toString(), QStringLiteral("改名"));
    }

    // Modify mode steps through the list; a save edits the row now current.
    void navigation() {
        TestDb t;
        seed(t);
        Tfrmbmygzl f;
        // Built directly in modify mode on the form's grid, starting on the grid's first row,
        // 0001.
        Tfrmbmygzl_add d(false, f.grid());
        auto* number = findWidget<QLineEdit>(&d, QStringLiteral("Edtygbh"));
        QCOMPARE(number->text(), QStringLiteral("0001"));
        d.BtnpreClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("已经到第一条数据记录！"));
        d.BtnlastClick();
        QCOMPARE(number->text(), QStringLiteral("0003"));
        number->setText(QStringLiteral("X"));
        // On the last row, next only reports the end. The unsaved X stays in the box instead of
        // being reloaded.
        d.BtnnextClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("已经到最后一条数据记录！"));
        QCOMPARE(number->text(), QStringLiteral("X"));
        // Previous loads 0002 over the typed X. The save that follows writes to 0002, the row now
        // current.
        d.BtnpreClick();
        QCOMPARE(number->text(), QStringLiteral("0002"));
        setText(&d, QStringLiteral("Edtygxm"), QStringLiteral("李四四"));
        d.BtnSaveClick();
        QCOMPARE(staffValue(t, QStringLiteral("ygxm"), QStringLiteral("0002")), QStringLiteral("李四四"));
    }

    void nextPaddedCodeButton() {
        TestDb t;
        seed(t);
        // With staff numbers up to 0003 and a width of 4, the next code is padded to 0004.
        Sql::exec(t.db(), QStringLiteral("update baseset set ygid_length=4"));
        Tfrmbmygzl f;
        Tfrmbmygzl_add d(true, f.grid());
        d.BitBtn1Click();
        QCOMPARE(findWidget<QLineEdit>(&d, QStringLiteral("Edtygbh"))->text(), QStringLiteral("0004"));
    }

    void deleteStaff() {
        TestDb t;
        seed(t);
        Tfrmbmygzl f;
        f.grid()->setCurrentRow(2);
        // The first answer is No, so the confirmation, naming both number and name, deletes
        // nothing. The second click uses the default answer and removes 0003.
        t.messages().answerNo();
        click(&f, QStringLiteral("TBtnDelete"));
        QCOMPARE(t.messages().lastText(), QStringLiteral("确实要删除保管人员〖0003〗，《王五》吗？"));
        QCOMPARE(shownNumbers(f).size(), 3);
        click(&f, QStringLiteral("TBtnDelete"));
        QCOMPARE(shownNumbers(f), (QStringList{QStringLiteral("0001"), QStringLiteral("0002")}));
    }

    // Commands on an empty list say so before anything else.
    void emptyList_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("modify") << "TBtnModify"
                                << "没有要修改的保管人员资料！";
        QTest::newRow("delete") << "TBtnDelete"
                                << "没有要删除的保管人员资料！";
        QTest::newRow("print") << "TBtnPrint"
                               << "表格内没有要打印的保管人员资料！";
        QTest::newRow("export") << "TBtnExcel"
                                << "表格内没有要导出的保管人员资料！";
    }
    void emptyList() {
        QFETCH(QString, button);
        QFETCH(QString, message);
        TestDb t;
        Tfrmbmygzl f;
        ModalRecorder modal;
        click(&f, button);
        QCOMPARE(t.messages().texts(), QStringList{message});
        QVERIFY(modal.opened.isEmpty());
    }

    // The search window is named frmbmygzl_search. Its result replaces the list instead of
    // filtering it. Searching 李 finds only 0002, although that person has left.
    void searchReplacesTheList() {
        TestDb t;
        seed(t);
        Tfrmbmygzl f;
        ModalRecorder modal([](QDialog* d) {
            setText(d, QStringLiteral("Edtname"), QStringLiteral("李"));
            click(d, QStringLiteral("BtnSearch"));
            return d->result();
        });
        click(&f, QStringLiteral("TBtnSearch"));
        QCOMPARE(modal.opened, QStringList{QStringLiteral("frmbmygzl_search")});
        QCOMPARE(shownNumbers(f), QStringList{QStringLiteral("0002")});
    }
};

QTEST_MAIN(TestBmygzl)
#include "tst_bmygzl.moc"
