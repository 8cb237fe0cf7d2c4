// Stock statistics and stock alerts: which items are listed, the stock cost
// computed exactly, the cost-price and limit dialogs with their rights, and
// the alert search that never leaves the alert condition.
#include "consumables/dzyhp_kcalert.h"
#include "consumables/dzyhp_kctj.h"
#include "consumables/itemrules.h"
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
// Opens the alert window Tfrmdzyhp_kcalert and the statistics window Tfrmdzyhp_kctj over items
// written with insertItem, then reads grid rows, displayed cells and footers. Buttons are clicked
// by object name, and modal dialogs are driven by ModalRecorder callbacks. setRight switches
// rights, and the TestDb fixture captures message boxes and can answer No. A window lists the rows
// read when it is built or refreshed, so after a direct database change the tests press refresh or
// rebuild. listedCodes returns each row's wpbh; shown reads a cell's display text through the
// model, so ￥ formatting applies, while DataGrid::value gives the stored number.
QStringList listedCodes(const DataGrid* grid) {
    QStringList codes;
    for (int r = 0; r < grid->rowCount(); ++r)
        codes << grid->value(r, QStringLiteral("wpbh")).toString();
    return codes;
}
// Looks up the column by field name in the model and returns the text it displays, currency format
// included.
QString shown(const DataGrid* grid, int row, const char* field) {
    const QModelIndex i = grid->model()->index(row, grid->model()->columnOf(QLatin1String(field)));
    return i.data().toString();
}
void clickButton(QWidget* w, const char* name) {
    findWidget<QPushButton>(w, QLatin1String(name))->click();
}
void clickTool(QWidget* w, const char* name) {
    findWidget<QToolButton>(w, QLatin1String(name))->click();
}
} // namespace

class TestStock : public QObject {
    Q_OBJECT
  private slots:
    // On alert exactly when the stock has reached a limit.
    void alertCondition_data() {
        QTest::addColumn<int>("stock");
        QTest::addColumn<int>("upper");
        QTest::addColumn<int>("lower");
        QTest::addColumn<bool>("alert");
        // On alert when stock ≥ upper or stock ≤ lower; both equalities count.
        QTest::newRow("10 at upper 10") << 10 << 10 << 2 << true;
        QTest::newRow("5 between") << 5 << 10 << 2 << false;
        QTest::newRow("2 at lower 2") << 2 << 10 << 2 << true;
        QTest::newRow("above upper") << 11 << 10 << 2 << true;
        QTest::newRow("below lower") << 1 << 10 << 2 << true;
        // An upper limit of 0 puts any stock of 0 or more on alert.
        QTest::newRow("upper 0, stock 0") << 0 << 0 << 0 << true;
        QTest::newRow("upper 0, stock 7") << 7 << 0 << 0 << true;
        QTest::newRow("negative stock") << -3 << 10 << 0 << true;
        // With lower 8 above upper 3, stock 5 is above the upper, so it is on alert; the limits
        // are not compared with each other.
        QTest::newRow("lower above upper") << 5 << 3 << 8 << true;
        // Stock 2147483646 is below upper 2147483647 and above the int minimum, so it is off alert
        // even at the ends of the int range.
        QTest::newRow("32-bit edges") << 2147483646 << 2147483647 << -2147483647 - 1 << false;
    }
    void alertCondition() {
        QFETCH(int, stock);
        QFETCH(int, upper);
        QFETCH(int, lower);
        QFETCH(bool, alert);
        TestDb t;
        // insertItem takes code, name, category, stock, upper, lower, then cost.
        insertItem({QStringLiteral("A"), QStringLiteral("订书机"), QString(), stock, upper, lower});
        Tfrmdzyhp_kcalert f;
        QCOMPARE(f.windowTitle(), QStringLiteral("库存警戒物品"));
        // The alert window lists only items on alert, so the row count is the verdict.
        QCOMPARE(f.grid()->rowCount(), alert ? 1 : 0);
    }

    // The footers of the alert list.
    void alertFooters() {
        TestDb t;
        // A at its upper 10 and C below its lower 2 are on alert; B at 5 is not.
        insertItem({QStringLiteral("A"), QStringLiteral("订书机"), QString(), 10, 10, 2});
        insertItem({QStringLiteral("B"), QStringLiteral("钉"), QString(), 5, 10, 2});
        insertItem({QStringLiteral("C"), QStringLiteral("纸"), QString(), 1, 10, 2});
        Tfrmdzyhp_kcalert f;
        QCOMPARE(listedCodes(f.grid()), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
        QCOMPARE(f.grid()->footerText(QStringLiteral("wpbh")), QStringLiteral("超警戒物品"));
        // wpmc's footer counts rows, kcsl's sums stock: 10 + 1 = 11.
        QCOMPARE(f.grid()->footerText(QStringLiteral("wpmc")), QStringLiteral("2"));
        QCOMPARE(f.grid()->footerText(QStringLiteral("kcsl")), QStringLiteral("11"));
    }

    // The search keeps the alert condition in brackets: a name search lists
    // only items on alert, fuzzy or exact; an empty search lists them all.
    void alertSearch_data() {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("codes");
        // From alertSearch's items: A and C are on alert, B and D are not, and C and D come from
        // 上海.
        QTest::newRow("nothing") << QStringList() << QStringList{QStringLiteral("A"), QStringLiteral("C")};
        // 订书机 as a part matches A, C and D, but D is off alert.
        QTest::newRow("fuzzy name") << QStringList{QStringLiteral("Edtwpmc=订书机")}
                                    << QStringList{QStringLiteral("A"), QStringLiteral("C")};
        // Opt2 is a radio button; with it the name must match whole, so C's 订书机钉 drops out.
        QTest::newRow("exact name") << QStringList{QStringLiteral("Edtwpmc=订书机"), QStringLiteral("Opt2")}
                                    << QStringList{QStringLiteral("A")};
        QTest::newRow("name of an item not on alert")
            << QStringList{QStringLiteral("Edtwpmc=胶带")} << QStringList();
        // 文具 matches part of C's 办公文具 and all of D's 文具, origin 上海 fits both, and only C is on
        // alert.
        QTest::newRow("category and origin")
            << QStringList{QStringLiteral("Cmbwpfl=文具"), QStringLiteral("Edtcd=上海")}
            << QStringList{QStringLiteral("C")};
        // The quote is taken as text: nothing matches and no error message shows.
        QTest::newRow("code with a quote")
            << QStringList{QStringLiteral("Edtwpbh=' or 1=1 or '")} << QStringList();
    }
    void alertSearch() {
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, codes);
        TestDb t;
        TestItem a{QStringLiteral("A"), QStringLiteral("订书机"), QStringLiteral("办公"), 10, 10, 2};
        TestItem b{QStringLiteral("B"), QStringLiteral("胶带"), QStringLiteral("文具"), 5, 10, 2};
        TestItem c{QStringLiteral("C"), QStringLiteral("订书机钉"), QStringLiteral("办公文具"), 2, 10, 2};
        TestItem d{QStringLiteral("D"), QStringLiteral("订书机"), QStringLiteral("文具"), 5, 10, 2};
        c.cd = QStringLiteral("上海");
        d.cd = QStringLiteral("上海");
        for (const TestItem& i : {a, b, c, d})
            insertItem(i);
        Tfrmdzyhp_kcalert f;
        // Fills the search dialog: each input is widget name, '=', value, tried as line edit, then
        // combo box, then radio button; a name without '=' just checks its radio button.
        ModalRecorder modal([&](QDialog* dialog) {
            for (const QString& input : inputs) {
                const QString name = input.section(QLatin1Char('='), 0, 0);
                const QString value = input.section(QLatin1Char('='), 1);
                if (auto* e = dialog->findChild<QLineEdit*>(name))
                    e->setText(value);
                else if (auto* cb = dialog->findChild<QComboBox*>(name))
                    cb->setCurrentText(value);
                else if (auto* r = dialog->findChild<QRadioButton*>(name))
                    r->setChecked(true);
            }
            clickButton(dialog, "BtnSearch");
            // The dialog's own result is returned as if the user closed it.
            return dialog->result();
        });
        clickTool(&f, "TBtnSearch");
        // Exactly one dialog, the search dialog, opened.
        QCOMPARE(modal.opened, QStringList{QStringLiteral("frmdzyhp_kcalert_search")});
        QCOMPARE(listedCodes(f.grid()), codes);
        // No message box, the quoted code included.
        QVERIFY(t.messages().messages.isEmpty());
    }

    // The limit dialog: its right, its checks, no comparison of the two
    // limits; the changed row stays listed with its new limits until 刷新.
    void limitDialog() {
        TestDb t;
        const qint64 id =
            insertItem({QStringLiteral("A"), QStringLiteral("订书机"), QStringLiteral("文具"), 10, 10, 2});
        insertItem({QStringLiteral("B"), QStringLiteral("纸"), QString(), 1, 10, 2});
        Tfrmdzyhp_kcalert f;
        // Rows are A and B; row 0 is A, the item the dialog edits.
        f.grid()->setCurrentRow(0);
        // Without the edit right the button refuses before any dialog opens.
        setRight(QStringLiteral("dzyhp_kctj_kcalert_edit"), false);
        QStringList shownInfo;
        bool readOnly = false;
        ModalRecorder modal([&](QDialog* d) {
            // Records what the five boxes show before any edit.
            for (const char* box : {"Edtwpbh", "Edtwpmc", "Edtwpfl", "Edtkcsx", "Edtkcxx"})
                shownInfo << findWidget<QLineEdit>(d, QLatin1String(box))->text();
            readOnly = findWidget<QLineEdit>(d, QStringLiteral("Edtwpbh"))->isReadOnly();
            auto* upper = findWidget<QLineEdit>(d, QStringLiteral("Edtkcsx"));
            auto* lower = findWidget<QLineEdit>(d, QStringLiteral("Edtkcxx"));
            // Three tries in one dialog: empty upper, a value one above the int maximum, then
            // upper 20 with lower 30; the first two are refused by message and the dialog stays
            // open.
            upper->clear();
            clickButton(d, "Btnok");
            upper->setText(QStringLiteral("2147483648"));
            clickButton(d, "Btnok");
            upper->setText(QStringLiteral("20"));
            lower->setText(QStringLiteral("30")); // above the upper limit: accepted
            clickButton(d, "Btnok");
            return d->result();
        });
        clickTool(&f, "TBtnModify");
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("对不起，您没有这个权限！")});
        QVERIFY(modal.opened.isEmpty());
        t.messages().clear();
        setRight(QStringLiteral("dzyhp_kctj_kcalert_edit"), true);
        clickTool(&f, "TBtnModify");
        QVERIFY(readOnly);
        // Code, name, category, upper and lower as stored.
        QCOMPARE(shownInfo, (QStringList{QStringLiteral("A"), QStringLiteral("订书机"),
                                         QStringLiteral("文具"), QStringLiteral("10"), QStringLiteral("2")}));
        // Two refusals, then the question, accepted, and the success message.
        QCOMPARE(t.messages().texts(),
                 (QStringList{QStringLiteral("库存上限数值不能为空！"),
                              QStringLiteral("输入的数据已经超过整型数据长度！整型数据长度只有10位。"),
                              QStringLiteral("确实要修改该物品的库存警戒值吗？"),
                              QStringLiteral("库存警戒数值修改成功！")}));
        // Stored as typed, upper 20 and lower 30, though the lower is above the upper.
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("select kcsx||'/'||kcxx from dzyhp where id=?"), {id})
                     .toString(),
                 QStringLiteral("20/30"));
        // 10 <= 30 keeps it on alert; a second change moves it off, and it
        // stays listed with its new limits until 刷新.
        Sql::exec(t.db(), QStringLiteral("update dzyhp set kcxx=0 where id=?"), {id});
        // Reselect A before the second change.
        f.grid()->setCurrentRow(0);
        // Only the lower box changes; the upper box keeps its 20.
        ModalRecorder again([](QDialog* d) {
            findWidget<QLineEdit>(d, QStringLiteral("Edtkcxx"))->setText(QStringLiteral("0"));
            clickButton(d, "Btnok");
            return d->result();
        });
        clickTool(&f, "TBtnModify");
        // A, now 10 between 0 and 20, is off alert but still listed and still current.
        QCOMPARE(listedCodes(f.grid()), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(shown(f.grid(), 0, "kcsx"), QStringLiteral("20"));
        QCOMPARE(f.grid()->currentValue(QStringLiteral("wpbh")).toString(), QStringLiteral("A"));
        clickTool(&f, "TBtnRefresh");
        // Refresh reads the list again, leaving only B, 1 at lower 2.
        QCOMPARE(listedCodes(f.grid()), QStringList{QStringLiteral("B")});
    }

    void alertEmptyRefusals_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("modify") << "TBtnModify" << QStringLiteral("表格内没有要修改的物品！");
        QTest::newRow("export") << "TBtnExport" << QStringLiteral("表格内没有要导出的数据！");
        QTest::newRow("print") << "TBtnPrint" << QStringLiteral("表格内没有要打印的数据！");
    }
    void alertEmptyRefusals() {
        QFETCH(QString, button);
        QFETCH(QString, message);
        TestDb t;
        // B at 5 lies between its limits, so the list is empty.
        insertItem({QStringLiteral("B"), QStringLiteral("钉"), QString(), 5, 10, 2});
        Tfrmdzyhp_kcalert f;
        ModalRecorder modal;
        clickTool(&f, button.toLatin1().constData());
        QCOMPARE(t.messages().texts(), QStringList{message});
        QVERIFY(modal.opened.isEmpty());
    }

    // Only items in stock; 库存成本 = 库存数量 × 成本价 to the ten-thousandth,
    // also near the 64-bit limit; the footers over the listed rows; 成本价,
    // 库存成本 and its footer in yuan (￥###0.00).
    void statistics() {
        TestDb t;
        // Costs are in ten-thousandths: 25000 is 2.50 and 3 is 0.0003.
        insertItem({QStringLiteral("A"), QStringLiteral("订书机"), QStringLiteral("文具"), 3, 0, 0, 25000});
        // B at 0 and C at −2 are left out; only positive stock is listed.
        insertItem({QStringLiteral("B"), QStringLiteral("钉"), QStringLiteral("文具"), 0, 0, 0, 10000});
        insertItem({QStringLiteral("C"), QStringLiteral("纸"), QStringLiteral("办公文具"), -2, 0, 0, 10000});
        insertItem({QStringLiteral("D"), QStringLiteral("墨"), QStringLiteral("耗材"), 7, 0, 0, 3});
        Tfrmdzyhp_kctj f;
        QCOMPARE(f.windowTitle(), QStringLiteral("物品库存统计"));
        QCOMPARE(listedCodes(f.grid()), (QStringList{QStringLiteral("A"), QStringLiteral("D")}));
        // 3 × 2.50 = 7.50.
        QCOMPARE(shown(f.grid(), 0, "kccb"), QStringLiteral("￥7.50"));
        QCOMPARE(f.grid()->value(1, QStringLiteral("kccb")).toLongLong(), 21); // 7 × 0.0003
        QCOMPARE(shown(f.grid(), 0, "cbj"), QStringLiteral("￥2.50"));
        QCOMPARE(f.grid()->footerText(QStringLiteral("wpbh")), QStringLiteral("物品共："));
        QCOMPARE(f.grid()->footerText(QStringLiteral("wpmc")), QStringLiteral("2"));
        // Stock footer 3 + 7 = 10.
        QCOMPARE(f.grid()->footerText(QStringLiteral("kcsl")), QStringLiteral("10"));
        // Cost footer 75000 + 21 = 75021 ten-thousandths, shown ￥7.50.
        QCOMPARE(f.grid()->footerText(QStringLiteral("kccb")), QStringLiteral("￥7.50"));
        // This database has no categories, so the category box is empty.
        QCOMPARE(findWidget<QComboBox>(&f, QStringLiteral("Cmbwpfl"))->count(), 0);

        // The largest stock at 429,496.7298: 2^63 - 2 ten-thousandths, one
        // below the largest amount, still exact.
        Sql::exec(t.db(), QStringLiteral("delete from dzyhp"));
        // 2147483647 × 4294967298 = (2^31 − 1)(2^32 + 2) = 2^63 − 2.
        insertItem({QStringLiteral("E"), QStringLiteral("大"), QString(), 2147483647, 0, 0, 4294967298LL});
        findWidget<QPushButton>(&f, QStringLiteral("BtnRefresh"))->click();
        QCOMPARE(f.grid()->value(0, QStringLiteral("kccb")).toLongLong(), Q_INT64_C(9223372036854775806));
        // 9223372036854775806 ten-thousandths shown to the fen.
        QCOMPARE(f.grid()->footerText(QStringLiteral("kccb")), QStringLiteral("￥922337203685477.58"));
    }

    // The four filters, each matched as a part; empty ones match anything.
    void statisticsFilters_data() {
        QTest::addColumn<QStringList>("filters"); // name, model, category, origin
        QTest::addColumn<QStringList>("codes");
        // With every filter empty A is listed although its model is null.
        QTest::newRow("none") << QStringList{QString(), QString(), QString(), QString()}
                              << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        QTest::newRow("category 文具 lists 办公文具 too")
            << QStringList{QString(), QString(), QStringLiteral("文具"), QString()}
            << QStringList{QStringLiteral("A"), QStringLiteral("B")};
        // B contains 订 too, but its origin 北京 lacks 上.
        QTest::newRow("name and origin")
            << QStringList{QStringLiteral("订"), QString(), QString(), QStringLiteral("上")}
            << QStringList{QStringLiteral("A")};
        // AB1 would match if '_' were a wildcard; only C's A_1 does.
        QTest::newRow("model with underscore literal")
            << QStringList{QString(), QStringLiteral("A_1"), QString(), QString()}
            << QStringList{QStringLiteral("C")};
    }
    void statisticsFilters() {
        QFETCH(QStringList, filters);
        QFETCH(QStringList, codes);
        TestDb t;
        // One category row gives the combo box its one entry.
        insertCategory(1, QStringLiteral("文具"), QStringLiteral("WJ"), 0);
        TestItem a{QStringLiteral("A"), QStringLiteral("订书机"), QStringLiteral("文具"), 1};
        a.cd = QStringLiteral("上海");
        TestItem b{QStringLiteral("B"), QStringLiteral("订书钉"), QStringLiteral("办公文具"), 1};
        b.cd = QStringLiteral("北京");
        b.ggxh = QStringLiteral("AB1");
        TestItem c{QStringLiteral("C"), QStringLiteral("纸"), QStringLiteral("耗材"), 1};
        c.ggxh = QStringLiteral("A_1");
        for (const TestItem& i : {a, b, c})
            insertItem(i);
        // A's model is set to null afterwards, so empty filters must still match a null.
        Sql::exec(t.db(), QStringLiteral("update dzyhp set ggxh=null where wpbh='A'"));
        Tfrmdzyhp_kctj f;
        findWidget<QLineEdit>(&f, QStringLiteral("Edtwpmc"))->setText(filters[0]);
        findWidget<QLineEdit>(&f, QStringLiteral("Edtggxh"))->setText(filters[1]);
        findWidget<QComboBox>(&f, QStringLiteral("Cmbwpfl"))->setCurrentText(filters[2]);
        findWidget<QLineEdit>(&f, QStringLiteral("Edtcd"))->setText(filters[3]);
        clickButton(&f, "Btntongji");
        QCOMPARE(listedCodes(f.grid()), codes);
        // Refresh clears the filters and lists all three again, keeping the combo's entries.
        clickButton(&f, "BtnRefresh");
        QCOMPARE(listedCodes(f.grid()).size(), 3);
        QVERIFY(findWidget<QLineEdit>(&f, QStringLiteral("Edtwpmc"))->text().isEmpty());
        QVERIFY(findWidget<QComboBox>(&f, QStringLiteral("Cmbwpfl"))->currentText().isEmpty());
        QCOMPARE(findWidget<QComboBox>(&f, QStringLiteral("Cmbwpfl"))->count(), 1);
    }

    // The cost dialog: emptiness, right, question; 3.456 is stored as 3.456
    // and shown 3.46; the list is read again.
    void costPrice() {
        TestDb t;
        // Cost 125000 ten-thousandths is 12.50, shown in the dialog as the old price.
        const qint64 id = insertItem(
            {QStringLiteral("A"), QStringLiteral("订书机"), QStringLiteral("文具"), 3, 0, 0, 125000});
        Tfrmdzyhp_kctj f;
        setRight(QStringLiteral("dzyhp_kctj_editcbj"), false);
        QString oldPrice;
        ModalRecorder modal([&](QDialog* d) {
            oldPrice = findWidget<QLineEdit>(d, QStringLiteral("Edtycbj"))->text();
            auto* price = findWidget<QLineEdit>(d, QStringLiteral("Edtxcbj"));
            // Four tries: empty, not money, then 3.456 twice, the first answered No.
            clickButton(d, "Btnok");
            price->setText(QStringLiteral("3.4.5"));
            clickButton(d, "Btnok");
            price->setText(QStringLiteral("3.456"));
            clickButton(d, "Btnok"); // answered No
            clickButton(d, "Btnok");
            return d->result();
        });
        clickButton(&f, "BtnEditCbj");
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("对不起，您没有这个权限！")});
        QVERIFY(modal.opened.isEmpty());
        t.messages().clear();
        setRight(QStringLiteral("dzyhp_kctj_editcbj"), true);
        // Only the first question is answered No; the second goes through, as the success message
        // shows.
        t.messages().answerNo();
        clickButton(&f, "BtnEditCbj");
        QCOMPARE(oldPrice, QStringLiteral("12.50"));
        const QString ask =
            QStringLiteral("确实要将该物品成本价由原来的【12.50】元调整为现在的【3.456】元吗？");
        QCOMPARE(t.messages().texts(), (QStringList{QStringLiteral("请填写现成本价！"),
                                                    QStringLiteral("输入的不是货币型数据！请检查。"), ask,
                                                    ask, QStringLiteral("成本价调整成功！")}));
        // 3.456 stored exactly as 34560 ten-thousandths, not rounded to the fen.
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("select cbj from dzyhp where id=?"), {id}).toLongLong(),
                 34560);
        QCOMPARE(shown(f.grid(), 0, "cbj"), QStringLiteral("￥3.46"));
        // 3 × 3.456 = 10.368, shown ￥10.37.
        QCOMPARE(shown(f.grid(), 0, "kccb"), QStringLiteral("￥10.37"));
        QCOMPARE(f.grid()->footerText(QStringLiteral("kccb")), QStringLiteral("￥10.37"));
    }

    void statisticsEmptyRefusals_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("cost") << "BtnEditCbj" << QStringLiteral("表格内没有要修改成本价的数据！");
        QTest::newRow("export") << "BtnExport" << QStringLiteral("表格内没有要导出的数据！");
        QTest::newRow("print") << "BtnPrint" << QStringLiteral("表格内没有要打印的数据！");
    }
    void statisticsEmptyRefusals() {
        QFETCH(QString, button);
        QFETCH(QString, message);
        TestDb t;
        // Stock 0 is not listed, so the grid is empty.
        insertItem({QStringLiteral("B"), QStringLiteral("钉"), QString(), 0});
        Tfrmdzyhp_kctj f;
        ModalRecorder modal;
        clickButton(&f, button.toLatin1().constData());
        QCOMPARE(t.messages().texts(), QStringList{message});
        QVERIFY(modal.opened.isEmpty());
    }
};

QTEST_MAIN(TestStock)
#include "tst_stock.moc"
