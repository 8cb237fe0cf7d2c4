// The item dialog: code proposals, the checks at saving in their order, the
// add loop, modify with its code rules and steps through the list, and the
// category picker; with the item rules underneath.
#include "consumables/dzyhpfl.h"
#include "consumables/dzyhpgl_add.h"
#include "consumables/itemrules.h"
#include "core/share.h"
#include "db/sql.h"
#include "fixture.h"
#include "itemlist.h"
#include "items.h"
#include "widgets/datagrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// Drives the Tfrmdzyhpgl_add dialog through its named child widgets, each test on its own TestDb.
// Each test checks what the dialog shows, the messages recorded in t.messages() and the dzyhp rows
// read back through itemRows. Every test fills a DataGrid with showItems before it builds the
// dialog on that grid, passing true to add and false to modify. In modify mode the controls are
// read from the grid's current row; in add mode a saved item appears in that grid. Text goes in
// through edit and fill, buttons are pressed by object name, and the picker's modal loop is played
// by a ModalRecorder callback.
QLineEdit* edit(QWidget* w, const char* name) {
    return findWidget<QLineEdit>(w, QLatin1String(name));
}
// Finds push buttons only; the BtnAutoID and EdtwpflButton tool buttons are clicked through
// findWidget<QToolButton> directly.
void click(QWidget* w, const char* name) {
    findWidget<QPushButton>(w, QLatin1String(name))->click();
}

// "wpbh|wpmc|pyjm|wpfl|txm|ggxh|dw|cd|ysdj|kcsl|kcsx|kcxx|cbj|bz" of every item, by id.
QStringList itemRows() {
    // The fields are joined with '|' inside the query so each item compares as one string; an
    // empty field leaves two bars side by side, as in the row checked at the end of
    // modifyAndSteps.
    return columnValues(
        DM->ADOC1(),
        QStringLiteral("select wpbh||'|'||wpmc||'|'||pyjm||'|'||wpfl||'|'||txm||'|'||ggxh||'|'||"
                       "dw||'|'||cd||'|'||ysdj||'|'||kcsl||'|'||kcsx||'|'||kcxx||'|'||cbj||'|'||bz "
                       "from dzyhp order by id"));
}

// Sets the boxes in the order of names, starting with the code; v may hold at most nine values. A
// shorter list leaves the later boxes as they were, which the two-value fill in addLoops relies
// on.
void fill(Tfrmdzyhpgl_add& d, const QStringList& v) {
    const char* names[] = {"Edtwpbh", "Edtwpmc", "Edttxm",  "Edtggxh", "Edtcd",
                           "Edtysdj", "Edtkcsx", "Edtkcxx", "Edtbz"};
    for (int i = 0; i < v.size(); ++i)
        edit(&d, names[i])->setText(v[i]);
}
} // namespace

class TestItemDialog : public QObject {
    Q_OBJECT
  private slots:
    // The proposal follows the item added last (by id), padded to the width
    // and never cut; a code that is no whole number leaves the box alone.
    void codeProposal_data() {
        // Worked cases at width 4: the newest code 0099 gives 99 + 1 = 100, padded to 0100; 9999
        // gives 10000, five digits kept whole rather than cut to four. Width 6 pads 13 to 000013.
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("codes"); // in the order added
        QTest::addColumn<QString>("code");      // the box afterwards (it held "X")
        // With no item the proposal is 1, padded to 0001.
        QTest::newRow("empty table") << 4 << QStringList() << QStringLiteral("0001");
        QTest::newRow("0099") << 4 << QStringList{QStringLiteral("0099")} << QStringLiteral("0100");
        QTest::newRow("9999 not cut") << 4 << QStringList{QStringLiteral("9999")} << QStringLiteral("10000");
        QTest::newRow("A12 leaves the box") << 4 << QStringList{QStringLiteral("A12")} << QStringLiteral("X");
        // 0500 is the larger code but 0099 has the higher id, so the proposal is 0100, not 0501.
        QTest::newRow("newest, not largest")
            << 4 << QStringList{QStringLiteral("0500"), QStringLiteral("0099")} << QStringLiteral("0100");
        // The newest code B1 is not a whole number, so the box keeps X although the older 0007
        // would have given 0008.
        QTest::newRow("newest has a letter")
            << 4 << QStringList{QStringLiteral("0007"), QStringLiteral("B1")} << QStringLiteral("X");
        QTest::newRow("width 6") << 6 << QStringList{QStringLiteral("12")} << QStringLiteral("000013");
    }
    void codeProposal() {
        QFETCH(int, width);
        QFETCH(QStringList, codes);
        QFETCH(QString, code);
        TestDb t;
        // wpid_length in baseset is the width the proposal is padded to; it is set before the
        // dialog is built.
        Sql::exec(t.db(), QStringLiteral("update baseset set wpid_length=?"), {width});
        // Inserted in list order, so the last entry gets the highest id and counts as the newest.
        for (const QString& c : codes)
            insertItem({c, QStringLiteral("物品")});
        DataGrid list;
        showItems(list);
        Tfrmdzyhpgl_add d(true, &list);
        // X marks the box, so a code that yields no proposal shows as the unchanged X.
        edit(&d, "Edtwpbh")->setText(QStringLiteral("X"));
        findWidget<QToolButton>(&d, QStringLiteral("BtnAutoID"))->click();
        QCOMPARE(edit(&d, "Edtwpbh")->text(), code);
        // Even a code that is no whole number brings no message; the button then does nothing.
        QVERIFY(t.messages().messages.isEmpty());
    }

    // Each refusal shows its message and writes nothing; the checks run in
    // the dialog's order (the first failing one speaks).
    void refusals_data() {
        QTest::addColumn<QStringList>(
            "values"); // code, name, barcode, model, origin, price, upper, lower, remarks
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        // Only code, name, price and the two limits vary; barcode, model, origin and remarks stay
        // empty, so every case turns on the checks for those five.
        const auto row = [](const QString& code, const QString& name, const QString& price,
                            const QString& upper, const QString& lower) {
            return QStringList{code, name, QString(), QString(), QString(), price, upper, lower, QString()};
        };
        // The blank-field checks and the taken code use the Information icon; the format and size
        // checks use the Error icon.
        const int info = int(MsgIcon::Information), error = int(MsgIcon::Error);
        // Two spaces count as blank, so the code is trimmed before the empty check.
        QTest::newRow("code blank") << row(QStringLiteral("  "), QString(), QString(), QString(), QString())
                                    << QStringLiteral("物品编号不能为空！") << QStringLiteral("提示") << info;
        // The quote check comes after the blank check and before any other field is looked at.
        QTest::newRow("code quote") << row(QStringLiteral("A'1"), QString(), QString(), QString(), QString())
                                    << QStringLiteral("物品编号中不能出现引号！") << QStringLiteral("提示")
                                    << info;
        QTest::newRow("name empty") << row(QStringLiteral("A1"), QStringLiteral(" "), QString(), QString(),
                                           QString())
                                    << QStringLiteral("物品名称不能为空！") << QStringLiteral("提示") << info;
        // The price box starts at 0 in add mode; the empty string set by fill replaces that 0.
        QTest::newRow("price empty") << row(QStringLiteral("A1"), QStringLiteral("笔"), QString(), QString(),
                                            QString())
                                     << QStringLiteral("预设单价不能为空！") << QStringLiteral("提示")
                                     << info;
        // Emptiness of price, upper and lower is checked in that order, all before any number
        // format.
        QTest::newRow("upper empty") << row(QStringLiteral("A1"), QStringLiteral("笔"), QStringLiteral("1"),
                                            QString(), QString())
                                     << QStringLiteral("库存上限不能为空！") << QStringLiteral("提示")
                                     << info;
        QTest::newRow("lower empty") << row(QStringLiteral("A1"), QStringLiteral("笔"), QStringLiteral("1"),
                                            QStringLiteral("1"), QString())
                                     << QStringLiteral("库存下限不能为空！") << QStringLiteral("提示")
                                     << info;
        // Every field is filled from here on, so only the format and duplicate checks can refuse.
        QTest::newRow("price no amount")
            << row(QStringLiteral("A1"), QStringLiteral("笔"), QStringLiteral("1.2.3"), QStringLiteral("1"),
                   QStringLiteral("1"))
            << QStringLiteral("输入的不是货币型数据！请检查。") << QStringLiteral("提示") << error;
        // 2147483648 is 2^31, one past the largest 32-bit int 2147483647, which addLoops saves.
        QTest::newRow("upper past 32 bits")
            << row(QStringLiteral("A1"), QStringLiteral("笔"), QStringLiteral("1"),
                   QStringLiteral("2147483648"), QStringLiteral("1"))
            << QStringLiteral("输入的数据已经超过整型数据长度！整型数据长度只有10位。")
            << QStringLiteral("提示") << error;
        // The upper limit 1 passes, so the eleven-digit lower limit is the one that speaks, with
        // the same text as for the upper limit.
        QTest::newRow("lower past 32 bits")
            << row(QStringLiteral("A1"), QStringLiteral("笔"), QStringLiteral("1"), QStringLiteral("1"),
                   QStringLiteral("99999999999"))
            << QStringLiteral("输入的数据已经超过整型数据长度！整型数据长度只有10位。")
            << QStringLiteral("提示") << error;
        // a01 differs from the stored A01 only in letter case and is still taken; this check runs
        // last, after every field passed, and has its own caption.
        QTest::newRow("code taken, other case")
            << row(QStringLiteral("a01"), QStringLiteral("笔"), QStringLiteral("1"), QStringLiteral("1"),
                   QStringLiteral("1"))
            << QStringLiteral("该物品编号已存在！请重新输入。") << QStringLiteral("编号重复") << info;
    }
    void refusals() {
        QFETCH(QStringList, values);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        TestDb t;
        // The existing A01 is what the last case clashes with.
        insertItem({QStringLiteral("A01"), QStringLiteral("旧物品")});
        // Snapshot taken before the dialog opens, compared after the refusal to show that nothing
        // was written.
        const QStringList before = itemRows();
        DataGrid list;
        showItems(list);
        Tfrmdzyhpgl_add d(true, &list);
        fill(d, values);
        click(&d, "BtnSave");
        // Exactly one message: the first failing check stops the save.
        QCOMPARE(t.messages().texts(), QStringList{message});
        QCOMPARE(t.messages().last().caption, caption);
        QCOMPARE(int(t.messages().last().icon), icon);
        QCOMPARE(itemRows(), before);
        // The fields keep what was typed.
        QCOMPARE(edit(&d, "Edtwpbh")->text(), values[0]);
    }

    // A name with a quote is stored as typed; limits up to the 32-bit edge
    // are accepted (a negative one is not: see the typed values test); the stock and cost price are not
    // written; the dialog stays open, cleared (the category too) for the next item.
    void addLoops() {
        TestDb t;
        // Two units, so the unit box lists exactly these two.
        Sql::exec(t.db(), QStringLiteral("insert into jldw_set (jldw) values ('个'), ('盒')"));
        DataGrid list;
        showItems(list);
        Tfrmdzyhpgl_add d(true, &list);
        QCOMPARE(d.windowTitle(), QStringLiteral("新增低值易耗品资料"));
        QCOMPARE(findWidget<QComboBox>(&d, QStringLiteral("Edtdw"))->count(), 2);
        // The step buttons are hidden while adding.
        for (const char* nav : {"Btnfirst", "Btnpre", "Btnnext", "Btnlast"})
            QVERIFY(findWidget<QPushButton>(&d, QLatin1String(nav))->isHidden());
        QCOMPARE(edit(&d, "Edtysdj")->text(), QStringLiteral("0"));
        // The root name is accepted as a category when set directly, unlike through the picker in
        // categoryPicker.
        d.setCategory(QStringLiteral("所有分类"));
        // Code and remarks carry spaces that are trimmed on save. 12.3456 is stored times 10000,
        // as 123456, and 2147483647 is the largest upper limit the 32-bit check lets through.
        fill(d, {QStringLiteral(" 0001 "), QStringLiteral("O'Neil 订书机"), QStringLiteral("690"),
                 QStringLiteral("12号"), QStringLiteral("上海"), QStringLiteral("12.3456"),
                 QStringLiteral("2147483647"), QStringLiteral("0"), QStringLiteral(" 备注 ")});
        findWidget<QComboBox>(&d, QStringLiteral("Edtdw"))->setCurrentText(QStringLiteral("盒"));
        // The initials follow the name as it is typed: latin letters upper-cased, the quote and
        // the space kept, each Chinese character giving one letter.
        QCOMPARE(edit(&d, "Edtpyjm")->text(), QStringLiteral("O'NEIL DSJ"));
        click(&d, "BtnSave");
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("低值易耗品资料添加成功！")});
        // In itemRows order: the unit 盒 comes from the box, kcsl and cbj are 0 though never typed,
        // and bz is trimmed.
        QCOMPARE(itemRows(),
                 QStringList{QStringLiteral("0001|O'Neil 订书机|O'NEIL DSJ|所有分类|690|12号|盒|上海|"
                                            "123456|0|2147483647|0|0|备注")});
        // The category box is cleared too, so the next item starts with none.
        for (const char* cleared :
             {"Edtwpbh", "Edtwpmc", "Edtpyjm", "Edtwpfl", "Edttxm", "Edtggxh", "Edtcd", "Edtbz"})
            QVERIFY2(edit(&d, cleared)->text().isEmpty(), cleared);
        // The price and both limits go back to 0, not to empty.
        for (const char* zero : {"Edtysdj", "Edtkcsx", "Edtkcxx"})
            QCOMPARE(edit(&d, zero)->text(), QStringLiteral("0"));
        // The list shows the new row at once and makes it current.
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(list.currentValue(QStringLiteral("wpbh")).toString(), QStringLiteral("0001"));

        // Only code and name are typed; the price and limits still hold the 0 left by the reset,
        // so the save passes the empty checks.
        fill(d, {QStringLiteral("0002"), QStringLiteral("笔")});
        click(&d, "BtnSave");
        QCOMPARE(list.rowCount(), 2);
        // The category cleared after the first save stays empty for the second item.
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("select wpfl from dzyhp where wpbh='0002'")).toString(),
                 QString());
    }

    // The initials follow every change of the name, over a hand edit.
    void initialsFollowTheName() {
        TestDb t;
        DataGrid list;
        showItems(list);
        Tfrmdzyhpgl_add d(true, &list);
        // Each Chinese character gives its initial: 签字笔 becomes QZB.
        edit(&d, "Edtwpmc")->setText(QStringLiteral("签字笔"));
        QCOMPARE(edit(&d, "Edtpyjm")->text(), QStringLiteral("QZB"));
        edit(&d, "Edtpyjm")->setText(QStringLiteral("HAND"));
        // Changing the name overwrites the hand-typed HAND, and the added a is upper-cased to A.
        edit(&d, "Edtwpmc")->setText(QStringLiteral("签字笔a"));
        QCOMPARE(edit(&d, "Edtpyjm")->text(), QStringLiteral("QZBA"));
        // A blank name leaves the initials as they last were.
        edit(&d, "Edtwpmc")->setText(QStringLiteral("  "));
        QCOMPARE(edit(&d, "Edtpyjm")->text(), QStringLiteral("QZBA"));
    }

    // Modify: the controls come from the current row (price as plain
    // currency text), the code may stay or change, and the steps move through
    // the list.
    void modifyAndSteps() {
        TestDb t;
        // From the row checked at the end, these numbers land as kcsl 5, kcsx 10, kcxx 2 and cbj
        // 0.
        const qint64 first = insertItem(
            {QStringLiteral("0001"), QStringLiteral("订书机"), QStringLiteral("文具"), 5, 10, 2, 0});
        // ysdj holds the price times 10000. DSJ-OLD is not what the name would give, so the test
        // can see that the dialog shows the stored initials.
        Sql::exec(t.db(), QStringLiteral("update dzyhp set ysdj=125000, pyjm='DSJ-OLD' where id=?"), {first});
        insertItem({QStringLiteral("0002"), QStringLiteral("签字笔")});
        DataGrid list;
        showItems(list);
        // The grid's current row is the first, 0001, which the controls are read from.
        Tfrmdzyhpgl_add d(false, &list);
        QCOMPARE(d.windowTitle(), QStringLiteral("修改低值易耗品资料"));
        QVERIFY(findWidget<QToolButton>(&d, QStringLiteral("BtnAutoID"))->isHidden());
        // 125000 / 10000 = 12.5, shown without trailing zeros, unlike the two decimals of the list
        // grid.
        QCOMPARE(edit(&d, "Edtysdj")->text(), QStringLiteral("12.5"));
        QCOMPARE(edit(&d, "Edtkcsx")->text(), QStringLiteral("10"));
        QCOMPARE(edit(&d, "Edtpyjm")->text(), QStringLiteral("DSJ-OLD"));
        // At the first row, stepping back only shows a message; the row stays.
        click(&d, "Btnpre");
        QCOMPARE(t.messages().lastText(), QStringLiteral("已经到第一条数据记录！"));
        click(&d, "Btnlast");
        QCOMPARE(edit(&d, "Edtwpbh")->text(), QStringLiteral("0002"));
        click(&d, "Btnnext");
        QCOMPARE(t.messages().lastText(), QStringLiteral("已经到最后一条数据记录！"));
        click(&d, "Btnfirst");
        QCOMPARE(edit(&d, "Edtwpmc")->text(), QStringLiteral("订书机"));
        // The unchanged code is the item's own.
        edit(&d, "Edtcd")->setText(QStringLiteral("北京"));
        // Only cd was changed, to 北京, before this save.
        click(&d, "BtnSave");
        QCOMPARE(t.messages().lastText(), QStringLiteral("低值易耗品资料修改成功！"));
        // Saving a modification closes the dialog as accepted, while adding keeps it open.
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // Price, stock, limits and initials are written back as they were; only cd differs.
        QCOMPARE(itemRows().first(), QStringLiteral("0001|订书机|DSJ-OLD|文具||||北京|125000|5|10|2|0|"));
    }

    // A new code is refused while note lines, saved or pending, carry the old
    // one; a change of letter case only, or an item without lines, may change.
    void codeChange_data() {
        QTest::addColumn<QString>("line"); // statement giving the item a line; empty for none
        QTest::addColumn<QString>("newCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        const QString inUse = QStringLiteral("该物品已有出入库或盘点明细，不能修改物品编号！");
        const QString ok = QStringLiteral("低值易耗品资料修改成功！");
        // Without lines, any free code may replace the old one.
        QTest::newRow("no lines") << QString() << QStringLiteral("X9") << ok << QStringLiteral("X9");
        // The line carries ab1 in lower case and still blocks AB1, so the match ignores letter
        // case.
        QTest::newRow("inbound line")
            << QStringLiteral("insert into rkinfo (rkdh, wpbh, sl, rkid_bak) values ('RK1', 'ab1', 1, '')")
            << QStringLiteral("X9") << inUse << QStringLiteral("AB1");
        // The outbound line with a ckid_bak value blocks the change just as the inbound line does.
        QTest::newRow("pending outbound line")
            << QStringLiteral(
                   "insert into ckinfo (ckdh, wpbh, sl, ckid_bak) values ('CK1', 'AB1', 1, 'CK1PC')")
            << QStringLiteral("X9") << inUse << QStringLiteral("AB1");
        QTest::newRow("count line")
            << QStringLiteral("insert into pdinfo (pddh, wpbh, pdid_bak) values ('PD1', 'AB1', '')")
            << QStringLiteral("X9") << inUse << QStringLiteral("AB1");
        // ab1 differs from AB1 only in case, so it is allowed despite the line and stored as
        // typed.
        QTest::newRow("letter case only")
            << QStringLiteral("insert into rkinfo (rkdh, wpbh, sl, rkid_bak) values ('RK1', 'AB1', 1, '')")
            << QStringLiteral("ab1") << ok << QStringLiteral("ab1");
        // c2 clashes with C2 regardless of case; the taken-code message comes, not the lines
        // message.
        QTest::newRow("taken by another")
            << QString() << QStringLiteral("c2") << QStringLiteral("该物品编号已存在！请重新输入。")
            << QStringLiteral("AB1");
    }
    void codeChange() {
        QFETCH(QString, line);
        QFETCH(QString, newCode);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        TestDb t;
        insertItem({QStringLiteral("AB1"), QStringLiteral("订书机")});
        insertItem({QStringLiteral("C2"), QStringLiteral("签字笔")});
        // The line is written before the list is read, so it is in place when the dialog saves.
        if (!line.isEmpty()) Sql::exec(t.db(), line);
        DataGrid list;
        showItems(list);
        // The first row, AB1, is current, so it is the item being changed.
        Tfrmdzyhpgl_add d(false, &list);
        edit(&d, "Edtwpbh")->setText(newCode);
        click(&d, "BtnSave");
        QCOMPARE(t.messages().texts(), QStringList{message});
        // scalar takes the first row by id, which is AB1's row.
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("select wpbh from dzyhp order by id")).toString(),
                 stored);
    }

    // The unique index keeps two items from one code, whatever writes them.
    void uniqueCodeInTheSchema() {
        TestDb t;
        insertItem({QStringLiteral("A1"), QStringLiteral("x")});
        // a1 and A1 differ only in case, yet the insert throws DbError: the index compares without
        // case.
        QVERIFY_THROWS_EXCEPTION(DbError, insertItem({QStringLiteral("a1"), QStringLiteral("y")}));
    }

    // The category button checks the right, then the picker's choice fills
    // the box; the root cannot be chosen.
    void categoryPicker() {
        TestDb t;
        // Parent 0 places 文具 under the root, so it is child 0 of the tree's top-level item.
        insertCategory(1, QStringLiteral("文具"), QStringLiteral("WJ"), 0);
        DataGrid list;
        showItems(list);
        Tfrmdzyhpgl_add d(true, &list);
        // The right is switched off after the dialog is built, so it is checked at each click, not
        // at construction.
        setRight(QStringLiteral("dzyhp_yhpfl"), false);
        // Runs when the picker is shown modally. Picking the root is refused with a message and
        // the picker stays open; then the child is picked and its result returned.
        ModalRecorder modal([](QDialog* dialog) {
            auto* f = static_cast<Tfrmdzyhpfl*>(dialog);
            f->tree()->setCurrentItem(f->tree()->topLevelItem(0)); // the root
            findWidget<QPushButton>(f, QStringLiteral("BtnSelect"))->click();
            f->tree()->setCurrentItem(f->tree()->topLevelItem(0)->child(0));
            findWidget<QPushButton>(f, QStringLiteral("BtnSelect"))->click();
            return f->result();
        });
        findWidget<QToolButton>(&d, QStringLiteral("EdtwpflButton"))->click();
        QCOMPARE(modal.opened, QStringList());
        // Without the right the picker never opens; only the refusal message shows.
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("对不起，您没有这个权限！")});
        setRight(QStringLiteral("dzyhp_yhpfl"), true);
        t.messages().clear();
        findWidget<QToolButton>(&d, QStringLiteral("EdtwpflButton"))->click();
        QCOMPARE(modal.opened, QStringList{QStringLiteral("frmdzyhpfl")});
        // The only message is the root refusal, with caption 错误; the second pick is silent.
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("【所有分类】为系统默认，不能被选择！")});
        QCOMPARE(t.messages().last().caption, QStringLiteral("错误"));
        // The chosen category name fills the box.
        QCOMPARE(edit(&d, "Edtwpfl")->text(), QStringLiteral("文具"));
    }
};

QTEST_MAIN(TestItemDialog)
#include "tst_itemdialog.moc"
