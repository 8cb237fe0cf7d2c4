// The asset category editor, its add/rename dialog and its picker mode.
#include "basedata/trees.h"
#include "basedata/zclb.h"
#include "basedata/zclb_add.h"
#include "core/share.h"
#include "db/sql.h"
#include "fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

namespace {
// 资产分类(办公设备(打印机),电子设备(计算机))
void seed(const TestDb& t) {
    // Each tuple is id, name, initials and parent id. Parent 0 is the root category, which seed
    // does not insert; SeededRows shows row 0 with parent -1 already present. 打印机 gets id 4 yet
    // hangs under 办公设备 (id 1), so the tree groups nodes by parent, not by id.
    const QList<std::tuple<int, QString, QString, int>> rows{{1, QStringLiteral("办公设备"), "BGSB", 0},
                                                             {2, QStringLiteral("电子设备"), "DZSB", 0},
                                                             {3, QStringLiteral("计算机"), "JSJ", 2},
                                                             {4, QStringLiteral("打印机"), "DYJ", 1}};
    // One parameterised INSERT per tuple; the structured binding names the four values in the
    // order of the VALUES list.
    for (const auto& [id, name, pyjm, pid] : rows)
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zcfl(id,lb_name,pyjm,pid) VALUES(?,?,?,?)"),
                  {id, name, pyjm, pid});
}

// "id:name:pyjm:pid" of every row, by id.
QStringList rows(const TestDb& t) {
    QStringList out;
    // Ordering by id makes the whole list comparable, so a test also sees renumbering; toString
    // turns the root's parent into "-1".
    QSqlQuery q = Sql::exec(t.db(), QStringLiteral("SELECT id, lb_name, pyjm, pid FROM zcfl ORDER BY id"));
    while (q.next())
        out << QStringLiteral("%1:%2:%3:%4")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString());
    return out;
}

// Renders a subtree as text: a leaf is just its label, and a parent is label(child,child) with no
// spaces. For example, 电子设备 with one child 计算机 gives 电子设备(计算机).
QString dump(const QTreeWidgetItem* item) {
    QStringList children;
    for (int i = 0; i < item->childCount(); ++i)
        children << dump(item->child(i));
    return children.isEmpty() ? item->text(0) : item->text(0) + QLatin1Char('(') + children.join(',') + ')';
}
QString dump(const Tfrmzclb& f) {
    // Only the first top-level item is rendered, so a tree with two top-level items shows just the
    // first; an empty tree gives an empty string.
    return f.tree()->topLevelItemCount() ? dump(f.tree()->topLevelItem(0)) : QString();
}

void select(Tfrmzclb& f, const QString& name) {
    // An empty name clears the current item, which the refusal rows use for the no-selection case;
    // otherwise the node is looked up by its label.
    f.tree()->setCurrentItem(name.isEmpty() ? nullptr : FindTreeNode(f.tree(), name));
}
void click(QWidget* form, const QString& button) {
    // Looks the button up by object name and clicks it, so its slot, and any modal dialog it
    // opens, has run by the time this returns.
    findWidget<QPushButton>(form, button)->click();
}

// The dump of a freshly seeded editor: the root item, both top-level categories and their single
// children.
const QString Seeded = QStringLiteral("资产分类(办公设备(打印机),电子设备(计算机))");
// What rows() returns after seed. Position equals id, so data rows edit entries by that index.
const QStringList SeededRows{QStringLiteral("0:资产分类:ZCFL:-1"), QStringLiteral("1:办公设备:BGSB:0"),
                             QStringLiteral("2:电子设备:DZSB:0"), QStringLiteral("3:计算机:JSJ:2"),
                             QStringLiteral("4:打印机:DYJ:1")};
} // namespace

// Every slot builds its own TestDb and seeds it only as far as it needs.
class TestZclb : public QObject {
    Q_OBJECT
  private slots:
    // The main window's entry checks the right; opened from there the
    // editor cannot choose, and every close rebuilds the navigation tree.
    void entryFromMainWindow_data() {
        QTest::addColumn<bool>("right");
        QTest::newRow("right held") << true;
        QTest::newRow("right refused") << false;
    }
    void entryFromMainWindow() {
        QFETCH(bool, right);
        TestDb t;
        // Clearing base_zclb for the session's current operator is what makes the entry refuse.
        if (!right)
            Sql::exec(t.db(), QStringLiteral("UPDATE operator SET base_zclb=0 WHERE czy=?"),
                      {Session().CurrentCzy});
        // The spy exists before the editor opens, so it counts a reload emitted when the dialog
        // closes.
        QSignalSpy reload(&CategoryTreeSignals::instance(), &CategoryTreeSignals::navTreeReloadRequested);
        bool selectEnabled = true;
        // Runs while the editor is shown modally: it notes whether the choose button is enabled,
        // then closes through the exit button.
        ModalRecorder modal([&](QDialog* d) {
            selectEnabled = findWidget<QPushButton>(d, QStringLiteral("BtnSelect"))->isEnabled();
            click(d, QStringLiteral("BtnExit"));
            return d->result();
        });
        OpenZclbEditor();
        // With the right held, the editor opens once, recorded by its object name; without it
        // nothing opens and only the refusal message shows.
        QCOMPARE(modal.opened, right ? QStringList{QStringLiteral("frmzclb")} : QStringList());
        QCOMPARE(t.messages().texts(),
                 right ? QStringList() : QStringList{QStringLiteral("对不起，您没有这个权限！")});
        QCOMPARE(reload.count(), right ? 1 : 0);
        // selectEnabled starts true, so this passes only if the handler ran and saw a disabled
        // button. In the refused case the handler never runs and nothing is checked.
        if (right) QVERIFY(!selectEnabled);
    }

    // As the asset card's picker: the root is refused, a category's own
    // name is returned, and closing does not rebuild the navigation tree.
    void pickerMode() {
        TestDb t;
        seed(t);
        QSignalSpy reload(&CategoryTreeSignals::instance(), &CategoryTreeSignals::navTreeReloadRequested);
        // One showing of the picker. Choosing the root is refused with a message and leaves the
        // dialog open, so a second choice of 计算机 can still close it.
        ModalRecorder modal([](QDialog* d) {
            auto* f = static_cast<Tfrmzclb*>(d);
            select(*f, QStringLiteral("资产分类"));
            click(f, QStringLiteral("BtnSelect"));
            select(*f, QStringLiteral("计算机"));
            click(f, QStringLiteral("BtnSelect"));
            return d->result();
        });
        // choose() returns the chosen category's own label, not a path.
        QCOMPARE(Tfrmzclb::choose(), QStringLiteral("计算机"));
        // Exactly one message is expected; the successful choice adds none.
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("【资产分类】为系统默认，不能被选择！")});
        QCOMPARE(t.messages().last().caption, QStringLiteral("错误"));
        // In picker mode, closing leaves the navigation tree alone, unlike the main-window entry.
        QCOMPARE(reload.count(), 0);
    }

    // Rename, delete and choose refuse an empty tree and the root.
    void refusals_data() {
        // button is the object name to click; emptyTable empties zcfl first; node is the label to
        // select, or empty for none; message and caption describe the single message expected.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("emptyTable");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::newRow("rename, empty")
            << "BtnEdtlb" << true << QString() << QStringLiteral("没有要修改的资产分类数据！")
            << QStringLiteral("提示");
        QTest::newRow("rename, root")
            << "BtnEdtlb" << false << QStringLiteral("资产分类")
            << QStringLiteral("【资产分类】为系统默认，不能被修改！") << QStringLiteral("错误");
        QTest::newRow("delete, empty")
            << "BtnDeletelb" << true << QString() << QStringLiteral("没有要删除的资产分类数据！")
            << QStringLiteral("提示");
        QTest::newRow("delete, root")
            << "BtnDeletelb" << false << QStringLiteral("资产分类")
            << QStringLiteral("【资产分类】为系统默认，不能被删除！") << QStringLiteral("错误");
        // 电子设备 still holds 计算机, so the delete is refused without any yes/no question, since only
        // one message is shown.
        QTest::newRow("delete, children")
            << "BtnDeletelb" << false << QStringLiteral("电子设备")
            << QStringLiteral("所删除的资产分类下还有子类别，不能被删除！") << QStringLiteral("错误");
        // There is no root-choice row here; pickerMode covers that refusal.
        QTest::newRow("choose, empty")
            << "BtnSelect" << true << QString() << QStringLiteral("没有可以选择的资产分类！")
            << QStringLiteral("提示");
    }
    void refusals() {
        QFETCH(QString, button);
        QFETCH(bool, emptyTable);
        QFETCH(QString, node);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        TestDb t;
        seed(t);
        // Deleting without a WHERE clause also removes the root row, so the editor loads no items
        // at all.
        if (emptyTable) Sql::exec(t.db(), QStringLiteral("DELETE FROM zcfl"));
        // Rows before the click, so the check below proves that the refusal wrote nothing.
        const QStringList before = rows(t);
        Tfrmzclb f(true);
        select(f, node);
        ModalRecorder modal;
        click(&f, button);
        QCOMPARE(t.messages().texts(), QStringList{message});
        QCOMPARE(t.messages().last().caption, caption);
        // A recorder without a handler: no refusal may open the add/rename dialog.
        QVERIFY(modal.opened.isEmpty());
        QCOMPARE(rows(t), before);
        // The form's result stays Rejected after the refusal.
        QCOMPARE(f.result(), int(QDialog::Rejected));
    }

    void add_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials"); // typed over the computed ones unless null
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("row"); // the row added
        // " a座 " is trimmed to a座, and the initials computed from it show as AZ. The new row takes
        // id 5 and parent 2, the selected 电子设备.
        QTest::newRow("under the selected node, initials upper-cased")
            << QStringLiteral(" a座 ") << QString() << QString()
            << QStringLiteral("资产分类(办公设备(打印机),电子设备(计算机,a座))")
            << QStringLiteral("5:a座:AZ:2");
        // Initials typed over the computed ones are stored exactly as typed.
        QTest::newRow("hand-typed initials")
            << QStringLiteral("显示器") << QStringLiteral("XSQ1") << QString()
            << QStringLiteral("资产分类(办公设备(打印机),电子设备(计算机,显示器))")
            << QStringLiteral("5:显示器:XSQ1:2");
        // Failure rows expect the tree and table to stay unchanged, hence Seeded and an empty row.
        QTest::newRow("empty name") << QStringLiteral("  ") << QString()
                                    << QStringLiteral("请填写资产分类名称！") << Seeded << QString();
        QTest::newRow("quote in name")
            << QStringLiteral("a'b") << QString() << QStringLiteral("资产分类名称中不能出现引号！") << Seeded
            << QString();
        QTest::newRow("quote in initials")
            << QStringLiteral("显示器") << QStringLiteral("X'Q") << QStringLiteral("拼音简码中不能出现引号！")
            << Seeded << QString();
        // 打印机 already exists under another parent, so names must be unique across the whole tree,
        // not only among siblings.
        QTest::newRow("duplicate") << QStringLiteral("打印机") << QString()
                                   << QStringLiteral("所填写的资产分类名称已经存在！请检查。") << Seeded
                                   << QString();
    }
    void add() {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QFETCH(QString, message);
        QFETCH(QString, tree);
        QFETCH(QString, row);
        TestDb t;
        seed(t);
        Tfrmzclb f(false);
        // The selected node becomes the parent of the new category, and the dialog shows its
        // label.
        select(f, QStringLiteral("电子设备"));
        QString parentShown, initialsShown;
        // Fills the add dialog. It sets the name first so the computed initials can be read back,
        // types initials only when the row gives them, then saves.
        ModalRecorder modal([&](QDialog* d) {
            parentShown = findWidget<QLabel>(d, QStringLiteral("Lblzclbname"))->text();
            findWidget<QLineEdit>(d, QStringLiteral("Edtzclb"))->setText(name);
            auto* pyjm = findWidget<QLineEdit>(d, QStringLiteral("Edtpyjm"));
            initialsShown = pyjm->text();
            // isNull, not isEmpty: only a null QString in the data means "keep the computed
            // initials".
            if (!initials.isNull()) pyjm->setText(initials);
            click(d, QStringLiteral("BtnSave"));
            return d->result();
        });
        click(&f, QStringLiteral("BtnAddlb"));
        QCOMPARE(modal.opened, QStringList{QStringLiteral("frmzclb_add")});
        QCOMPARE(parentShown, QStringLiteral("电子设备"));
        // Successful rows give a null message, so the last text must be empty.
        QCOMPARE(t.messages().lastText(), message);
        QCOMPARE(dump(f), tree);
        // The new row, if any, has the highest id and so comes after all seeded rows.
        QCOMPARE(rows(t), row.isEmpty() ? SeededRows : SeededRows + QStringList{row});
        // Only the trimmed-name row checks the computed initials.
        if (name == QLatin1String(" a座 ")) QCOMPARE(initialsShown, QStringLiteral("AZ"));
        if (name == QLatin1String("打印机")) {
            QCOMPARE(t.messages().last().caption, QStringLiteral("重复"));
            QCOMPARE(t.messages().last().icon, MsgIcon::Error);
        }
    }

    // Enter in the name goes on to the initials; Enter there saves.
    void enterSaves() {
        TestDb t;
        seed(t);
        Tfrmzclb f(false);
        // Starts true, so the check below fails unless the handler ran and found the dialog not
        // yet accepted after the first Enter.
        bool savedByFirstEnter = true;
        ModalRecorder modal([&](QDialog* d) {
            auto* name = findWidget<QLineEdit>(d, QStringLiteral("Edtzclb"));
            name->setText(QStringLiteral("扫描仪"));
            // Return in the name edit moves on to the initials instead of saving.
            QTest::keyClick(name, Qt::Key_Return);
            savedByFirstEnter = d->result() == QDialog::Accepted;
            QTest::keyClick(findWidget<QLineEdit>(d, QStringLiteral("Edtpyjm")), Qt::Key_Return);
            return d->result();
        });
        click(&f, QStringLiteral("BtnAddlb"));
        QVERIFY(!savedByFirstEnter);
        // Nothing was selected, so the category is added under the root (pid 0), with initials
        // computed as SMY.
        QCOMPARE(rows(t).last(), QStringLiteral("5:扫描仪:SMY:0"));
        // It is appended as the root's last child, after both seeded categories.
        QCOMPARE(dump(f), QStringLiteral("资产分类(办公设备(打印机),电子设备(计算机),扫描仪)"));
    }

    void rename_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("after");
        // Index 3 of SeededRows is id 3, 计算机. A new name also recomputes its initials: 电脑 gives
        // DN.
        QStringList renamed = SeededRows;
        renamed[3] = QStringLiteral("3:电脑:DN:2");
        QStringList same = SeededRows;
        // Keeping the same name keeps the stored initials JSJ, so the rows come out unchanged.
        same[3] = QStringLiteral("3:计算机:JSJ:2");
        QTest::newRow("new name") << QStringLiteral("电脑") << QString() << renamed;
        QTest::newRow("same name") << QStringLiteral("计算机") << QString() << same;
        // Another category's name is refused, and nothing changes.
        QTest::newRow("name of another")
            << QStringLiteral("办公设备") << QStringLiteral("所填写的资产分类名称已经存在！请检查。")
            << SeededRows;
    }
    void rename() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QStringList, after);
        TestDb t;
        seed(t);
        Tfrmzclb f(false);
        // Renaming works on the selected node, and the dialog shows that node's parent label.
        select(f, QStringLiteral("计算机"));
        QString parentShown, nameShown, initialsShown;
        ModalRecorder modal([&](QDialog* d) {
            parentShown = findWidget<QLabel>(d, QStringLiteral("Lblzclbname"))->text();
            auto* edit = findWidget<QLineEdit>(d, QStringLiteral("Edtzclb"));
            nameShown = edit->text();
            initialsShown = findWidget<QLineEdit>(d, QStringLiteral("Edtpyjm"))->text();
            edit->setText(name);
            click(d, QStringLiteral("BtnSave"));
            return d->result();
        });
        click(&f, QStringLiteral("BtnEdtlb"));
        QCOMPARE(parentShown, QStringLiteral("电子设备"));
        QCOMPARE(nameShown, QStringLiteral("计算机"));
        QCOMPARE(initialsShown, QStringLiteral("JSJ")); // the stored initials, not recomputed
        QCOMPARE(t.messages().lastText(), message);
        QCOMPARE(rows(t), after);
        // On success the selected node shows the new name; on refusal it keeps the old one.
        QCOMPARE(f.selectedName(), message.isEmpty() ? name : QStringLiteral("计算机"));
    }

    // Names compare without letter case: a change of case only is no
    // duplicate of the category itself, yet another's name in other letters
    // is taken.
    void renameChangingLetterCase() {
        TestDb t;
        seed(t);
        // Gives 计算机 a Latin name so that letter case can be tested.
        Sql::exec(t.db(), QStringLiteral("UPDATE zcfl SET lb_name='pc' WHERE id=3"));
        Tfrmzclb f(false);
        // The handler reads typed by reference each time the dialog opens, so one recorder serves
        // both renames.
        QString typed;
        ModalRecorder modal([&](QDialog* d) {
            findWidget<QLineEdit>(d, QStringLiteral("Edtzclb"))->setText(typed);
            click(d, QStringLiteral("BtnSave"));
            return d->result();
        });
        select(f, QStringLiteral("pc"));
        typed = QStringLiteral("PC");
        click(&f, QStringLiteral("BtnEdtlb"));
        // pc to PC matches only the category itself, so no message appears at all.
        QVERIFY(t.messages().messages.isEmpty());
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT lb_name FROM zcfl WHERE id=3")).toString(),
                 QStringLiteral("PC"));
        QCOMPARE(f.selectedName(), QStringLiteral("PC"));
        select(f, QStringLiteral("打印机"));
        typed = QStringLiteral("Pc");
        click(&f, QStringLiteral("BtnEdtlb"));
        // 打印机 to Pc matches PC, now another category's name, when case is ignored.
        QCOMPARE(t.messages().lastText(), QStringLiteral("所填写的资产分类名称已经存在！请检查。"));
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT lb_name FROM zcfl WHERE id=4")).toString(),
                 QStringLiteral("打印机"));
    }

    // A category whose parent has a larger id (as an older save may leave
    // them) stands under that parent in the editor and is saved under it.
    void parentWithLargerIdHoldsItsChild() {
        TestDb t;
        // This local rows shadows the helper of the same name, which is why the helper is called
        // as ::rows below. 计算机 (id 1) names 电子设备 (id 5) as its parent.
        const QList<std::tuple<int, QString, QString, int>> rows{{1, QStringLiteral("计算机"), "JSJ", 5},
                                                                 {3, QStringLiteral("打印机"), "DYJ", 0},
                                                                 {5, QStringLiteral("电子设备"), "DZSB", 0}};
        for (const auto& [id, name, pyjm, pid] : rows)
            Sql::exec(t.db(), QStringLiteral("INSERT INTO zcfl(id,lb_name,pyjm,pid) VALUES(?,?,?,?)"),
                      {id, name, pyjm, pid});
        Tfrmzclb f(false);
        // Top-level items follow id order (打印机 3 before 电子设备 5), and 计算机 still ends up under its
        // parent.
        QCOMPARE(dump(f), QStringLiteral("资产分类(打印机,电子设备(计算机))"));
        // Save asks for confirmation, so the yes answer must be queued before the click.
        t.messages().answerYes();
        click(&f, QStringLiteral("BtnSave"));
        QCOMPARE(t.messages().lastText(), QStringLiteral("资产分类信息保存成功！"));
        // Rows are saved in display order: 打印机 1, 电子设备 2, and 计算机 3 with parent 2. The root keeps
        // id 0 and pid -1.
        QCOMPARE(::rows(t),
                 (QStringList{QStringLiteral("0:资产分类:ZCFL:-1"), QStringLiteral("1:打印机:DYJ:0"),
                              QStringLiteral("2:电子设备:DZSB:0"), QStringLiteral("3:计算机:JSJ:2")}));
    }

    void deleteLeaf_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deleteLeaf() {
        QFETCH(bool, yes);
        TestDb t;
        seed(t);
        Tfrmzclb f(false);
        select(f, QStringLiteral("计算机"));
        // The answer is queued before the click because the delete asks a yes/no question.
        if (yes)
            t.messages().answerYes();
        else
            t.messages().answerNo();
        click(&f, QStringLiteral("BtnDeletelb"));
        QCOMPARE(t.messages().last().text, QStringLiteral("确实要删除资产分类【计算机】吗？"));
        QVERIFY(t.messages().last().question);
        QStringList after = SeededRows;
        // Yes removes id 3 only; the other rows keep their ids.
        if (yes) after.removeAt(3);
        QCOMPARE(rows(t), after);
        // The tree drops the node at once, leaving 电子设备 as a leaf.
        QCOMPARE(dump(f), yes ? QStringLiteral("资产分类(办公设备(打印机),电子设备)") : Seeded);
    }

    // Dragging 办公设备 onto 电子设备 and saving renumbers every row in
    // display order, recomputes the initials (unchanged case) and closes.
    void dragAndSave() {
        TestDb t;
        seed(t);
        // Stored initials XX differ from the computed JSJ, to show that the save recomputes them.
        Sql::exec(t.db(), QStringLiteral("UPDATE zcfl SET pyjm='XX' WHERE id=3"));
        // a座 sits under the root with initials AZ; after the save it reads aZ, because the
        // recomputation keeps the name's letter case.
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zcfl(id,lb_name,pyjm,pid) VALUES(5,'a座','AZ',0)"));
        QSignalSpy reload(&CategoryTreeSignals::instance(), &CategoryTreeSignals::navTreeReloadRequested);
        Tfrmzclb f(false);
        QTreeWidget* tree = f.tree();
        QTreeWidgetItem* office = FindTreeNode(tree, QStringLiteral("办公设备"));
        QTreeWidgetItem* electronic = FindTreeNode(tree, QStringLiteral("电子设备"));
        // Onto itself or a descendant, or onto nothing: it stays.
        QVERIFY(!f.moveNode(office, office));
        QVERIFY(!f.moveNode(office, FindTreeNode(tree, QStringLiteral("打印机"))));
        QVERIFY(!f.moveNode(office, nullptr));
        // A valid move appends 办公设备 and its subtree as the last child of 电子设备.
        QVERIFY(f.moveNode(office, electronic));
        QCOMPARE(dump(f), QStringLiteral("资产分类(电子设备(计算机,办公设备(打印机)),a座)"));
        t.messages().answerYes();
        click(&f, QStringLiteral("BtnSave"));
        QCOMPARE(t.messages().texts(), (QStringList{QStringLiteral("确实要保存资产分类信息吗？"),
                                                    QStringLiteral("资产分类信息保存成功！")}));
        // Depth-first numbering of the new tree: 电子设备 1; 计算机 2 and 办公设备 3 under 1; 打印机 4 under 3;
        // a座 5 under the root.
        QCOMPARE(rows(t),
                 (QStringList{QStringLiteral("0:资产分类:ZCFL:-1"), QStringLiteral("1:电子设备:DZSB:0"),
                              QStringLiteral("2:计算机:JSJ:1"), QStringLiteral("3:办公设备:BGSB:1"),
                              QStringLiteral("4:打印机:DYJ:3"), QStringLiteral("5:a座:aZ:0")}));
        // The successful save closes the form as accepted and emits one reload request.
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(reload.count(), 1);
    }

    void nothingWrittenWithoutSave_data() {
        QTest::addColumn<bool>("answerNo");
        QTest::newRow("closed") << false;
        QTest::newRow("save answered no") << true;
    }
    void nothingWrittenWithoutSave() {
        QFETCH(bool, answerNo);
        TestDb t;
        seed(t);
        {
            // The inner scope destroys this form before the table is checked and a new editor
            // loads it.
            Tfrmzclb f(false);
            // The move changes only the tree in memory.
            QVERIFY(f.moveNode(FindTreeNode(f.tree(), QStringLiteral("计算机")),
                               FindTreeNode(f.tree(), QStringLiteral("打印机"))));
            if (answerNo) {
                t.messages().answerNo();
                click(&f, QStringLiteral("BtnSave"));
            }
            // Exiting without a save, or after declining the save, writes nothing.
            click(&f, QStringLiteral("BtnExit"));
        }
        QCOMPARE(rows(t), SeededRows);
        // A fresh editor built from the table shows the seeded shape, so the move was not kept.
        Tfrmzclb again(false);
        QCOMPARE(dump(again), Seeded);
    }

    // A failing save rolls the whole rewrite back and keeps the form open.
    void failedSaveRollsBack() {
        TestDb t;
        seed(t);
        // The trigger aborts only the insert of a row named 打印机, so the save fails partway through
        // writing the rows.
        Sql::exec(t.db(),
                  QStringLiteral("CREATE TRIGGER no_printers BEFORE INSERT ON zcfl WHEN NEW.lb_name='打印机' "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        Tfrmzclb f(false);
        t.messages().answerYes();
        click(&f, QStringLiteral("BtnSave"));
        QCOMPARE(t.messages().last().icon, MsgIcon::Error);
        // The error shown carries the database's own message.
        QVERIFY(t.messages().lastText().contains(QStringLiteral("refused")));
        // Unchanged rows mean that writes done before the failure were undone.
        QCOMPARE(rows(t), SeededRows);
        // The form stays open as Rejected, and its tree keeps the seeded shape.
        QCOMPARE(f.result(), int(QDialog::Rejected));
        QCOMPARE(dump(f), Seeded);
    }

    // Rows whose parent was missing were placed under the root on loading;
    // the save writes them there, and a tree without the root loses nothing.
    void saveWithoutRootKeepsEveryNode() {
        TestDb t;
        seed(t);
        // Removes the root row, so both top-level categories point at a missing parent.
        Sql::exec(t.db(), QStringLiteral("DELETE FROM zcfl WHERE id=0"));
        Tfrmzclb f(false);
        // They load as two top-level items, with no root item.
        QCOMPARE(f.tree()->topLevelItemCount(), 2);
        t.messages().answerYes();
        click(&f, QStringLiteral("BtnSave"));
        // The save writes root row 0 back and places both under it, numbered depth-first: 办公设备 1,
        // 打印机 2, 电子设备 3, 计算机 4.
        QCOMPARE(rows(t),
                 (QStringList{QStringLiteral("0:资产分类:ZCFL:-1"), QStringLiteral("1:办公设备:BGSB:0"),
                              QStringLiteral("2:打印机:DYJ:1"), QStringLiteral("3:电子设备:DZSB:0"),
                              QStringLiteral("4:计算机:JSJ:3")}));
    }
};

// QTEST_MAIN supplies main() and runs every private slot; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestZclb)
#include "tst_zclb.moc"
