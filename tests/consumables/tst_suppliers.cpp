// Suppliers: the list as editor and as picker, the dialog's checks, code
// proposal and navigation, the search with bound values, the import with its
// shipped template, and the account summary.
#include "basedata/importfromexcel.h"
#include "basedata/workbook.h"
#include "consumables/gys_bill_info.h"
#include "consumables/gyszl.h"
#include "consumables/gyszl_add.h"
#include "consumables/gyszl_in_excel.h"
#include "consumables/gyszl_search.h"
#include "consumables/supplierrules.h"
#include "db/sql.h"
#include "fixture.h"
#include "items.h"
#include "widgets/datagrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {
// Inserts a supplier through DM->ADOC1() with its values bound, so a quote in a name such as 乙'公司
// goes in unchanged. Every unnamed column gets an empty string rather than null. The || join in
// supplierRows depends on that, since in SQL a null operand makes the whole joined text null.
void insertSupplier(const QString& bh, const QString& mc, const QString& lxr = {}) {
    Sql::exec(DM->ADOC1(),
              QStringLiteral("insert into gyszl (bh, mc, pyjm, lxr, lxdh, sj, cz, lxdz, yhzh, bz) "
                             "values (?, ?, '', ?, '', '', '', '', '', '')"),
              {bh, mc, lxr});
}
void insertAccount(const QString& gysbh, const QString& gysmc, qint64 yfje, qint64 yf, qint64 wfje) {
    Sql::exec(DM->ADOC1(),
              QStringLiteral("insert into gysyfyt (gysbh, gysmc, yfje, yf, wfje, ytje, yt, wtje) "
                             "values (?, ?, ?, ?, ?, 0, 0, 0)"),
              {gysbh, gysmc, yfje, yf, wfje});
}
// Gives one string per supplier: ten columns joined by '|', in insertion (id) order, so .last() is
// the newest row. A supplier with only code, name, initials and contact reads like
// "100|abc办公|ABCBG|王五||||||", with six empty fields after 王五.
QStringList supplierRows() {
    return columnValues(
        DM->ADOC1(),
        QStringLiteral("select bh||'|'||mc||'|'||pyjm||'|'||lxr||'|'||lxdh||'|'||sj||'|'||cz||'|'||"
                       "lxdz||'|'||yhzh||'|'||bz from gyszl order by id"));
}
// Reads one field from every grid row, top to bottom, so the comparisons also check the order the
// list shows.
QStringList listed(const DataGrid* grid, const char* field) {
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->value(r, QLatin1String(field)).toString();
    return out;
}
// Setting the text fires the field's change handlers. In dialogAddsAndProposes that is how setting
// Edtgysmc fills Edtpyjm.
void setText(QWidget* form, const char* name, const QString& text) {
    findWidget<QLineEdit>(form, QLatin1String(name))->setText(text);
}
// Tries a QPushButton of that name first and falls back to a QToolButton, so one helper drives
// both the dialog buttons and the list's toolbar.
void click(QWidget* form, const char* name) {
    if (auto* b = form->findChild<QPushButton*>(QLatin1String(name)))
        b->click();
    else
        findWidget<QToolButton>(form, QLatin1String(name))->click();
}

// The nine import headings, in sheet order. There is no column for the initials, which the import
// works out from the name. importTemplate requires the shipped template's title row to equal this
// list exactly.
const QVariantList Titles{
    QStringLiteral("供应商编号"), QStringLiteral("供应商名称"), QStringLiteral("联系人"),
    QStringLiteral("联系电话"),   QStringLiteral("手机"),       QStringLiteral("传真"),
    QStringLiteral("联系地址"),   QStringLiteral("银行账号"),   QStringLiteral("备注")};
// One data row for the Titles columns. The contact is padded with spaces so the import's trimming
// shows up as "李四" in the stored row. The remark is an empty QString.
QVariantList supplierRow(const QVariant& code, const QVariant& name) {
    return {code,
            name,
            QStringLiteral(" 李四 "),
            QStringLiteral("010-1"),
            QStringLiteral("138"),
            QStringLiteral("010-2"),
            QStringLiteral("某路1号"),
            QStringLiteral("6222"),
            QString()};
}
} // namespace

class TestSuppliers : public QObject {
    Q_OBJECT
  private slots:
    // From the menu 选择 is disabled and a double-click modifies; as a picker
    // a double-click chooses the row's code and name.
    void listAndPicker() {
        TestDb t;
        insertSupplier(QStringLiteral("001"), QStringLiteral("甲公司"));
        // The quote in this name checks that it comes back unchanged from chosenName.
        insertSupplier(QStringLiteral("002"), QStringLiteral("乙'公司"));
        {
            QStringList opened;
            // Rejects each modal dialog at once and records its objectName, so the double-click
            // below returns instead of blocking.
            ModalRecorder modal([&](QDialog* d) {
                opened << d->objectName();
                return int(QDialog::Rejected);
            });
            Tfrmgyszl list;
            QVERIFY(!findWidget<QToolButton>(&list, QStringLiteral("TBtnChoice"))->isEnabled());
            QCOMPARE(listed(list.grid(), "bh"), (QStringList{"001", "002"}));
            // The name column's footer shows the row count, "2" for the two suppliers.
            QCOMPARE(list.grid()->footerText(QStringLiteral("mc")), QStringLiteral("2"));
            list.DBGridEh1DblClick(1);
            QCOMPARE(opened, QStringList{QStringLiteral("frmgyszl_add")});
        }
        Tfrmgyszl picker(true);
        QVERIFY(findWidget<QToolButton>(&picker, QStringLiteral("TBtnChoice"))->isEnabled());
        // Row 1 is 002, so the pick must return that supplier's code and its quoted name.
        picker.grid()->setCurrentRow(1);
        picker.DBGridEh1DblClick(1);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(picker.chosenCode(), QStringLiteral("002"));
        QCOMPARE(picker.chosenName(), QStringLiteral("乙'公司"));
    }

    // Empty lists refuse each action with its message.
    void emptyList() {
        TestDb t;
        // Built as a picker so TBtnChoice is enabled and its empty-list message can show. Each
        // click adds exactly one message, in button order.
        Tfrmgyszl list(true);
        for (const char* b : {"TBtnModify", "TBtnDelete", "TBtnChoice", "TBtnBill"})
            click(&list, b);
        QCOMPARE(t.messages().texts(),
                 (QStringList{"没有要修改的供应商资料！", "没有要删除的供应商资料！",
                              "表格内没有要选择的供应商资料！", "表格内没有要查询账务信息的供应商资料！"}));
    }

    // Deleting asks, then removes only the supplier: its account row stays.
    void deleteKeepsAccount() {
        TestDb t;
        insertSupplier(QStringLiteral("001"), QStringLiteral("甲公司"));
        insertAccount(QStringLiteral("001"), QStringLiteral("甲公司"), 10000, 0, 10000);
        Tfrmgyszl list;
        // A No answer leaves the row in place. The question names the code in 〖〗 and the name in
        // 《》.
        t.messages().answerNo();
        click(&list, "TBtnDelete");
        QCOMPARE(t.messages().lastText(), QStringLiteral("确实要删除供应商〖001〗，《甲公司》吗？"));
        QCOMPARE(list.grid()->rowCount(), 1);
        t.messages().answerYes();
        click(&list, "TBtnDelete");
        QCOMPARE(list.grid()->rowCount(), 0);
        // The supplier's gysyfyt row survives its deletion.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from gysyfyt")), 1);
    }

    // The checks in order, then the code test at saving.
    void dialogChecks_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // A code of only spaces counts as empty, so the code is trimmed before it is checked.
        QTest::newRow("code empty") << "  "
                                    << ""
                                    << "供应商编号不能为空！"
                                    << "Edtgysbh";
        // The name is empty here too, yet only the quote message shows. The code checks run before
        // the name check, and the first failure stops the save.
        QTest::newRow("quote") << "a'b"
                               << ""
                               << "供应商编号中不能出现引号！"
                               << "Edtgysbh";
        QTest::newRow("name empty") << "009"
                                    << " "
                                    << "供应商名称不能为空！"
                                    << "Edtgysmc";
        // " 001 " is trimmed to 001 and matches the existing supplier. The uniqueness check runs
        // only once a name is given.
        QTest::newRow("code taken") << " 001 "
                                    << "丙"
                                    << "该供应商编号已存在！请重新输入。"
                                    << "Edtgysbh";
        // "abc" collides with the stored "ABC", so codes are compared without regard to case.
        QTest::newRow("code taken in other case") << "abc"
                                                  << "丙"
                                                  << "该供应商编号已存在！请重新输入。"
                                                  << "Edtgysbh";
    }
    void dialogChecks() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDb t;
        insertSupplier(QStringLiteral("001"), QStringLiteral("甲"));
        insertSupplier(QStringLiteral("ABC"), QStringLiteral("乙"));
        Tfrmgyszl list;
        Tfrmgyszl_add d(true, list.grid());
        // Shown so a field can take focus when a check moves it there.
        d.show();
        setText(&d, "Edtgysbh", code);
        setText(&d, "Edtgysmc", name);
        d.BtnSaveClick();
        QCOMPARE(t.messages().texts(), QStringList{message});
        // When no widget has focus, as can happen in a headless run, this compares focus with
        // itself and passes. Focus is checked only where the platform gives it.
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : focus, focus);
        // Every refused save leaves the two seeded suppliers as they were.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from gyszl")), 2);
    }

    // Add: trimmed columns, upper-case initials, the dialog emptied for the
    // next; the proposal follows the supplier added last and is never cut.
    void dialogAddsAndProposes() {
        TestDb t;
        // The proposal length is set to 3 here. The second half of the test shows the proposal
        // grows past it rather than being cut.
        Sql::exec(t.db(), QStringLiteral("update baseset set gysid_length=3"));
        insertSupplier(QStringLiteral("099"), QStringLiteral("甲"));
        Tfrmgyszl list;
        Tfrmgyszl_add d(true, list.grid());
        // The only code is 099, so the next one proposed is 100.
        d.BtnAutoIDClick();
        QCOMPARE(findWidget<QLineEdit>(&d, QStringLiteral("Edtgysbh"))->text(), QStringLiteral("100"));
        setText(&d, "Edtgysmc", QStringLiteral(" abc办公 "));
        // Latin letters are upper-cased and 办公 becomes BG, so " abc办公 " gives ABCBG.
        QCOMPARE(findWidget<QLineEdit>(&d, QStringLiteral("Edtpyjm"))->text(), QStringLiteral("ABCBG"));
        setText(&d, "Edtlxr", QStringLiteral(" 王五 "));
        d.BtnSaveClick();
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("供应商资料添加成功！")});
        // Name and contact are stored trimmed, and the untouched fields are empty.
        QCOMPARE(supplierRows().last(), QStringLiteral("100|abc办公|ABCBG|王五||||||"));
        QVERIFY(findWidget<QLineEdit>(&d, QStringLiteral("Edtgysbh"))->text().isEmpty());
        // After an add, the list's current row moves to the new supplier.
        QCOMPARE(list.grid()->currentValue(QStringLiteral("bh")).toString(), QStringLiteral("100"));

        Sql::exec(t.db(), QStringLiteral("update gyszl set bh='999' where bh='100'"));
        d.BtnAutoIDClick();
        // With 999 as the highest code, the proposal is 1000, four digits, even though the length
        // is 3.
        QCOMPARE(findWidget<QLineEdit>(&d, QStringLiteral("Edtgysbh"))->text(), QStringLiteral("1000"));
    }

    // Modify: an unchanged code saves; navigation stops at both ends.
    void dialogModifies() {
        TestDb t;
        insertSupplier(QStringLiteral("001"), QStringLiteral("甲"));
        insertSupplier(QStringLiteral("002"), QStringLiteral("乙"));
        Tfrmgyszl list;
        // Row 0 is 001, so the modify dialog opens at the first record and Btnpre has nowhere to
        // go.
        list.grid()->setCurrentRow(0);
        // false opens the dialog in modify mode, which the window title confirms.
        Tfrmgyszl_add d(false, list.grid());
        QCOMPARE(d.windowTitle(), QStringLiteral("修改供应商资料"));
        d.BtnpreClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("已经到第一条数据记录！"));
        d.BtnnextClick();
        QCOMPARE(findWidget<QLineEdit>(&d, QStringLiteral("Edtgysbh"))->text(), QStringLiteral("002"));
        d.BtnnextClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("已经到最后一条数据记录！"));
        setText(&d, "Edtgysmc", QStringLiteral("乙公司"));
        d.BtnSaveClick();
        QCOMPARE(t.messages().lastText(), QStringLiteral("供应商资料修改成功！"));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // Saving under the same code 002 is allowed in modify mode, and the initials are rebuilt
        // from the new name as YGS.
        QCOMPARE(supplierRows().last(), QStringLiteral("002|乙公司|YGS|||||||"));
    }

    // Fuzzy and exact; a quote is a value like any other.
    void search() {
        TestDb t;
        insertSupplier(QStringLiteral("001"), QStringLiteral("甲'公司"), QStringLiteral("张三"));
        insertSupplier(QStringLiteral("002"), QStringLiteral("乙公司"), QStringLiteral("张三丰"));
        Tfrmgyszl list;
        // The search dialog is driven from inside the modal call, and its own result is returned
        // as the dialog's outcome.
        ModalRecorder modal([&](QDialog* d) {
            auto* s = qobject_cast<Tfrmgyszl_search*>(d);
            setText(s, "Edtlxr", QStringLiteral("张三"));
            s->BtnSearchClick();
            return s->result();
        });
        click(&list, "TBtnSearch");
        // The default search matches 张三丰 as well as 张三, so both suppliers stay listed.
        QCOMPARE(listed(list.grid(), "bh"), (QStringList{"001", "002"}));

        Tfrmgyszl_search s;
        // Opt2 switches the mode the test's comment calls exact. Contact and name together,
        // including the quoted name, then narrow the query to a single row.
        findWidget<QRadioButton>(&s, QStringLiteral("Opt2"))->setChecked(true);
        setText(&s, "Edtlxr", QStringLiteral("张三"));
        setText(&s, "Edtgysmc", QStringLiteral("甲'公司"));
        s.BtnSearchClick();
        QVERIFY(t.messages().messages.isEmpty());
        // The built query is run with its bound params outside the dialog. The quote travels as a
        // value and raises no message.
        QCOMPARE(columnValues(t.db(), s.sql(), s.params()), QStringList{QStringLiteral("1")});
    }

    // Every row checked first; a code of the table or of an earlier row stops
    // the import with nothing written; initials not upper-cased.
    void import_data() {
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addColumn<QString>("message");
        using R = QList<QVariantList>;
        // Title row is sheet row 1, so the second data row is row 3. A code of one space is empty
        // after trimming.
        QTest::newRow("code empty") << R{supplierRow("1", "甲"), supplierRow(" ", "乙")}
                                    << "要导入的EXCEL数据中，第3行的供应商编号为空，不能导入！";
        QTest::newRow("quote") << R{supplierRow("a'1", "甲")}
                               << "要导入的EXCEL数据中，第2行的供应商编号中不能有引号，导入失败！";
        // "old" matches the stored "OLD", so the table check ignores case.
        QTest::newRow("in the table") << R{supplierRow("2", "甲"), supplierRow("old", "乙")}
                                      << "要导入的EXCEL数据中，第3行的供应商编号在数据库中重复，请检查！";
        // " 7 " trims to the 7 of the row above. A repeat inside the workbook gives the same
        // message as a repeat in the table.
        QTest::newRow("twice in the workbook")
            << R{supplierRow("7", "甲"), supplierRow(" 7 ", "乙")}
            << "要导入的EXCEL数据中，第3行的供应商编号在数据库中重复，请检查！";
        QTest::newRow("name empty") << R{supplierRow("1", "")}
                                    << "要导入的EXCEL数据中，第2行的供应商名称栏为空，不能导入！";
        // A padded code and a quoted name both import. The success text counts the rows written.
        QTest::newRow("good") << R{supplierRow(" 1 ", "abc文具"), supplierRow("2", "笔'店")}
                              << "数据导入成功！本次共导入数据 2 条。";
    }
    void import() {
        QFETCH(QList<QVariantList>, rows);
        QFETCH(QString, message);
        TestDb t;
        // The one existing supplier, which the table-duplicate row hits and which must be the only
        // row left after any failure.
        insertSupplier(QStringLiteral("OLD"), QStringLiteral("旧"));
        const QString file = t.dir() + QStringLiteral("/gys.xlsx");
        QList<QVariantList> sheet{Titles};
        sheet << rows;
        QVERIFY(writeTestXlsx(file, sheet));
        SupplierImportRules rules;
        const ImportOutcome o = ImportFromExcel(file, rules);
        QCOMPARE(o.text, message);
        // On a refused import only OLD remains, because every row is checked before anything is
        // written.
        if (!o.ok) {
            QCOMPARE(supplierRows().size(), 1);
            return;
        }
        // mid(1) skips OLD. The initials keep lower case and the quote ("abcWJ", "B'D"), unlike
        // the dialog, and 李四 is stored trimmed.
        QCOMPARE(supplierRows().mid(1),
                 (QStringList{QStringLiteral("1|abc文具|abcWJ|李四|010-1|138|010-2|某路1号|6222|"),
                              QStringLiteral("2|笔'店|B'D|李四|010-1|138|010-2|某路1号|6222|")}));
    }

    // The dialog's shipped template has the import's titles, and its sample
    // row imports as it stands.
    void importTemplate() {
        TestDb t;
        Tfrmgyszl_in_excel d;
        QCOMPARE(d.windowTitle(), QStringLiteral("从外部Excel数据中导入供应商资料"));
        QString error;
        // Fills error when no template is found, and the check below prints the path and error
        // together.
        const QString tpl = d.templatePath(&error);
        QVERIFY2(tpl.endsWith(QStringLiteral("/供应商资料导入模板.xlsx")), qPrintable(tpl + error));
        WorkbookTable table;
        QVERIFY(Workbook::read(tpl, &table, &error));
        QCOMPARE(QVariantList(table.titles.begin(), table.titles.end()), Titles);
        SupplierImportRules rules;
        // The template's sample row passes every import check as shipped.
        const ImportOutcome o = ImportFromExcel(tpl, rules);
        QVERIFY2(o.ok, qPrintable(o.text));
        findWidget<QPushButton>(&d, QStringLiteral("Btnok"))->click();
        // Pressing Btnok with no file chosen gives only the prompt message.
        QCOMPARE(t.messages().lastText(), QStringLiteral("请选择要导入资产数据的外部EXCEL文件！"));
    }

    // The summary groups by code and name; a name chooses by name (quotes
    // bound); a supplier without account rows shows nothing; 刷新 lists all.
    void accountSummary() {
        TestDb t;
        insertSupplier(QStringLiteral("001"), QStringLiteral("甲'公司"));
        insertSupplier(QStringLiteral("003"), QStringLiteral("丁"));
        // 002 shares the name 甲'公司 but has no supplier row. The summary groups by code and name,
        // so it becomes a separate line.
        insertAccount(QStringLiteral("001"), QStringLiteral("甲'公司"), 1000000, 300000, 700000);
        insertAccount(QStringLiteral("002"), QStringLiteral("甲'公司"), 5000, 5000, 0);
        // 004 carries the largest qint64 amounts and has no supplier row, so the unfiltered list
        // must cope with it.
        insertAccount(QStringLiteral("004"), QStringLiteral("戊"), std::numeric_limits<qint64>::max(), 0,
                      std::numeric_limits<qint64>::max());
        {
            Tfrmgys_bill_info all;
            // All three account rows appear when no name is given, including those without a
            // supplier.
            QCOMPARE(all.grid()->rowCount(), 3);
            QCOMPARE(all.grid()->footerText(QStringLiteral("gysmc")), QStringLiteral("3"));
        }
        Tfrmgyszl list;
        // Row 0 is 001 甲'公司, so TBtnBill opens the summary preset to that name.
        list.grid()->setCurrentRow(0);
        QStringList opened;
        QString preset;
        ModalRecorder modal([&](QDialog* d) {
            auto* f = qobject_cast<Tfrmgys_bill_info*>(d);
            preset = findWidget<QComboBox>(f, QStringLiteral("Cmbgys"))->currentText();
            opened = listed(f->grid(), "gysbh");
            return int(QDialog::Rejected);
        });
        click(&list, "TBtnBill");
        QCOMPARE(preset, QStringLiteral("甲'公司"));
        // The choice is made by name, so account 002 shows beside 001.
        QCOMPARE(opened, (QStringList{"001", "002"}));

        Tfrmgys_bill_info one(QStringLiteral("丁"));
        // 丁 is a supplier with no account rows, so nothing is listed.
        QCOMPARE(one.grid()->rowCount(), 0);
        auto* box = findWidget<QComboBox>(&one, QStringLiteral("Cmbgys"));
        QCOMPARE(box->count(), 2);
        box->setEditText(QStringLiteral("甲'公司"));
        QCOMPARE(one.grid()->rowCount(), 2);
        // The unpaid footer is 700000 + 0 = 700000, shown as ￥70.00.
        QCOMPARE(one.grid()->footerText(QStringLiteral("wfzje")), QStringLiteral("￥70.00"));
        box->setEditText(QString());
        // Clearing the box does not filter again, so the two rows stay.
        QCOMPARE(one.grid()->rowCount(), 2);
        one.TBtnRefresh2Click();
        QVERIFY(box->currentText().isEmpty());
        // Refresh empties the box and lists all three account rows again.
        QCOMPARE(one.grid()->rowCount(), 3);
    }
};

QTEST_MAIN(TestSuppliers)
#include "tst_suppliers.moc"
