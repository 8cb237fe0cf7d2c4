// The split form: opened from the asset list, its checks, the pickers and the
// split written through the form.
#include "db/money.h"
#include "db/sql.h"
#include "fixture.h"
#include "register/assetlist.h"
#include "register/zcgl_chaifen.h"
#include "widgets/datagrid.h"

#include <QAction>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

// Tests the split form. Each test builds its own database, loads the asset list and works on the
// current row.
class TestChaifen : public QObject {
    Q_OBJECT

    static void asset(QSqlDatabase db, const QString& code, int qty) {
        // Amounts scale with the quantity: yz = 200 × qty and jz = yz − 100. For quantity 2 that
        // is 400 and 300. cfdd and bz are left unset, so they read back empty.
        Sql::exec(
            db,
            QStringLiteral("INSERT INTO zcinfo(zcbh, zcmc, ggxh, zcfl, zcsl, dj, yz, ljzj, jz, sybm, bgry, "
                           "gzrq, djrq) VALUES(?,'打印机','HP1','办公设备',?,?,?,?,?,'财务部','王五',"
                           "'2020-01-02','2020-01-03')"),
            {code, qty, Money::fromInt(200).toDb(), Money::fromInt(200 * qty).toDb(),
             Money::fromInt(100).toDb(), Money::fromInt(200 * qty - 100).toDb()});
    }
    // The split works on the current row, so row 0 is made current rather than selected.
    static void openList(DataGrid& grid) {
        AssetList::setup(&grid);
        QVERIFY(AssetList::showAll(&grid));
        grid.setCurrentRow(0);
    }
    static QString text(QWidget* form, const char* name) {
        return findWidget<QLineEdit>(form, QLatin1String(name))->text();
    }
    static void setText(QWidget* form, const char* name, const QString& value) {
        findWidget<QLineEdit>(form, QLatin1String(name))->setText(value);
    }
    // The code and the remark carry surrounding blanks, which the split is expected to trim before
    // writing.
    static void fillInputs(QWidget* form, const QString& qty, const QString& code) {
        setText(form, "Edtcfsl", qty);
        setText(form, "Edtnewzcbh", code);
        setText(form, "Edtnewsybm", QStringLiteral("技术部"));
        setText(form, "Edtnewcfdd", QStringLiteral("仓库"));
        setText(form, "Edtnewbgry", QStringLiteral("李四"));
        setText(form, "Edtbz", QStringLiteral(" 拆出 "));
    }
    // The single-argument arg fills %1 with the quantity, then the seven-string arg fills %2 to
    // %8. The result is an empty string when no asset has the code.
    static QString values(QSqlDatabase db, const QString& code) {
        QSqlQuery q = Sql::exec(
            db, QStringLiteral("SELECT zcsl, yz, ljzj, jz, sybm, cfdd, bgry, bz FROM zcinfo WHERE zcbh=?"),
            {code});
        if (!q.next()) return {};
        return QStringLiteral("%1/%2/%3/%4/%5/%6/%7/%8")
            .arg(q.value(0).toInt())
            .arg(Money::fromDb(q.value(1)).toText(), Money::fromDb(q.value(2)).toText(),
                 Money::fromDb(q.value(3)).toText(), q.value(4).toString(), q.value(5).toString(),
                 q.value(6).toString(), q.value(7).toString());
    }

  private slots:
    void openingChecks_data() {
        QTest::addColumn<int>("quantity"); // 0: empty list
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("opened");
        // With no asset the list is empty and the form is refused.
        QTest::newRow("empty list") << 0 << "表格内没有要拆分的资产数据！" << false;
        // Quantity 1 is refused: a split needs more than one unit.
        QTest::newRow("quantity 1") << 1 << "资产数量不足，不能拆分！资产数量必须要大于1" << false;
        // Quantity 2 opens the form with no message, so lastText is empty.
        QTest::newRow("quantity 2") << 2 << "" << true;
    }
    void openingChecks() {
        QFETCH(int, quantity);
        QFETCH(QString, message);
        QFETCH(bool, opened);
        TestDb t;
        if (quantity > 0) asset(t.db(), QStringLiteral("S1"), quantity);
        DataGrid grid;
        openList(grid);
        QWidget* shown = nullptr;
        QString source;
        // The callback copies the fields of the source asset that the form shows, then rejects the
        // dialog so nothing is saved.
        ModalRecorder modal([&](QDialog* d) {
            shown = d;
            source = text(d, "Edtzcbh") + QLatin1Char('/') + text(d, "Edtzcsl") + QLatin1Char('/') +
                     text(d, "Edtcfsl") + QLatin1Char('/') + text(d, "Edtzcfl") + QLatin1Char('/') +
                     text(d, "Edtgzrq");
            return int(QDialog::Rejected);
        });
        OpenSplitForm(nullptr, &grid);
        QCOMPARE(shown != nullptr, opened);
        QCOMPARE(t.messages().lastText(), message);
        // The form shows the source code, quantity 2, a default split quantity of 1, the category
        // and the purchase date.
        if (opened) QCOMPARE(source, QStringLiteral("S1/2/1/办公设备/2020-01-02"));
    }

    void splitThroughTheForm() {
        TestDb t;
        asset(t.db(), QStringLiteral("S1"), 5);
        // Overrides the amounts of the 5-unit asset with round figures so that the proportional
        // shares are easy to check.
        Sql::exec(t.db(), QStringLiteral("UPDATE zcinfo SET yz=?, ljzj=?, jz=? WHERE zcbh='S1'"),
                  {Money::fromInt(1000).toDb(), Money::fromInt(100).toDb(), Money::fromInt(900).toDb()});
        DataGrid grid;
        openList(grid);
        Tfrmzcgl_chaifen form(&grid);
        fillInputs(&form, QStringLiteral("2"), QStringLiteral(" N1 "));
        // Makes the confirmation question answer yes.
        t.messages().answerYes();
        findWidget<QPushButton>(&form, "BtnSave")->click();
        QCOMPARE(t.messages().texts(), (QStringList{QStringLiteral("确实要拆分当前资产吗？"),
                                                    QStringLiteral("当前资产拆分成功！")}));
        QCOMPARE(t.messages().last().caption, QStringLiteral("提醒"));
        // A successful split accepts the dialog.
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // The new asset gets 2/5 of each amount: 1000 × 2/5 = 400, 100 × 2/5 = 40 and 900 × 2/5 =
        // 360. It also gets the entered department, place, keeper and trimmed remark.
        QCOMPARE(values(t.db(), QStringLiteral("N1")),
                 QStringLiteral("2/400.00/40.00/360.00/技术部/仓库/李四/拆出"));
        // The source keeps the other 3 units and the rest of each amount: 600, 60 and 540. It
        // keeps its own department and keeper.
        QCOMPARE(values(t.db(), QStringLiteral("S1")), QStringLiteral("3/600.00/60.00/540.00/财务部//王五/"));
        // The list was read again: both rows, totals unchanged.
        QCOMPARE(grid.rowCount(), 2);
        // The two original values add up to 400 + 600 = 1000.00, the same total as before the
        // split.
        QCOMPARE(grid.footerText(QStringLiteral("yz")), QStringLiteral("1000.00"));
    }

    // focus names the edit that should hold focus after the refusal. It is empty when the user
    // simply answers no.
    void refusals_data() {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("answerNo");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // 5 equals S1's whole quantity, and the split quantity must be smaller.
        QTest::newRow("whole quantity") << "5"
                                        << "N1" << false << "拆分数量必须小于资产数量！"
                                        << "Edtcfsl";
        QTest::newRow("no code") << "2"
                                 << "" << false << "请填写新资产编号！"
                                 << "Edtnewzcbh";
        // S2 already exists, so its code cannot be given to the new asset.
        QTest::newRow("taken code") << "2"
                                    << "S2" << false << "拆分后的新资产编号重复，请检查！"
                                    << "Edtnewzcbh";
        QTest::newRow("answered no") << "2"
                                     << "N1" << true << "确实要拆分当前资产吗？"
                                     << "";
    }
    void refusals() {
        QFETCH(QString, qty);
        QFETCH(QString, code);
        QFETCH(bool, answerNo);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDb t;
        asset(t.db(), QStringLiteral("S1"), 5);
        // S2 exists only to provide a taken code.
        asset(t.db(), QStringLiteral("S2"), 1);
        DataGrid grid;
        openList(grid);
        // The current row is found from S1's id through rowOfKey, so the test does not depend on
        // row order.
        grid.setCurrentRow(grid.model()->rowOfKey(
            Sql::scalar(t.db(), QStringLiteral("SELECT id FROM zcinfo WHERE zcbh='S1'"))));
        Tfrmzcgl_chaifen form(&grid);
        // The form is shown because the test reads which edit holds focus.
        form.show();
        fillInputs(&form, qty, code);
        if (answerNo) t.messages().answerNo();
        findWidget<QPushButton>(&form, "BtnSave")->click();
        QCOMPARE(t.messages().lastText(), message);
        if (!focus.isEmpty()) QCOMPARE(form.focusWidget()->objectName(), focus);
        // S1 still starts with quantity 5, so no refused case wrote anything.
        QCOMPARE(values(t.db(), QStringLiteral("S1")).left(2), QStringLiteral("5/"));
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM zcinfo")), qint64(2));
    }

    void autoCodeAndQuantityDefault() {
        TestDb t;
        asset(t.db(), QStringLiteral("S1"), 5);
        DataGrid grid;
        openList(grid);
        Tfrmzcgl_chaifen form(&grid);
        form.show();
        auto* autoId = findWidget<QCheckBox>(&form, "Chkautoid");
        // Checking the auto-id box fills in a new code and moves focus to the department edit.
        // Unchecking it empties the code again.
        autoId->click();
        QVERIFY(!text(&form, "Edtnewzcbh").isEmpty());
        QCOMPARE(form.focusWidget()->objectName(), QStringLiteral("Edtnewsybm"));
        autoId->click();
        QCOMPARE(text(&form, "Edtnewzcbh"), QString());

        // A quantity left as "0" becomes "1".
        auto* qty = findWidget<QLineEdit>(&form, "Edtcfsl");
        qty->setText(QStringLiteral("0"));
        // The focus-out event runs the quantity edit's exit handling.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(qty, &out);
        QCOMPARE(qty->text(), QStringLiteral("1"));
    }

    void pickersWriteTheirChoice() {
        TestDb t;
        asset(t.db(), QStringLiteral("S1"), 5);
        DataGrid grid;
        openList(grid);
        Tfrmzcgl_chaifen form(&grid);
        // A recorder without a callback only records each dialog that opens, so no chooser returns
        // a choice.
        ModalRecorder modal;
        findWidget<QAction>(&form, "EdtnewsybmButton")->trigger();
        findWidget<QAction>(&form, "EdtnewcfddButton")->trigger();
        findWidget<QAction>(&form, "EdtnewbgryButton")->trigger();
        // Each of the three edit buttons opens one dialog. The first entry is compared with the
        // department chooser's name.
        QCOMPARE(modal.opened.size(), 3);
        QCOMPARE(modal.opened.first(), QStringLiteral("frmchoicedept"));
        // Closed without a choice: the edits keep their text.
        QCOMPARE(text(&form, "Edtnewsybm"), QString());
    }
};

// Creates the application object and runs the test slots, including the data-driven ones.
QTEST_MAIN(TestChaifen)
#include "tst_chaifen.moc"
