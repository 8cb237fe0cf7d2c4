// The batch edit form: the opening checks, the value controls, a save on the
// assets selected at opening, refusals and the selection cleared on closing
// after a save.
#include "core/share.h"
#include "db/money.h"
#include "db/sql.h"
#include "fixture.h"
#include "register/assetlist.h"
#include "register/zcgl_batch_editzc.h"
#include "widgets/datagrid.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

// Qt Test class: QTEST_MAIN runs each private slot as a test function, and a slot ending in _data
// supplies the rows for the test slot of the same name, read back with QFETCH.
class TestBatchEditForm : public QObject {
    Q_OBJECT

    // Three assets A1..A3: quantity 2, unit price 10, accumulated depreciation 3.
    static void assets(QSqlDatabase db) {
        // The amounts are consistent with one another: original value yz 20 is 2 × 10, and net
        // value jz 17 is 20 − 3. The later checks recompute from these known figures.
        for (const char* code : {"A1", "A2", "A3"})
            Sql::exec(db,
                      QStringLiteral("INSERT INTO zcinfo(zcbh, zcmc, zcsl, dj, yz, ljzj, jz, ccrq) "
                                     "VALUES(?,'桌子',2,?,?,?,?,'2019-05-06')"),
                      {QLatin1String(code), Money::fromInt(10).toDb(), Money::fromInt(20).toDb(),
                       Money::fromInt(3).toDb(), Money::fromInt(17).toDb()});
    }
    // Sets the grid up as the asset list, loads every asset, then selects the given model rows.
    static void openList(DataGrid& grid, const QList<int>& selected) {
        AssetList::setup(&grid);
        QVERIFY(AssetList::showAll(&grid));
        // Select | Rows adds each index to any existing selection and widens it to the whole row.
        // The numbers are model row positions, not asset codes.
        for (int r : selected)
            grid.view()->selectionModel()->select(grid.model()->index(r, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Returns the chosen columns of one asset joined with '/', or an empty string when no asset
    // has that code. The column list is pasted into the SQL text, so it must be plain column
    // names.
    static QString row(QSqlDatabase db, const char* code, const char* columns) {
        QSqlQuery q =
            Sql::exec(db, QStringLiteral("SELECT %1 FROM zcinfo WHERE zcbh=?").arg(QLatin1String(columns)),
                      {QLatin1String(code)});
        QStringList values;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
        return values.join(QLatin1Char('/'));
    }
    // A caption that is not in the box gives findText −1, and setCurrentIndex(−1) leaves no field
    // chosen (unless the box holds an item with that exact text). The "no field" row relies on
    // this by passing an empty caption.
    static void chooseField(QWidget* form, const QString& caption) {
        auto* box = findWidget<QComboBox>(form, "Cmbfield");
        box->setCurrentIndex(box->findText(caption));
    }

  private slots:
    // The rows follow the order in which the opening checks run. The one-selected row also lacks
    // the right but expects the selection message, so the selection count is checked before the
    // right.
    void openingChecks_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("opened");
        // With no rows, selecting row 0 selects nothing, and the empty-list message comes first.
        QTest::newRow("empty list") << 0 << 0 << true << true << "表格内没有准备要批量修改的资产！" << false;
        QTest::newRow("one selected, no right")
            << 3 << 1 << false << true << "请在表格内选取多个资产，这样才能批量修改！" << false;
        QTest::newRow("no right") << 3 << 2 << false << true << "对不起，您没有这个权限！" << false;
        // Answering no to the confirmation stops before the form opens. The question still reports
        // the two selected rows.
        QTest::newRow("answered no") << 3 << 2 << true << false
                                     << "确实要批量修改表格中选中的这些资产吗？  (共计：2条)" << false;
        QTest::newRow("opened") << 3 << 2 << true << true
                                << "确实要批量修改表格中选中的这些资产吗？  (共计：2条)" << true;
    }
    void openingChecks() {
        QFETCH(int, rows);
        QFETCH(int, selected);
        QFETCH(bool, right);
        QFETCH(bool, answerYes);
        QFETCH(QString, message);
        QFETCH(bool, opened);
        TestDb t;
        // rows is either 0 or 3, so only a non-zero value inserts the three assets.
        if (rows) assets(t.db());
        // Clears the batch-edit right column of the session's current operator, so the right check
        // fails.
        if (!right)
            Sql::exec(t.db(), QStringLiteral("UPDATE operator SET zcgl_batch_editzc=0 WHERE czy=?"),
                      {Session().CurrentCzy});
        DataGrid grid;
        // Two selected means rows 0 and 2 (A1 and A3, not next to each other); otherwise only row
        // 0.
        openList(grid, selected == 2 ? QList<int>{0, 2} : QList<int>{0});
        // Without answerNo the fixture's default answer is used. The "opened" row shows that this
        // default lets the form open.
        if (!answerYes) t.messages().answerNo();
        QString count;
        // The callback is given each modal dialog that opens. It reads the count label and returns
        // 0, the value of QDialog::Rejected.
        ModalRecorder modal([&](QDialog* d) {
            count = findWidget<QLabel>(d, "Lblcount")->text();
            return 0;
        });
        OpenBatchEdit(nullptr, &grid);
        // For both rows that reach the question, the last message is the confirmation that carries
        // the count of 2.
        QCOMPARE(t.messages().lastText(), message);
        QCOMPARE(!modal.opened.isEmpty(), opened);
        // The count label matches the two rows selected in the grid.
        if (opened) QCOMPARE(count, QStringLiteral("2"));
    }

    // Each field brings up its own value control: the free-text edit by default, the list for
    // storage place, the date control, the depreciation-method list and the category edit. The
    // form is built directly, so none of the opening checks run.
    void fieldChangeShowsItsControl() {
        TestDb t;
        // Two storage places are inserted, which the list must then hold.
        Sql::exec(t.db(), QStringLiteral("INSERT INTO cfdd_set(cfdd) VALUES('一楼'),('二楼')"));
        DataGrid grid;
        Tfrmzcgl_batch_editzc form({QStringLiteral("A1"), QStringLiteral("A2")}, &grid);
        // Before a field is chosen the hint is generic. Afterwards it names the chosen field in
        // quotes.
        QCOMPARE(findWidget<QLabel>(&form, "Lblhint")->text(), QStringLiteral("批量修改的值为："));
        QVERIFY(!findWidget<QWidget>(&form, "EdtNewValue")->isHidden());
        chooseField(&form, QStringLiteral("存放地点"));
        QCOMPARE(findWidget<QLabel>(&form, "Lblhint")->text(), QStringLiteral("批量修改“存放地点”的值为："));
        auto* list = findWidget<QComboBox>(&form, "CmbValue");
        QVERIFY(!list->isHidden());
        QVERIFY(findWidget<QWidget>(&form, "EdtNewValue")->isHidden());
        QCOMPARE(list->count(), 2);
        // The list is filled but starts with no current item, so no value is preselected.
        QCOMPARE(list->currentText(), QString());
        chooseField(&form, QStringLiteral("出厂日期"));
        QVERIFY(!findWidget<QWidget>(&form, "DTRqValue")->isHidden());
        chooseField(&form, QStringLiteral("折旧方法"));
        // The depreciation-method list has four entries, and this test inserts no table rows for
        // it.
        QCOMPARE(findWidget<QComboBox>(&form, "CmbZjffValue")->count(), 4);
        chooseField(&form, QStringLiteral("资产分类"));
        QVERIFY(!findWidget<QWidget>(&form, "EdtZcflValue")->isHidden());
    }

    // For the department field, typing initials and leaving the list completes the department
    // name. A quote in the typed text is refused with an error message.
    void departmentCompletedOnLeaving() {
        TestDb t;
        // The department's pyjm is CWB. Typing lowercase "cw" still finds it, so matching is by
        // prefix and ignores case.
        Sql::exec(t.db(),
                  QStringLiteral("INSERT INTO bmfl(id, bm_name, pyjm, pid) VALUES(50,'财务部','CWB',0)"));
        DataGrid grid;
        Tfrmzcgl_batch_editzc form({QStringLiteral("A1"), QStringLiteral("A2")}, &grid);
        chooseField(&form, QStringLiteral("使用部门"));
        auto* list = findWidget<QComboBox>(&form, "CmbValue");
        QCOMPARE(list->toolTip(), QStringLiteral("输入部门的首拼快速定位"));
        list->setEditText(QStringLiteral("cw"));
        // A synthesized focus-out event sent straight to the list runs its leave handling without
        // a real focus change. The same event is reused for the second send.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(list, &out);
        QCOMPARE(list->currentText(), QStringLiteral("财务部"));
        list->setEditText(QStringLiteral("c'w"));
        QCoreApplication::sendEvent(list, &out);
        QCOMPARE(t.messages().lastText(), QStringLiteral("使用部门栏内数值里不能出现引号，否则无法定位！"));
        // The refusal uses the failure caption, not the plain reminder caption.
        QCOMPARE(t.messages().last().caption, QStringLiteral("失败"));
    }

    // The assets are those selected when the form opened, even after the
    // list was read again with another selection.
    void saveUsesTheCodesTakenAtOpening() {
        // The codes are taken when the form opens, and the dialog callback changes the grid before
        // saving.
        TestDb t;
        assets(t.db());
        DataGrid grid;
        // Rows 0 and 2 are A1 and A3, so A2 must stay untouched.
        openList(grid, {0, 2});
        ModalRecorder modal([&](QDialog* d) {
            // Re-reading the list and clearing the selection inside the dialog leaves the grid
            // with no selection. The save can therefore only use the codes stored at opening.
            AssetList::showAll(&grid);
            grid.clearSelection();
            chooseField(d, QStringLiteral("资产单价"));
            // The blanks around the value are trimmed, which is why the confirmation shows 12.5.
            findWidget<QLineEdit>(d, "EdtNewValue")->setText(QStringLiteral(" 12.5 "));
            findWidget<QPushButton>(d, "BtnSave")->click();
            return 0;
        });
        OpenBatchEdit(nullptr, &grid);
        // mid(1) drops the first message, the opening confirmation, and keeps the save
        // confirmation and the success message. The "\r\r" is part of the expected question text.
        QCOMPARE(
            t.messages().texts().mid(1),
            (QStringList{QStringLiteral("确实要将选中的这 2 条资产的“资产单价”的值批量\r\r修改成：12.5 吗？"),
                         QStringLiteral("资产批量修改成功！")}));
        // Reads one asset's unit price, original value and net value as money text joined with
        // '/'.
        const auto money = [&](const char* code) {
            QSqlQuery q = Sql::exec(t.db(), QStringLiteral("SELECT dj, yz, jz FROM zcinfo WHERE zcbh=?"),
                                    {QLatin1String(code)});
            q.next();
            return Money::fromDb(q.value(0)).toText() + QLatin1Char('/') +
                   Money::fromDb(q.value(1)).toText() + QLatin1Char('/') + Money::fromDb(q.value(2)).toText();
        };
        // A new unit price recomputes the dependent amounts: yz = 2 × 12.50 = 25.00, and jz =
        // 25.00 − 3 accumulated depreciation = 22.00.
        QCOMPARE(money("A1"), QStringLiteral("12.50/25.00/22.00"));
        QCOMPARE(money("A2"), QStringLiteral("10.00/20.00/17.00"));
        QCOMPARE(money("A3"), QStringLiteral("12.50/25.00/22.00"));
        // The footer sums yz over all rows: 25 + 20 + 25 = 70.00. This shows the grid was re-read
        // after the save.
        QCOMPARE(grid.footerText(QStringLiteral("yz")), QStringLiteral("70.00"));
    }

    void emptyDateAndRefusals_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("ccrq"); // of A1 afterwards
        // An empty caption leaves no field chosen.
        QTest::newRow("no field") << ""
                                  << "x"
                                  << "请选择准备要修改的字段！"
                                  << "2019-05-06";
        QTest::newRow("quote") << "规格型号"
                               << "a'b"
                               << "修改栏内数值里不能出现引号！"
                               << "2019-05-06";
        QTest::newRow("quantity not whole") << "资产数量"
                                            << "2.5"
                                            << "批量修改“资产数量”的值不是整数型！"
                                            << "2019-05-06";
        // Zero and a negative number get the same message, so the minimum is checked after the
        // whole-number check.
        QTest::newRow("quantity 0") << "资产数量"
                                    << "0"
                                    << "资产数量不能小于1！"
                                    << "2019-05-06";
        // setText puts "-3" in directly, bypassing the key filter that would drop the '-'.
        QTest::newRow("quantity -3") << "资产数量"
                                     << "-3"
                                     << "资产数量不能小于1！"
                                     << "2019-05-06";
        // An empty production date is accepted and clears the column. The empty ccrq column marks
        // this row.
        QTest::newRow("empty production date") << "出厂日期"
                                               << ""
                                               << "资产批量修改成功！"
                                               << "";
    }
    void emptyDateAndRefusals() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, ccrq);
        TestDb t;
        assets(t.db());
        DataGrid grid;
        openList(grid, {0, 1});
        // The form is built directly with the codes of rows 0 and 1. There is no opening
        // confirmation, so the first message comes from the save.
        Tfrmzcgl_batch_editzc form({QStringLiteral("A1"), QStringLiteral("A2")}, &grid);
        chooseField(&form, field);
        // The production date uses its own control, looked up as a QLineEdit just like the text
        // edit.
        const char* control = field == QLatin1String("出厂日期") ? "DTRqValue" : "EdtNewValue";
        findWidget<QLineEdit>(&form, QLatin1String(control))->setText(value);
        findWidget<QPushButton>(&form, "BtnSave")->click();
        QCOMPARE(t.messages().lastText(), message);
        // The empty-date save asks a different question, about setting an empty value. The
        // fixture's default answer lets it go through.
        if (ccrq.isEmpty())
            QCOMPARE(t.messages().texts().first(),
                     QStringLiteral("确实要将选中的这 2 条资产的“出厂日期”的值批量修改空值吗？"));
        // Refused rows give the original date, then an empty ggxh (the quoted value was never
        // written), then quantity 2. The empty-date row gives "//2" because ccrq was cleared.
        QCOMPARE(row(t.db(), "A1", "ccrq, ggxh, zcsl"), ccrq + QStringLiteral("//2"));
    }

    // The value edit takes the keys of the chosen field's edit on the card.
    void valueEditFiltersKeysOfTheField_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Only digits pass the quantity edit, so "-3.5x" keeps "35".
        QTest::newRow("quantity: digits") << "资产数量"
                                          << "-3.5x"
                                          << "35";
        QTest::newRow("life: digits") << "使用年限"
                                      << "-1"
                                      << "1";
        // The price edit passes digits and the point but drops '-' and letters, so "-1.5y" keeps
        // "1.5".
        QTest::newRow("price: digits and point") << "资产单价"
                                                 << "-1.5y"
                                                 << "1.5";
        // The '%' is dropped, so the rate edit keeps "5.0".
        QTest::newRow("rate: digits and point") << "净残值率"
                                                << "5.0%"
                                                << "5.0";
        // A text field has no filter, so '-', '.' and letters all stay.
        QTest::newRow("text: anything") << "规格型号"
                                        << "HP-1020.a"
                                        << "HP-1020.a";
    }
    void valueEditFiltersKeysOfTheField() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        TestDb t;
        assets(t.db());
        DataGrid grid;
        openList(grid, {0, 1});
        Tfrmzcgl_batch_editzc form({QStringLiteral("A1"), QStringLiteral("A2")}, &grid);
        chooseField(&form, field);
        auto* edit = findWidget<QLineEdit>(&form, "EdtNewValue");
        // keyClicks sends real key events, so the filter applies. setText would bypass it.
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), kept);
    }

    // Closing after a save clears the selection; closing without one
    // leaves it as it was.
    void closingClearsTheSelectionAfterASave_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("without a save") << false;
        QTest::newRow("after a save") << true;
    }
    void closingClearsTheSelectionAfterASave() {
        QFETCH(bool, save);
        TestDb t;
        assets(t.db());
        DataGrid grid;
        openList(grid, {0, 1});
        // GetSelectedZc gives the codes of the selected rows, the same input the opening path
        // hands to the form.
        Tfrmzcgl_batch_editzc form(AssetList::GetSelectedZc(&grid), &grid);
        // Building the form leaves the grid's two-row selection as it was.
        QCOMPARE(grid.selectedRows().size(), 2);
        if (save) {
            chooseField(&form, QStringLiteral("资产单价"));
            findWidget<QLineEdit>(&form, "EdtNewValue")->setText(QStringLiteral("12"));
            findWidget<QPushButton>(&form, "BtnSave")->click();
            QCOMPARE(t.messages().lastText(), QStringLiteral("资产批量修改成功！"));
        }
        findWidget<QPushButton>(&form, "BtnExit")->click();
        // After a save the current row stays, shown selected alone.
        const QList<int> kept = save ? QList<int>{grid.currentRow()} : QList<int>{0, 1};
        QCOMPARE(grid.selectedRows(), kept);
    }
};

// Creates the application object and runs the test slots. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestBatchEditForm)
#include "tst_batchedit_form.moc"
