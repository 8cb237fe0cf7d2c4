// The dictionary form and its dialog, the pickers and FillPickList.
#include "basedata/dict_set.h"
#include "basedata/dict_set_add.h"
#include "basedata/dictlist.h"
#include "basedata/listgrid.h"
#include "basedata/picklist.h"
#include "db/sql.h"
#include "fixture.h"
#include "widgets/exportgrid.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

// Registers DictKind with the meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(DictKind)

namespace {
// All twelve dictionary kinds, so the refusal rules are run once for each kind.
const DictKind allKinds[] = {DictKind::Zcmc, DictKind::Cfdd, DictKind::Syqk, DictKind::Zjfs,
                             DictKind::Jldw, DictKind::Qlfs, DictKind::Rklx, DictKind::Cklx,
                             DictKind::Zdy1, DictKind::Zdy2, DictKind::Zdy3, DictKind::Zdy4};

// The table and column come from the kind's DictConfig and are spliced into the text; only the
// value is bound.
void insert(TestDb& t, DictKind kind, const QString& value) {
    const DictConfig& c = dictConfig(kind);
    Sql::exec(t.db(), QStringLiteral("INSERT INTO %1(%2) VALUES(?)").arg(c.table, c.column), {value});
}

// Reads the kind's column in id order, so a test sees both what was stored and the order it went
// in.
QStringList values(TestDb& t, DictKind kind) {
    const DictConfig& c = dictConfig(kind);
    QSqlQuery q = Sql::exec(t.db(), QStringLiteral("SELECT %2 FROM %1 ORDER BY id").arg(c.table, c.column));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Types a value into the open dialog and presses 保存.
int typeAndSave(QDialog* d, const QString& text) {
    // Assumes the dialog is a Tfrmdict_set_add with one line edit, taken as the first found. The
    // returned result tells a refusal, which leaves the dialog open and Rejected, from a save that
    // closed it as Accepted.
    auto* dialog = qobject_cast<Tfrmdict_set_add*>(d);
    QLineEdit* edit = d->findChildren<QLineEdit*>().value(0);
    edit->setText(text);
    dialog->BtnSaveClick();
    return d->result();
}

void click(QObject* form, const QString& name) {
    findWidget<QToolButton>(form, name)->click();
}
} // namespace

class TestDictionary : public QObject {
    Q_OBJECT
  private slots:
    // One row per kind, each named after its table.
    void dialogRefusesInOrder_data() {
        QTest::addColumn<DictKind>("kind");
        for (DictKind k : allKinds)
            QTest::newRow(qPrintable(dictConfig(k).table)) << k;
    }
    // Checks the refusal order: an empty value gives the required text under the caption 提示. A
    // quote comes next, checked before duplicates, as "Beta'" shows. Duplicates are matched
    // without regard to letter case, with a separate text for add and for modify.
    void dialogRefusesInOrder() {
        QFETCH(DictKind, kind);
        TestDb t;
        const DictConfig& c = dictConfig(kind);
        insert(t, kind, QStringLiteral("Alpha"));
        insert(t, kind, QStringLiteral("Beta"));
        // Alpha was inserted first into an empty table, so it is taken to have id 1.
        const qint64 alphaId = 1;

        const auto empty = checkDictValue(kind, QString());
        QVERIFY(empty);
        QCOMPARE(empty->text, c.required);
        QCOMPARE(empty->caption, QStringLiteral("提示"));
        QCOMPARE(checkDictValue(kind, QStringLiteral("a'b"))->text, c.quote);
        // A quote is refused before the duplicate test.
        QCOMPARE(checkDictValue(kind, QStringLiteral("Beta'"))->text, c.quote);

        // "beta" differs from the stored Beta only in case and is still a duplicate on add, with
        // the error icon.
        const auto dupAdd = checkDictValue(kind, QStringLiteral("beta"));
        QVERIFY(dupAdd);
        QCOMPARE(dupAdd->text, c.duplicateOnAdd.text);
        QCOMPARE(dupAdd->icon, MsgIcon::Error);
        QCOMPARE(checkDictValue(kind, QStringLiteral("Beta"), alphaId, QStringLiteral("Alpha"))->text,
                 c.duplicateOnModify.text);

        // Unchanged, or changed in letter case only: the row is not its own duplicate.
        QVERIFY(!checkDictValue(kind, QStringLiteral("Alpha"), alphaId, QStringLiteral("Alpha")));
        // The same id with its own value in another case is not a duplicate, so a rename by case
        // alone is allowed.
        QVERIFY(!checkDictValue(kind, QStringLiteral("ALPHA"), alphaId, QStringLiteral("Alpha")));
        // Characters other than the single quote are plain text.
        QVERIFY(!checkDictValue(kind, QStringLiteral("50% \"x\" a\\b")));
    }

    // Pins several per-kind texts, captions and a dialog class name word for word, so a change to
    // any DictConfig entry fails here.
    void memberTextsKeepTheirWording() {
        QCOMPARE(dictConfig(DictKind::Syqk).duplicateOnAdd.text,
                 QStringLiteral("所填写的这个使用情况名称已经存在！"));
        QCOMPARE(dictConfig(DictKind::Syqk).duplicateOnAdd.caption, QStringLiteral("提醒"));
        QCOMPARE(dictConfig(DictKind::Zdy1).duplicateOnModify.text,
                 QStringLiteral("自定义一字段名称重复，请检查！"));
        QCOMPARE(dictConfig(DictKind::Zdy3).duplicateOnAdd.text,
                 QStringLiteral("自定义三字段名称重复，请检查！"));
        QCOMPARE(dictConfig(DictKind::Zdy1).deleteEmpty,
                 QStringLiteral("表格内没有要删除自定义列表一的数据！"));
        QCOMPARE(dictConfig(DictKind::Zdy2).deleteEmpty,
                 QStringLiteral("表格内没有要删除的自定义列表二数据！"));
        QCOMPARE(dictConfig(DictKind::Cfdd).deletePrefix, QStringLiteral("确实要删除存放地点〖"));
        QCOMPARE(dictConfig(DictKind::Zcmc).chooseEmpty, QStringLiteral("表格内没有要选择的资产名称！"));
        QCOMPARE(dictConfig(DictKind::Jldw).dialogClass, QStringLiteral("Tfrmjldw_set_add"));
    }

    // On an empty list, modify, delete and export each refuse with their own message, in click
    // order, and open no dialog. Add still opens the add dialog, which ModalRecorder records by
    // class name.
    void emptyListRefusesButAdds() {
        TestDb t;
        Tfrmdict_set form(DictKind::Cfdd);
        ModalRecorder modal;
        for (const char* b : {"TBtnModify", "TBtnDelete", "TBtnExport"})
            click(&form, QString::fromLatin1(b));
        QCOMPARE(t.messages().texts(), QStringList({QStringLiteral("表格内没有要修改的数据！"),
                                                    QStringLiteral("表格内没有要删除的数据！"),
                                                    QStringLiteral("表格内没有要导出的数据！")}));
        QVERIFY(modal.opened.isEmpty());
        // From the main menu the choose button is there but disabled.
        QVERIFY(!findWidget<QToolButton>(&form, QStringLiteral("TBtnChoice"))->isEnabled());
        click(&form, QStringLiteral("TBtnAdd"));
        QCOMPARE(modal.opened, QStringList{QStringLiteral("Tfrmcfdd_set_add")});
    }

    void exportWritesTheListShown() {
        TestDb t;
        insert(t, DictKind::Qlfs, QStringLiteral("报废"));
        insert(t, DictKind::Qlfs, QStringLiteral("出售"));
        Tfrmdict_set form(DictKind::Qlfs);
        const QString file = t.dir() + QStringLiteral("/qlfs.xlsx");
        // The file chooser is replaced so the export writes into the test directory without
        // asking.
        TDBGridToExcel::setFileChooser([&](QWidget*) { return file; });
        t.messages().answerNo(); // not opened afterwards
        click(&form, QStringLiteral("TBtnExport"));
        // Restores the default chooser so later tests are not affected.
        TDBGridToExcel::setFileChooser({});
        QVERIFY(QFileInfo(file).size() > 0);
        QVERIFY(t.messages().lastText().contains(file));
    }

    void addStaysOpenAndUpdatesFooter() {
        TestDb t;
        Tfrmdict_set form(DictKind::Cfdd);
        auto* grid = findWidget<ListGrid>(&form, QStringLiteral("DBGridEh1"));
        QCOMPARE(grid->footerText(), QStringLiteral("共0条记录"));
        QString title, footer, editText;
        // The callback runs while the add dialog is modal. The first save trims the text and
        // stores it, and the footer already counts it. The second save repeats the value and is
        // refused. The third is blanks and a tab, treated as empty. Returning Rejected then closes
        // the dialog.
        ModalRecorder modal([&](QDialog* d) {
            title = d->windowTitle();
            typeAndSave(d, QStringLiteral("  一号库房 "));
            footer = grid->footerText();
            typeAndSave(d, QStringLiteral("一号库房"));
            editText = findWidget<QLineEdit>(d, QStringLiteral("Edtcfdd"))->text();
            typeAndSave(d, QStringLiteral(" \t "));
            return int(QDialog::Rejected);
        });
        click(&form, QStringLiteral("TBtnAdd"));
        QCOMPARE(title, QStringLiteral("新增存放地点"));
        QCOMPARE(footer, QStringLiteral("共1条记录")); // at once, the dialog still open
        QCOMPARE(values(t, DictKind::Cfdd), QStringList{QStringLiteral("一号库房")});
        const auto& m = t.messages().messages;
        QCOMPARE(m.size(), 3);
        QCOMPARE(m[0].text, QStringLiteral("保存成功！"));
        QCOMPARE(m[0].caption, QStringLiteral("提醒"));
        QCOMPARE(m[1].text, QStringLiteral("该存放地点名称重复！请检查。"));
        QCOMPARE(m[1].icon, MsgIcon::Error);
        QCOMPARE(editText, QStringLiteral("一号库房")); // a refusal keeps the text
        QCOMPARE(m[2].text, QStringLiteral("请填写存放地点名称！"));
        // After adding, the grid's current row is the new value.
        QCOMPARE(grid->currentValue(), QStringLiteral("一号库房"));
    }

    void modifyClosesAndKeepsCount() {
        TestDb t;
        insert(t, DictKind::Jldw, QStringLiteral("台"));
        insert(t, DictKind::Jldw, QStringLiteral("kg"));
        Tfrmdict_set form(DictKind::Jldw);
        auto* grid = findWidget<ListGrid>(&form, QStringLiteral("DBGridEh1"));
        // Row 1 is kg, the second row inserted.
        grid->setCurrentRow(1);
        QString title, shown;
        int refused = -1, result = -1;
        // Saving 台, another row's value, is refused and leaves the dialog open. Saving KG changes
        // only the case of the row's own value, so it is accepted and closes the dialog.
        ModalRecorder modal([&](QDialog* d) {
            title = d->windowTitle();
            shown = findWidget<QLineEdit>(d, QStringLiteral("Edtjldw"))->text();
            refused = typeAndSave(d, QStringLiteral("台"));
            result = typeAndSave(d, QStringLiteral("KG")); // a change of letter case only
            return result;
        });
        click(&form, QStringLiteral("TBtnModify"));
        QCOMPARE(title, QStringLiteral("修改计量单位"));
        QCOMPARE(shown, QStringLiteral("kg"));
        QCOMPARE(refused, int(QDialog::Rejected)); // still open after the refusal
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(values(t, DictKind::Jldw), QStringList({QStringLiteral("台"), QStringLiteral("KG")}));
        QCOMPARE(t.messages().texts(),
                 QStringList({QStringLiteral("所修改的计量单位名称重复！"), QStringLiteral("修改成功！")}));
        QCOMPARE(t.messages().last().caption, QStringLiteral("提醒"));
        // A modify keeps the record count at 2 and leaves the grid on the renamed row.
        QCOMPARE(grid->footerText(), QStringLiteral("共2条记录"));
        QCOMPARE(grid->currentValue(), QStringLiteral("KG"));
    }

    void deleteAsksAndLeavesRecords_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    // Delete asks with the value inside 〖〗. Unless answerNo was called the question is answered
    // yes, and the row goes. In both cases the zcinfo row that refers to 北楼 is left as it was.
    void deleteAsksAndLeavesRecords() {
        QFETCH(bool, yes);
        TestDb t;
        insert(t, DictKind::Cfdd, QStringLiteral("北楼"));
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo(zcbh, cfdd) VALUES('A1', '北楼')"));
        Tfrmdict_set form(DictKind::Cfdd);
        if (!yes) t.messages().answerNo();
        click(&form, QStringLiteral("TBtnDelete"));
        QCOMPARE(t.messages().last().text, QStringLiteral("确实要删除存放地点〖北楼〗吗？"));
        QVERIFY(t.messages().last().question);
        QCOMPARE(values(t, DictKind::Cfdd).size(), yes ? 0 : 1);
        QCOMPARE(findWidget<ListGrid>(&form, QStringLiteral("DBGridEh1"))->footerText(),
                 QStringLiteral("共%1条记录").arg(yes ? 0 : 1));
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("SELECT cfdd FROM zcinfo")).toString(),
                 QStringLiteral("北楼"));
    }

    // A double click on the header opens nothing. A row double click opens the modify dialog in
    // the list form. In the picker form (second argument true) it sets choice() instead and opens
    // no dialog.
    void doubleClickModifiesOrChooses() {
        TestDb t;
        insert(t, DictKind::Syqk, QStringLiteral("在用"));
        ModalRecorder modal;
        Tfrmdict_set list(DictKind::Syqk);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        auto* grid = findWidget<ListGrid>(&list, QStringLiteral("DBGridEh1"));
        QCOMPARE(grid->toolTip(), QStringLiteral("单击列表头进行排序！"));
        QHeaderView* title = grid->view()->horizontalHeader();
        // Clicks the middle of the first header section, 5 pixels down, so the hit lands on the
        // title row and not on a data row.
        QTest::mouseDClick(title->viewport(), Qt::LeftButton, {}, QPoint(title->sectionSize(0) / 2, 5));
        QVERIFY(modal.opened.isEmpty()); // the title row neither modifies nor chooses
        emit grid->rowDoubleClicked(0);
        QCOMPARE(modal.opened, QStringList{QStringLiteral("Tfrmsyqk_set_add")});

        Tfrmdict_set picker(DictKind::Syqk, true);
        auto* pickGrid = findWidget<ListGrid>(&picker, QStringLiteral("DBGridEh1"));
        QCOMPARE(pickGrid->toolTip(), QStringLiteral("单击列表头进行排序！双击选取。"));
        emit pickGrid->rowDoubleClicked(0);
        QCOMPARE(modal.opened.size(), 1);
        QVERIFY(picker.choice());
        QCOMPARE(picker.choice()->value, QStringLiteral("在用"));
    }

    // B, C and A are inserted. Two sorts on column 0 leave the order C, B, A, and row 1 is B.
    // Applying the choice replaces the combo's items with the list in that shown order, drops
    // "old" and selects B.
    void pickerRefillsInShownOrder() {
        TestDb t;
        for (const char* v : {"B", "C", "A"})
            insert(t, DictKind::Zjfs, QString::fromLatin1(v));
        QComboBox combo;
        combo.setEditable(true);
        combo.addItems({QStringLiteral("old")});
        ModalRecorder modal([&](QDialog* d) {
            auto* grid = findWidget<ListGrid>(d, QStringLiteral("DBGridEh1"));
            grid->sortByTitle(0); // ascending,
            grid->sortByTitle(0); // then descending
            grid->setCurrentRow(1);
            click(d, QStringLiteral("TBtnChoice"));
            return d->result();
        });
        const auto choice = OpenDictPicker(DictKind::Zjfs);
        QVERIFY(choice);
        ApplyDictChoice(&combo, *choice);
        QCOMPARE(combo.currentText(), QStringLiteral("B"));
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items << combo.itemText(i);
        QCOMPARE(items, QStringList({QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    }

    void pickerClosedOrEmptyChoosesNothing() {
        TestDb t;
        // Choosing from the empty list shows the kind's chooseEmpty message. Closing then leaves
        // the picker with no choice.
        ModalRecorder modal([&](QDialog* d) {
            click(d, QStringLiteral("TBtnChoice"));
            click(d, QStringLiteral("TBtnClose"));
            return d->result();
        });
        QVERIFY(!OpenDictPicker(DictKind::Cfdd));
        QCOMPARE(t.messages().lastText(), QStringLiteral("表格内没有要选择的存放地点！"));
    }

    // With those two rights zeroed, opening the Cklx list and the Cfdd picker both refuse with the
    // same message and open nothing. The Rklx list is unaffected and opens.
    void openersCheckTheRight() {
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("UPDATE operator SET base_cfdd_set=0, dzyhp_cklxset=0"));
        ModalRecorder modal;
        OpenDictList(DictKind::Cklx);
        QVERIFY(!OpenDictPicker(DictKind::Cfdd));
        QCOMPARE(t.messages().texts(), QStringList(2, QStringLiteral("对不起，您没有这个权限！")));
        QVERIFY(modal.opened.isEmpty());
        OpenDictList(DictKind::Rklx);
        QCOMPARE(modal.opened, QStringList{QStringLiteral("Tfrmrklx_set")});
    }

    void enterInTheDialog_data() {
        QTest::addColumn<DictKind>("kind");
        QTest::addColumn<bool>("enterSaves");
        // For the outbound type, Enter only moves focus to 保存; for the other two kinds it saves at
        // once.
        QTest::newRow("outbound type: Enter moves to 保存") << DictKind::Cklx << false;
        QTest::newRow("inbound type: Enter saves") << DictKind::Rklx << true;
        QTest::newRow("custom list: Enter saves") << DictKind::Zdy2 << true;
    }
    void enterInTheDialog() {
        QFETCH(DictKind, kind);
        QFETCH(bool, enterSaves);
        TestDb t;
        Tfrmdict_set_add dialog(kind);
        dialog.show();
        // The dialog is made active so key clicks reach the focused edit.
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* edit = findWidget<QLineEdit>(&dialog, dictConfig(kind).editName());
        auto* save = findWidget<QPushButton>(&dialog, QStringLiteral("BtnSave"));
        edit->setFocus();
        edit->setText(QStringLiteral("领用"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(values(t, kind).size(), enterSaves ? 1 : 0);
        if (enterSaves) return;
        QVERIFY(save->hasFocus());
        QTest::keyClick(save, Qt::Key_Return); // a second Enter presses it
        QCOMPARE(values(t, kind), QStringList{QStringLiteral("领用")});
    }

    // FillPickList appends to the combo's items: "kept" stays at index 0 and the rows follow in
    // the table's order, Z first. RefillPickList clears the combo, puts the given first item at
    // the top, and adds the rows filtered by the bound WHERE clause, which drops A.
    void fillPickList() {
        TestDb t;
        for (const char* v : {"Z", "A", "M"})
            insert(t, DictKind::Zdy2, QString::fromLatin1(v));
        QComboBox combo;
        combo.addItem(QStringLiteral("kept"));
        FillPickList(&combo, QStringLiteral("zdy2"), QStringLiteral("zdy2"));
        QCOMPARE(combo.count(), 4);
        QCOMPARE(combo.itemText(1), QStringLiteral("Z")); // the table's own order
        RefillPickList(&combo, QStringLiteral("zdy2"), QStringLiteral("zdy2"),
                       QStringLiteral("WHERE zdy2<>?"), {QStringLiteral("A")}, QStringLiteral("所有"));
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items << combo.itemText(i);
        QCOMPARE(items, QStringList({QStringLiteral("所有"), QStringLiteral("Z"), QStringLiteral("M")}));
        // A column with an index of its own (operator names) still comes in
        // the table's order, not the index's.
        for (const char* name : {"zz", "aa"})
            Sql::exec(t.db(), QStringLiteral("INSERT INTO operator(czy) VALUES(?)"),
                      {QString::fromLatin1(name)});
        QComboBox operators;
        FillPickList(&operators, QStringLiteral("operator"), QStringLiteral("czy"));
        // The test database already holds one operator, 系统管理员, so the two inserted names make
        // three. zz stays before aa, as inserted.
        QCOMPARE(operators.count(), 3);
        QCOMPARE(operators.itemText(0), QStringLiteral("系统管理员"));
        QCOMPARE(operators.itemText(1), QStringLiteral("zz"));
        QCOMPARE(operators.itemText(2), QStringLiteral("aa"));
    }
};

QTEST_MAIN(TestDictionary)
#include "tst_dictionary.moc"
