// The combined asset search: each filled criterion narrows the list (texts
// fuzzy or exact, numbers with money columns in their stored units, date
// ranges, the expiry test), custom captions come from `zdsz`, and the
// condition it returns is what the asset list shows.
#include "db/clock.h"
#include "db/sql.h"
#include "fixture.h"
#include "register/assetlist.h"
#include "register/zczhsearch.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {
using Inputs = QList<QPair<QString, QString>>;

// Four assets; today is fixed at 2026-06-15.
void addAssets(QSqlDatabase db) {
    // Each row binds the eight columns by position, and yz is kept in stored units of ten thousand
    // to one: 10000000 is 1000.00, 9999999 is 999.9999.
    const char* sql =
        "insert into zcinfo (zcbh, zcmc, sybm, zcsl, yz, gzrq, yjsynx, zdywb1) values (?,?,?,?,?,?,?,?)";
    // The rows are chosen around the fixed today of 2026-06-15. A1 expires the day before today
    // (2020-06-14 plus 6 years), A10 exactly on today, and XA1 in 2025. B1 is bought exactly 30
    // days back and costs one stored unit under 1000.00. The codes A1, A10 and XA1 all contain
    // "A1", and 甲 is contained in both 甲 and 乙甲.
    const QList<QVariantList> rows{{QStringLiteral("A1"), QStringLiteral("电脑"), QStringLiteral("财务部"), 1,
                                    10000000, QStringLiteral("2020-06-14"), 6, QStringLiteral("甲")},
                                   {QStringLiteral("A10"), QStringLiteral("电脑"), QStringLiteral("技术部"),
                                    3, 25000000, QStringLiteral("2020-06-15"), 6, QString()},
                                   {QStringLiteral("B1"), QStringLiteral("电脑桌"), QStringLiteral("财务部"),
                                    2, 9999999, QStringLiteral("2026-05-16"), 5, QString()},
                                   {QStringLiteral("XA1"), QStringLiteral("电脑"), QStringLiteral("财务部"),
                                    5, 1000000, QStringLiteral("2015-01-01"), 10, QStringLiteral("乙甲")}};
    // Every row goes through the same prepared insert with its values bound, not pasted into the
    // SQL.
    for (const QVariantList& r : rows)
        Sql::exec(db, QString::fromLatin1(sql), r);
}

// Sets the inputs by objectName: edits and boxes take the text, check boxes
// and radio buttons are ticked by "1".
void fill(QWidget* form, const Inputs& inputs) {
    for (const auto& [name, value] : inputs) {
        // An unknown name fails the running test, and QVERIFY returns from this helper only,
        // leaving the later inputs unset.
        QWidget* w = findWidget<QWidget>(form, name);
        QVERIFY(w);
        // Line edits are tried first, then combo boxes, then any QAbstractButton, which covers
        // both check boxes and radio buttons; other widget kinds are skipped. A non-editable combo
        // selects the item matching the text, and an absent text (findText gives -1) clears its
        // selection.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(value);
        else if (auto* c = qobject_cast<QComboBox*>(w))
            c->isEditable() ? c->setEditText(value) : c->setCurrentIndex(c->findText(value));
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setChecked(value == QLatin1String("1"));
    }
}

// Collects zcbh from every grid row and sorts it, so the comparison ignores the order the grid
// lists rows in; the expected lists are written already sorted.
QStringList codes(DataGrid& grid) {
    QStringList c;
    for (int r = 0; r < grid.rowCount(); ++r)
        c << grid.value(r, QStringLiteral("zcbh")).toString();
    std::sort(c.begin(), c.end());
    return c;
}
} // namespace

// Qt Test runs each private slot as a test; init and cleanup wrap every call, including every data
// row of a data-driven test.
class TestZczhsearch : public QObject {
    Q_OBJECT
  private slots:
    // Pinning the clock makes the date defaults and the expiry test repeatable; the purchase-date
    // box then starts 30 days back, on 2026-05-16.
    void init() { Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 0))); }
    // Resets the clock so whatever runs after a test sees real time again.
    void cleanup() { Clock::reset(); }

    void criteria_data() {
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QStringList>("expected");
        // No input means no criterion, so none of the defaults narrows the list.
        QTest::newRow("nothing lists every asset") << Inputs{} << QStringList{"A1", "A10", "B1", "XA1"};
        // Fuzzy code A1 matches A1, A10 and XA1, and quantity 2 or more then drops A1, whose
        // quantity is 1.
        QTest::newRow("fuzzy code A1, quantity >= 2")
            << Inputs{{"Edtzcbh", "A1"}, {"Cmbtj_zcsl", ">="}, {"Edtvalue_zcsl", "2"}}
            << QStringList{"A10", "XA1"};
        // Opt2 switches the texts to exact matching, so 电脑桌 (B1) no longer matches 电脑, and 技术部
        // drops A10.
        QTest::newRow("exact name and department")
            << Inputs{{"Opt2", "1"}, {"Cmbzcmc", "电脑"}, {"Cmbsybm", "财务部"}} << QStringList{"A1", "XA1"};
        QTest::newRow("fuzzy name") << Inputs{{"Cmbzcmc", "电脑桌"}} << QStringList{"B1"};
        // 1000 becomes 10000000 stored units: A1 equals it and A10 is above it, while B1 at
        // 9999999 falls short.
        QTest::newRow("cost >= 1000.00 in money units")
            << Inputs{{"Cmbtj_yz", ">="}, {"Edtvalue_yz", "1000"}} << QStringList{"A1", "A10"};
        // 999.9999 becomes 9999999, so B1, which equals it, is excluded by the strict less-than,
        // and only XA1 at 1000000 is left.
        QTest::newRow("cost < 999.9999")
            << Inputs{{"Cmbtj_yz", "<"}, {"Edtvalue_yz", "999.9999"}} << QStringList{"XA1"};
        // With no operator chosen, the value 5 is ignored and nothing is filtered.
        QTest::newRow("operator empty sets nothing")
            << Inputs{{"Edtvalue_yz", "5"}} << QStringList{"A1", "A10", "B1", "XA1"};
        QTest::newRow("custom text fuzzy") << Inputs{{"Edtwbx1", "甲"}} << QStringList{"A1", "XA1"};
        // Ticking the date box alone uses its default range; B1, exactly 30 days back, counts
        // because both ends are included.
        QTest::newRow("purchase date, last 30 days by default, ends included")
            << Inputs{{"Check_gzrq", "1"}} << QStringList{"B1"};
        // A10's end date equals today, which is not before it, so only A1 and XA1 are expired.
        QTest::newRow("expired: purchase date plus years before today")
            << Inputs{{"Check_DaoQi", "1"}} << QStringList{"A1", "XA1"};
        // The quote is matched as plain text: no code contains it, and the search still succeeds.
        QTest::newRow("a quote is searched literally") << Inputs{{"Edtzcbh", "A'1"}} << QStringList{};
    }
    void criteria() {
        QFETCH(Inputs, inputs);
        QFETCH(QStringList, expected);
        // A fresh fixture database for each data row keeps the rows independent of one another.
        TestDb t;
        addAssets(t.db());
        Tfrmzczhsearch form;
        fill(&form, inputs);
        // Clicking search validates the inputs and accepts the dialog only when they are all
        // valid.
        findWidget<QPushButton>(&form, QStringLiteral("SearchBtn"))->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        DataGrid grid;
        AssetList::setup(&grid);
        // The condition from the form is applied to a grid set up like the asset list, so the test
        // checks what that list would show.
        QVERIFY(AssetList::apply(&grid, form.assetCondition()));
        QCOMPARE(codes(grid), expected);
    }

    void design() {
        TestDb t;
        // The captions are renamed before the form is built, because the form reads them from zdsz
        // when it is constructed.
        Sql::exec(t.db(), QStringLiteral("update zdsz set new_name='品牌' where zd='zdylb1'"));
        Sql::exec(t.db(), QStringLiteral("update zdsz set new_name='保修期' where zd='zdyrq2'"));
        Tfrmzczhsearch form;
        QCOMPARE(form.windowTitle(), QStringLiteral("资产组合查找"));
        auto* pages = findWidget<QTabWidget>(&form, QStringLiteral("PageControl1"));
        QVERIFY(pages);
        QCOMPARE(pages->tabText(0), QStringLiteral("基础项目"));
        QCOMPARE(pages->tabText(1), QStringLiteral("自定义项目"));
        // The caption of zdylb1 appears on Lbllbx1, and that of zdyrq2 on the check box
        // Check_rqx2.
        QCOMPARE(findWidget<QLabel>(&form, QStringLiteral("Lbllbx1"))->text(), QStringLiteral("品牌"));
        QCOMPARE(findWidget<QCheckBox>(&form, QStringLiteral("Check_rqx2"))->text(),
                 QStringLiteral("保修期"));
        // Opt1 is checked at start, and with it text searches match by containment.
        QVERIFY(findWidget<QRadioButton>(&form, QStringLiteral("Opt1"))->isChecked());
        QCOMPARE(findWidget<QDateEdit>(&form, QStringLiteral("DTP1_gzrq"))->date(), QDate(2026, 5, 16));
        QCOMPARE(findWidget<QLineEdit>(&form, QStringLiteral("Edtvalue_synx"))->text(), QStringLiteral("1"));
        QCOMPARE(findWidget<QLineEdit>(&form, QStringLiteral("Edtvalue_dj"))->text(), QStringLiteral("0"));
        QCOMPARE(findWidget<QComboBox>(&form, QStringLiteral("Cmbzjff"))->count(), 4);
        QCOMPARE(findWidget<QComboBox>(&form, QStringLiteral("Cmbtj_jz"))->count(), 6);
    }

    // Leaving a value box: an emptied quantity becomes "1", a bad amount is
    // refused with the currency message.
    void exitChecks() {
        TestDb t;
        Tfrmzczhsearch form;
        auto* quantity = findWidget<QLineEdit>(&form, QStringLiteral("Edtvalue_zcsl"));
        auto* price = findWidget<QLineEdit>(&form, QStringLiteral("Edtvalue_dj"));
        quantity->clear();
        // One focus-out event is sent straight to each box in turn. Focus does not actually move,
        // so only the leave handler runs.
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(quantity, &out);
        // An emptied quantity gets its initial 1 back instead of staying empty.
        QCOMPARE(quantity->text(), QStringLiteral("1"));
        price->setText(QStringLiteral("1.2.3"));
        QCoreApplication::sendEvent(price, &out);
        // Leaving the box gives the message without a field name, whereas the search gives it with
        // one.
        QCOMPARE(t.messages().lastText(), QStringLiteral("输入的不是货币型数据！请检查。"));
        QCOMPARE(t.messages().last().icon, MsgIcon::Error);
    }

    // A number is read as its field reads it when the search runs, whether
    // or not the box was left: "1,5" or five decimals are refused naming the
    // field (a custom number by its caption), nothing is searched; 15 finds
    // the asset of 15.00; a custom number may be negative.
    void numberValues_data() {
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("message");
        // The message at search time begins with the field's caption, here 原值 for yz.
        const QString notAmount = QStringLiteral("原值栏里输入的不是货币型数据！请检查。");
        // 15 becomes 150000 stored units, equal to C1's yz, so C1 is found and C2, at 1500000, is
        // not.
        QTest::newRow("15 finds 15.00")
            << Inputs{{"Cmbtj_yz", "="}, {"Edtvalue_yz", "15"}} << QStringList{"C1"} << QString();
        QTest::newRow("15.0000 finds 15.00")
            << Inputs{{"Cmbtj_yz", "="}, {"Edtvalue_yz", "15.0000"}} << QStringList{"C1"} << QString();
        QTest::newRow("comma") << Inputs{{"Cmbtj_yz", "="}, {"Edtvalue_yz", "1,5"}} << QStringList()
                               << notAmount;
        // A fifth decimal is finer than the stored unit and is refused.
        QTest::newRow("five decimals")
            << Inputs{{"Cmbtj_yz", "="}, {"Edtvalue_yz", "15.00001"}} << QStringList() << notAmount;
        QTest::newRow("letters") << Inputs{{"Cmbtj_dj", ">"}, {"Edtvalue_dj", "abc"}} << QStringList()
                                 << QStringLiteral("资产单价栏里输入的不是货币型数据！请检查。");
        QTest::newRow("negative amount") << Inputs{{"Cmbtj_yz", ">"}, {"Edtvalue_yz", "-15"}} << QStringList()
                                         << QStringLiteral("原值栏里输入的金额不能为负数！请检查。");
        // A quantity with decimals is refused with the integer-length message, not the currency
        // one.
        QTest::newRow("quantity with decimals")
            << Inputs{{"Cmbtj_zcsl", "="}, {"Edtvalue_zcsl", "1.5"}} << QStringList()
            << QStringLiteral("资产数量栏里输入的数据已经超过整型数据长度！"
                              "整型数据长度只有10位。");
        // C1's custom number of -30000 is below -2.5, while C2's 0 is not.
        QTest::newRow("custom number below zero")
            << Inputs{{"Cmbtj_szx1", "<"}, {"Edtvalue_szx1", "-2.5"}} << QStringList{"C1"} << QString();
        // The caption is stored as '重 量' but the message names 重量, without the space.
        QTest::newRow("custom number by its caption")
            << Inputs{{"Cmbtj_szx1", "<"}, {"Edtvalue_szx1", "2,5"}} << QStringList()
            << QStringLiteral("重量栏里输入的数据不合法！请检查。");
    }
    void numberValues() {
        QFETCH(Inputs, inputs);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        TestDb t;
        // The space in this caption is what the message of the last data row strips.
        Sql::exec(t.db(), QStringLiteral("update zdsz set new_name='重 量' where zd='zdysz1'"));
        Sql::exec(t.db(), QStringLiteral("insert into zcinfo (zcbh, zcmc, zcsl, yz, dj, zdysz1) values "
                                         "('C1', '桌', 1, 150000, 150000, -30000), "
                                         "('C2', '椅', 1, 1500000, 1500000, 0)"));
        Tfrmzczhsearch form;
        fill(&form, inputs);
        findWidget<QPushButton>(&form, QStringLiteral("SearchBtn"))->click();
        // When a row expects a message: exactly that one message is shown, the dialog stays
        // rejected, and no condition is built.
        if (!message.isEmpty()) {
            QCOMPARE(t.messages().texts(), QStringList{message});
            QCOMPARE(form.result(), int(QDialog::Rejected));
            QVERIFY(form.where().isEmpty());
            return;
        }
        // A valid row must raise no message at all before its result is checked.
        QVERIFY(t.messages().messages.isEmpty());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        DataGrid grid;
        AssetList::setup(&grid);
        QVERIFY(AssetList::apply(&grid, form.assetCondition()));
        QCOMPARE(codes(grid), expected);
    }

    // A 0 typed into 资产数量 or 使用年限 and left by Tab is searched as 0:
    // the box keeps it, and exactly the assets of 0 are listed. An emptied
    // box gets its initial 1 back.
    void zeroIsSearchedAsZero_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QStringList>("expected");
        // op and value are object names: the operator box and its line edit. Only Z2 has 0 years.
        QTest::newRow("years 0") << "Cmbtj_synx" << "Edtvalue_synx" << "0" << "0" << QStringList{"Z2"};
        QTest::newRow("quantity 0") << "Cmbtj_zcsl" << "Edtvalue_zcsl" << "0" << "0" << QStringList{"Z1"};
        // 00 is kept as typed and still compares equal to 0.
        QTest::newRow("years 00") << "Cmbtj_synx" << "Edtvalue_synx" << "00" << "00" << QStringList{"Z2"};
        // The emptied box is restored to 1, so quantity = 1 lists Z2 and Z3.
        QTest::newRow("quantity emptied") << "Cmbtj_zcsl" << "Edtvalue_zcsl" << "" << "1"
                                          << QStringList{"Z2", "Z3"};
    }
    void zeroIsSearchedAsZero() {
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QStringList, expected);
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("insert into zcinfo (zcbh, zcmc, zcsl, yjsynx) values "
                                         "('Z1', '桌', 0, 5), ('Z2', '椅', 1, 0), ('Z3', '柜', 1, 1)"));
        Tfrmzczhsearch form;
        // The window must be shown and active so that real focus changes and key clicks reach the
        // edit.
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* box = findWidget<QComboBox>(&form, op);
        box->setCurrentIndex(box->findText(QStringLiteral("=")));
        auto* edit = findWidget<QLineEdit>(&form, value);
        edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        // Ctrl+A then Backspace clears the box the way a user would, before the typed value goes
        // in.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClicks(QApplication::focusWidget(), typed);
        // Tab moves focus away, which runs the leave handler through a real focus change.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(QApplication::focusWidget() != edit);
        QCOMPARE(edit->text(), kept);
        findWidget<QPushButton>(&form, QStringLiteral("SearchBtn"))->click();
        QVERIFY(t.messages().messages.isEmpty());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        DataGrid grid;
        AssetList::setup(&grid);
        QVERIFY(AssetList::apply(&grid, form.assetCondition()));
        QCOMPARE(codes(grid), expected);
    }

    // 查询 returns the condition through the entry function; 取消 nothing.
    void entryFunction() {
        TestDb t;
        addAssets(t.db());
        {
            // The recorder is handed each modal dialog in place of running it: it types B, clicks
            // search and returns the dialog's result. The enclosing block ends this recorder
            // before the cancelling one is made.
            ModalRecorder r([](QDialog* d) {
                fill(d, {{"Edtzcbh", "B"}});
                findWidget<QPushButton>(d, QStringLiteral("SearchBtn"))->click();
                return d->result();
            });
            const std::optional<AssetCondition> c = OpenCombinedSearch(nullptr);
            // opened records the objectName of each dialog that was shown.
            QCOMPARE(r.opened, QStringList{QStringLiteral("frmzczhsearch")});
            QVERIFY(c);
            // The returned where and params are usable directly in SQL; fuzzy code B matches only
            // B1.
            QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from zcinfo where ") + c->where,
                                c->params),
                     1);
        }
        // Returning Rejected stands for 取消, and the entry function then gives an empty optional.
        ModalRecorder cancel([](QDialog*) { return int(QDialog::Rejected); });
        QVERIFY(!OpenCombinedSearch(nullptr));
    }
};

// QTEST_MAIN creates the application object and runs every private slot in order.
QTEST_MAIN(TestZczhsearch)
#include "tst_zczhsearch.moc"
