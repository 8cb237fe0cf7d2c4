// The item category tree: editor and picker in one form, its dialog, and the
// rename carried into the items in the same transaction.
#include "basedata/trees.h"
#include "consumables/dzyhpfl.h"
#include "consumables/dzyhpfl_add.h"
#include "consumables/itemrules.h"
#include "db/sql.h"
#include "fixture.h"
#include "items.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {
// 所有分类(办公用品(文具,办公文具),清洁用品), with ids 0, 3, 7, 8 and 5: a gap below the largest.
void seed() {
    // Each parent row (3) is inserted before its children (7 and 8), and pid 0 hangs a category
    // straight under the 所有分类 root. The largest id is 8, so the next new category is expected to
    // get 9 while 4 and 6 stay free.
    insertCategory(3, QStringLiteral("办公用品"), QStringLiteral("BGYP"), 0);
    insertCategory(5, QStringLiteral("清洁用品"), QStringLiteral("QJYP"), 0);
    insertCategory(7, QStringLiteral("文具"), QStringLiteral("WJ"), 3);
    insertCategory(8, QStringLiteral("办公文具"), QStringLiteral("BGWJ"), 3);
}

// Renders a node as its text, followed by its children's dumps in parentheses, recursing down. A
// leaf prints its text alone, so 办公用品 with two leaves becomes "办公用品(文具,办公文具)".
QString dump(const QTreeWidgetItem* item) {
    QStringList children;
    for (int i = 0; i < item->childCount(); ++i)
        children << dump(item->child(i));
    return children.isEmpty() ? item->text(0) : item->text(0) + QLatin1Char('(') + children.join(',') + ')';
}
QString dump(const Tfrmdzyhpfl& f) {
    // Only the first top-level item is dumped, so the string covers the root and everything below
    // it. A tree with no items gives an empty string.
    return f.tree()->topLevelItemCount() ? dump(f.tree()->topLevelItem(0)) : QString();
}

// "id:name:pyjm:pid" of every category, by id.
QStringList categoryRows() {
    // The SQL concatenation yields rows such as "7:文具:WJ:3". Ordering by id lets tests compare
    // whole lists before and after an action, and lets last() pick the highest id.
    return columnValues(
        DM->ADOC1(), QStringLiteral("select id||':'||fl_name||':'||pyjm||':'||pid from dzyhpfl order by id"));
}
QStringList itemCategories() {
    // Item categories ordered by item id, so a list position tells which item kept or lost a name.
    return columnValues(DM->ADOC1(), QStringLiteral("select wpfl from dzyhp order by id"));
}

void select(Tfrmdzyhpfl& f, const QString& name) {
    // Makes the node named `name` the tree's current item, which is what the form's buttons act
    // on.
    f.tree()->setCurrentItem(FindTreeNode(f.tree(), name));
}
void click(QWidget* form, const char* button) {
    // Buttons are looked up by object name, such as "BtnSave", not by caption.
    findWidget<QPushButton>(form, QLatin1String(button))->click();
}

// Answers the category dialog: types the name (and initials) and saves.
std::function<int(QDialog*)> typeAndSave(const QString& name, const QString& initials = {}) {
    // Name and initials are captured by value because the lambda runs later, when the recorder
    // meets the dialog. Returning d->result() hands back whether the save accepted the dialog.
    return [name, initials](QDialog* d) {
        findWidget<QLineEdit>(d, QStringLiteral("Edtflmc"))->setText(name);
        // Initials are typed only when given. Otherwise whatever the dialog put in Edtpyjm is
        // saved, and the ZP and XXWJ rows below depend on that.
        if (!initials.isEmpty()) findWidget<QLineEdit>(d, QStringLiteral("Edtpyjm"))->setText(initials);
        click(d, "BtnSave");
        return d->result();
    };
}

// The seeded tree as dump() prints it. It is the baseline for every case that must leave the tree
// unchanged.
const QString Seeded = QStringLiteral("所有分类(办公用品(文具,办公文具),清洁用品)");
} // namespace

// Every slot builds its own TestDb and seeds it again, so each case starts from a fresh database.
// Message boxes and modal dialogs are captured by the fixture instead of being shown.
class TestCategories : public QObject {
    Q_OBJECT
  private slots:
    // As an editor 选择 is disabled and a double click chooses nothing; as a
    // picker the hint shows and 选择 returns the node, never the root.
    void editorAndPicker() {
        TestDb t;
        seed();
        {
            // The inner braces destroy the editor before the picker is built, so the two forms
            // never coexist. false builds the form as an editor.
            Tfrmdzyhpfl editor(false);
            QCOMPARE(dump(editor), Seeded);
            QVERIFY(!findWidget<QPushButton>(&editor, QStringLiteral("BtnSelect"))->isEnabled());
            QVERIFY(findWidget<QLabel>(&editor, QStringLiteral("Lblhint"))->isHidden());
            select(editor, QStringLiteral("文具"));
            // Double-clicks at the centre of the current item's rectangle, the gesture that
            // chooses a node in picker mode.
            QTest::mouseDClick(editor.tree()->viewport(), Qt::LeftButton, {},
                               editor.tree()->visualItemRect(editor.tree()->currentItem()).center());
            // The handler is called directly because click() on a disabled QPushButton does
            // nothing. This proves the slot itself refuses to choose in editor mode.
            editor.BtnSelectClick();
            QVERIFY(editor.chosen().isEmpty());
            // A QDialog that was never accepted reports Rejected, which is 0.
            QCOMPARE(editor.result(), int(QDialog::Rejected));
        }
        Tfrmdzyhpfl picker(true);
        QVERIFY(!findWidget<QLabel>(&picker, QStringLiteral("Lblhint"))->isHidden());
        // Nothing has been selected yet, yet the refusal names the root. So pressing 选择 straight
        // away counts as choosing 所有分类.
        click(&picker, "BtnSelect");
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("【所有分类】为系统默认，不能被选择！")});
        QCOMPARE(t.messages().last().caption, QStringLiteral("错误"));
        select(picker, QStringLiteral("办公文具"));
        click(&picker, "BtnSelect");
        QCOMPARE(picker.chosen(), QStringLiteral("办公文具"));
        QCOMPARE(picker.result(), int(QDialog::Accepted));
    }

    // A new category takes the largest id + 1 (lower free numbers are not
    // reused) and hangs under the selected node, the root included.
    void addUnderSelectedNode_data() {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("row");
        // Each row gives the node to select, the expected tree and the expected newest row. In
        // both rows the id is 9, which is 8 + 1, and only the pid differs: 0 for the root, 7 for
        // 文具.
        QTest::newRow("under the root")
            << QStringLiteral("所有分类") << QStringLiteral("所有分类(办公用品(文具,办公文具),清洁用品,纸品)")
            << QStringLiteral("9:纸品:ZP:0");
        QTest::newRow("under a leaf")
            << QStringLiteral("文具") << QStringLiteral("所有分类(办公用品(文具(纸品),办公文具),清洁用品)")
            << QStringLiteral("9:纸品:ZP:7");
    }
    void addUnderSelectedNode() {
        QFETCH(QString, parent);
        QFETCH(QString, tree);
        QFETCH(QString, row);
        TestDb t;
        seed();
        Tfrmdzyhpfl f(false);
        select(f, parent);
        QString parentLabel;
        ModalRecorder modal([&](QDialog* d) {
            // The label is read before the save closes the dialog, so it shows the parent the form
            // passed in.
            parentLabel = findWidget<QLabel>(d, QStringLiteral("Lblflname"))->text();
            return typeAndSave(QStringLiteral("纸品"))(d);
        });
        click(&f, "BtnAddlb");
        // Exactly one dialog opens, and the recorder names it by object name.
        QCOMPARE(modal.opened, QStringList{QStringLiteral("frmdzyhpfl_add")});
        QCOMPARE(parentLabel, parent);
        QCOMPARE(dump(f), tree);
        QCOMPARE(categoryRows().last(), row);
        // A successful add shows no message at all.
        QVERIFY(t.messages().messages.isEmpty());
    }

    // The dialog's checks, in order; a refused save leaves the table alone.
    void dialogRefusals_data() {
        QTest::addColumn<QString>("oldName"); // empty: add
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        // Two spaces count as empty, so the name is trimmed before this first check.
        QTest::newRow("empty") << QString() << QStringLiteral("  ") << QStringLiteral("请填写分类名称！")
                               << QStringLiteral("提示");
        QTest::newRow("quote") << QString() << QStringLiteral("文'具")
                               << QStringLiteral("分类名称中不能出现引号！") << QStringLiteral("提示");
        QTest::newRow("add, taken") << QString() << QStringLiteral("清洁用品")
                                    << QStringLiteral("所填写的分类名称已经存在！请检查。")
                                    << QStringLiteral("重复");
        // Renaming 文具 to its sibling's name must be refused just like an add. Only an unchanged
        // name skips the duplicate test (see renameKeepingTheName).
        QTest::newRow("rename, taken")
            << QStringLiteral("文具") << QStringLiteral("办公文具")
            << QStringLiteral("所填写的分类名称已经存在！请检查。") << QStringLiteral("重复");
    }
    void dialogRefusals() {
        QFETCH(QString, oldName);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        TestDb t;
        seed();
        const QStringList before = categoryRows();
        // The dialog is built directly, without the form: first the parent label, then the old
        // name, which is empty for an add.
        Tfrmdzyhpfl_add d(QStringLiteral("办公用品"), oldName);
        findWidget<QLineEdit>(&d, QStringLiteral("Edtflmc"))->setText(name);
        click(&d, "BtnSave");
        QCOMPARE(t.messages().texts(), QStringList{message});
        QCOMPARE(t.messages().last().caption, caption);
        // An empty savedName marks a refused save. The unchanged row list then shows nothing
        // reached the table.
        QVERIFY(d.savedName().isEmpty());
        QCOMPARE(categoryRows(), before);
    }

    // Renaming 文具 renames the items of exactly that category in the same
    // transaction; 办公文具 and the count lines keep their names.
    void renameCarriesIntoItems() {
        TestDb t;
        seed();
        // Items 1 and 3 are in 文具 and item 2 is in 办公文具. That name contains 文具, so the rename must
        // match whole names, not substrings.
        insertItem({QStringLiteral("1"), QStringLiteral("订书机"), QStringLiteral("文具")});
        insertItem({QStringLiteral("2"), QStringLiteral("签字笔"), QStringLiteral("办公文具")});
        insertItem({QStringLiteral("3"), QStringLiteral("回形针"), QStringLiteral("文具")});
        // A count line under 文具. The rename must leave it, as the last check below shows.
        Sql::exec(t.db(),
                  QStringLiteral(
                      "insert into pdinfo (pddh, wpbh, wpfl, pdid_bak) values ('PD1', '1', '文具', '')"));
        Tfrmdzyhpfl f(false);
        select(f, QStringLiteral("文具"));
        QString shownName, shownInitials, parentLabel;
        ModalRecorder modal([&](QDialog* d) {
            shownName = findWidget<QLineEdit>(d, QStringLiteral("Edtflmc"))->text();
            shownInitials = findWidget<QLineEdit>(d, QStringLiteral("Edtpyjm"))->text();
            parentLabel = findWidget<QLabel>(d, QStringLiteral("Lblflname"))->text();
            return typeAndSave(QStringLiteral("学习文具"))(d);
        });
        click(&f, "BtnEdtlb");
        QCOMPARE(shownName, QStringLiteral("文具"));
        QCOMPARE(shownInitials, QStringLiteral("WJ"));
        QCOMPARE(parentLabel, QStringLiteral("办公用品"));
        QCOMPARE(dump(f), QStringLiteral("所有分类(办公用品(学习文具,办公文具),清洁用品)"));
        // The row keeps id 7 and parent 3; only the name and the initials change.
        QVERIFY(categoryRows().contains(QStringLiteral("7:学习文具:XXWJ:3")));
        // In item-id order, items 1 and 3 are renamed and item 2 is untouched.
        QCOMPARE(itemCategories(), (QStringList{QStringLiteral("学习文具"), QStringLiteral("办公文具"),
                                                QStringLiteral("学习文具")}));
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("select wpfl from pdinfo")).toString(),
                 QStringLiteral("文具"));
    }

    // When the items cannot be written the category keeps its name too.
    void failedRenameChangesNothing() {
        TestDb t;
        seed();
        insertItem({QStringLiteral("1"), QStringLiteral("订书机"), QStringLiteral("文具")});
        // The trigger aborts every update of dzyhp, so writing the items fails after the category
        // update may already have run.
        Sql::exec(t.db(), QStringLiteral("create trigger refuse_items before update on dzyhp "
                                         "begin select raise(abort, '物品不能修改'); end"));
        const QStringList before = categoryRows();
        QString error;
        // Called directly, so the outcome and the error text can be checked without the form. The
        // error carries the trigger's raise message.
        QCOMPARE(Items::renameCategory(QStringLiteral("文具"), QStringLiteral("学习文具"),
                                       QStringLiteral("XXWJ"), &error),
                 Items::CategoryOutcome::Failed);
        QVERIFY2(error.contains(QStringLiteral("物品不能修改")), qPrintable(error));
        // An unchanged category row shows the category update was rolled back together with the
        // failed item write.
        QCOMPARE(categoryRows(), before);
        QCOMPARE(itemCategories(), QStringList{QStringLiteral("文具")});

        // Through the form: the message is shown and the node keeps its name.
        Tfrmdzyhpfl f(false);
        select(f, QStringLiteral("文具"));
        // This time the dialog is answered directly by typeAndSave, with no inspection first.
        ModalRecorder modal(typeAndSave(QStringLiteral("学习文具")));
        click(&f, "BtnEdtlb");
        QVERIFY(t.messages().lastText().contains(QStringLiteral("物品不能修改")));
        QCOMPARE(dump(f), Seeded);
        QCOMPARE(categoryRows(), before);
    }

    // Renaming to the same name with other initials runs no duplicate test;
    // a change of letter case alone is no duplicate of itself.
    void renameKeepingTheName() {
        TestDb t;
        // No seed: a single category under the root, so categoryRows().last() is that category.
        insertCategory(1, QStringLiteral("Office"), QStringLiteral("OFFICE"), 0);
        Tfrmdzyhpfl_add same(QStringLiteral("所有分类"), QStringLiteral("Office"));
        // Only the initials change while the name equals the old one. Office exists, yet saving is
        // not refused.
        findWidget<QLineEdit>(&same, QStringLiteral("Edtpyjm"))->setText(QStringLiteral("BG"));
        click(&same, "BtnSave");
        QCOMPARE(same.savedName(), QStringLiteral("Office"));
        Tfrmdzyhpfl_add lower(QStringLiteral("所有分类"), QStringLiteral("Office"));
        // A change of letter case alone is accepted, and savedName returns the name as typed.
        findWidget<QLineEdit>(&lower, QStringLiteral("Edtflmc"))->setText(QStringLiteral("office"));
        click(&lower, "BtnSave");
        QCOMPARE(lower.savedName(), QStringLiteral("office"));
        QVERIFY(t.messages().messages.isEmpty());
        // The one row now holds the lower-case name from the second dialog.
        QCOMPARE(categoryRows().last(), QStringLiteral("1:office:OFFICE:0"));
    }

    // Rename and delete refuse an empty table and the root ("错误"); delete
    // refuses a node with children.
    void refusals_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("emptyTable");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        // The empty-table rows select no node; the other rows select the node to be refused.
        QTest::newRow("rename, empty")
            << "BtnEdtlb" << true << QString() << QStringLiteral("没有要修改的物品分类数据！")
            << QStringLiteral("提示");
        QTest::newRow("rename, root")
            << "BtnEdtlb" << false << QStringLiteral("所有分类")
            << QStringLiteral("【所有分类】为系统默认，不能被修改！") << QStringLiteral("错误");
        QTest::newRow("delete, empty")
            << "BtnDeletelb" << true << QString() << QStringLiteral("没有要删除的物品分类数据！")
            << QStringLiteral("提示");
        QTest::newRow("delete, root")
            << "BtnDeletelb" << false << QStringLiteral("所有分类")
            << QStringLiteral("【所有分类】为系统默认，不能被删除！") << QStringLiteral("错误");
        QTest::newRow("delete, children")
            << "BtnDeletelb" << false << QStringLiteral("办公用品")
            << QStringLiteral("准备删除的分类下还有子分类，不能被删除！") << QStringLiteral("错误");
    }
    void refusals() {
        QFETCH(QString, button);
        QFETCH(bool, emptyTable);
        QFETCH(QString, node);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        TestDb t;
        seed();
        Tfrmdzyhpfl f(false);
        // The rows are deleted after the form is built, so the tree still shows the seeded nodes
        // when the empty-table refusal is checked.
        if (emptyTable) Sql::exec(t.db(), QStringLiteral("delete from dzyhpfl"));
        if (!node.isEmpty()) select(f, node);
        ModalRecorder modal;
        const QStringList before = categoryRows();
        // The data column is a QString, while click() takes a char pointer to a Latin-1 object
        // name.
        click(&f, button.toLatin1().constData());
        QCOMPARE(t.messages().texts(), QStringList{message});
        QCOMPARE(t.messages().last().caption, caption);
        // A refused action opens no dialog and leaves the table as it was.
        QVERIFY(modal.opened.isEmpty());
        QCOMPARE(categoryRows(), before);
    }

    // Deleting a leaf asks first; its items keep the name and no longer
    // match a node.
    void deleteLeaf() {
        TestDb t;
        seed();
        insertItem({QStringLiteral("1"), QStringLiteral("订书机"), QStringLiteral("文具")});
        Tfrmdzyhpfl f(false);
        select(f, QStringLiteral("文具"));
        // answerNo makes the first confirmation answer No, so that click deletes nothing. The
        // second click, without it, goes through, as the next dump shows.
        t.messages().answerNo();
        click(&f, "BtnDeletelb");
        QCOMPARE(t.messages().lastText(), QStringLiteral("确实要删除物品分类【文具】吗？"));
        QCOMPARE(dump(f), Seeded);
        click(&f, "BtnDeletelb");
        QCOMPARE(dump(f), QStringLiteral("所有分类(办公用品(办公文具),清洁用品)"));
        QVERIFY(!categoryRows().contains(QStringLiteral("7:文具:WJ:3")));
        // Deleting a category does not touch the items: item 1 still names 文具.
        QCOMPARE(itemCategories(), QStringList{QStringLiteral("文具")});
    }

    // The search box selects by name or initials; a quote is refused with
    // the form's own message; no match leaves the selection.
    void search() {
        TestDb t;
        seed();
        Tfrmdzyhpfl f(false);
        auto* box = findWidget<QLineEdit>(&f, QStringLiteral("Edtsearch"));
        // setText alone, with no key events, triggers the search. Lower-case bgwj still finds
        // initials BGWJ.
        box->setText(QStringLiteral("bgwj"));
        QCOMPARE(f.selectedName(), QStringLiteral("办公文具"));
        // A part of a name, 清洁, is enough to select 清洁用品.
        box->setText(QStringLiteral("清洁"));
        QCOMPARE(f.selectedName(), QStringLiteral("清洁用品"));
        // A search with no match keeps the previous selection rather than clearing it.
        box->setText(QStringLiteral("没有"));
        QCOMPARE(f.selectedName(), QStringLiteral("清洁用品"));
        box->setText(QStringLiteral("'"));
        QCOMPARE(t.messages().texts(),
                 QStringList{QStringLiteral("查找分类栏内数值里不能出现引号，否则无法查找！")});
        // The search's refusal has its own text and the caption 失败, unlike the dialog's 提示 for
        // quotes.
        QCOMPARE(t.messages().last().caption, QStringLiteral("失败"));
    }

    // The popup entries do what the buttons do.
    void popupEntries() {
        TestDb t;
        seed();
        Tfrmdzyhpfl f(false);
        QStringList names;
        // The entries are read from the tree widget's own action list, in order, as
        // objectName=text.
        for (QAction* a : f.tree()->actions())
            names << a->objectName() + QLatin1Char('=') + a->text();
        QCOMPARE(names,
                 (QStringList{QStringLiteral("pop_addlb=新建分类"), QStringLiteral("pop_editlb=修改分类"),
                              QStringLiteral("pop_deletelb=删除分类")}));
        select(f, QStringLiteral("所有分类"));
        // Index 2 is pop_deletelb, and triggering it on the root gives the same refusal as
        // BtnDeletelb.
        f.tree()->actions().at(2)->trigger();
        QCOMPARE(t.messages().lastText(), QStringLiteral("【所有分类】为系统默认，不能被删除！"));
    }
};

// QTEST_MAIN supplies main() and the application object. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestCategories)
#include "tst_categories.moc"
