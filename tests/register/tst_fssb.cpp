// The attached-equipment tab and its dialog: following the asset, the
// commands' refusals, add, modify with steps, duplicates and delete.
#include "core/share.h"
#include "db/kvdata.h"
#include "db/money.h"
#include "db/sql.h"
#include "fixture.h"
#include "register/assetlist.h"
#include "register/fssb.h"
#include "register/fszc_add.h"
#include "widgets/datagrid.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

// Tests the attached-equipment page and its add/modify dialog. The page shows the items of one
// main asset, identified by asset code.
class TestFssb : public QObject {
    Q_OBJECT

    static void item(QSqlDatabase db, const char* asset, const char* code, const char* name, int qty,
                     int price) {
        // The stored total szje is price × quantity. For P2 that is 20 × 2 = 40.
        Sql::exec(db,
                  QStringLiteral("INSERT INTO zc_fssb(fzcbh, szcbh, szcmc, ssl, sdj, szje, sdjrq) "
                                 "VALUES(?,?,?,?,?,?,'2024-03-04')"),
                  {QLatin1String(asset), QLatin1String(code), QString::fromUtf8(name), qty,
                   Money::fromInt(price).toDb(), Money::fromInt(price * qty).toDb()});
    }
    // Code P1 is used under both A1 and A2, so the duplicate checks work per main asset. A1 gets
    // two items and A2 one.
    static void fixture(QSqlDatabase db) {
        Sql::exec(db, QStringLiteral(
                          "INSERT INTO zcinfo(zcbh, zcmc, ggxh, sybm) VALUES('A1','电脑','X1','财务部')"));
        Sql::exec(db, QStringLiteral("INSERT INTO zcinfo(zcbh, zcmc) VALUES('A2','打印机')"));
        item(db, "A1", "P1", "键盘", 1, 50);
        item(db, "A1", "P2", "鼠标", 2, 20);
        item(db, "A2", "P1", "墨盒", 3, 100);
    }
    // Lists every item in insertion order as asset/code/name/quantity/price/total, with rows
    // joined by ';'.
    static QString items(QSqlDatabase db) {
        QStringList rows;
        QSqlQuery q = Sql::exec(
            db, QStringLiteral("SELECT fzcbh, szcbh, szcmc, ssl, sdj, szje FROM zc_fssb ORDER BY id"));
        while (q.next())
            rows << QStringLiteral("%1/%2/%3/%4/%5/%6")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString())
                        .arg(q.value(3).toInt())
                        .arg(Money::fromDb(q.value(4)).toText(), Money::fromDb(q.value(5)).toText());
        return rows.join(QLatin1Char(';'));
    }
    static QLineEdit* edit(QWidget* d, const char* name) {
        return findWidget<QLineEdit>(d, QLatin1String(name));
    }
    // A synthetic focus-out event runs the edit's exit handling, such as recomputing the total.
    static void leave(QLineEdit* e) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(e, &out);
    }
    // Looks up any kind of button by name. QVERIFY fails the test if the button is missing.
    static void click(QWidget* w, const char* name) {
        auto* b = w->findChild<QAbstractButton*>(QLatin1String(name));
        QVERIFY(b);
        b->click();
    }

  private slots:
    void followsTheAsset() {
        TestDb t;
        fixture(t.db());
        TFssbGrid page;
        DataGrid* grid = &page;
        // The page shows the model DM->AQR_Fssb, so its rows live in that model.
        QCOMPARE(DM->AQR_Fssb, static_cast<QAbstractItemModel*>(page.model()));
        page.setAssetCode(QStringLiteral("A1"));
        QCOMPARE(grid->rowCount(), 2);
        // The footer shows a caption in the code column, the item count 2 in the name column, the
        // quantity sum 1 + 2 = 3 and the total 50 + 40 = 90.00.
        QCOMPARE(grid->footerText(QStringLiteral("szcbh")), QStringLiteral("合计："));
        QCOMPARE(grid->footerText(QStringLiteral("szcmc")), QStringLiteral("2"));
        QCOMPARE(grid->footerText(QStringLiteral("ssl")), QStringLiteral("3"));
        QCOMPARE(grid->footerText(QStringLiteral("szje")), QStringLiteral("90.00"));
        page.setAssetCode(QStringLiteral("A2"));
        QCOMPARE(grid->rowCount(), 1);
        // An empty asset code shows no rows.
        page.setAssetCode(QString());
        QCOMPARE(grid->rowCount(), 0);
    }

    void followsTheAssetList() {
        TestDb t;
        fixture(t.db());
        DataGrid assets;
        AssetList::setup(&assets);
        TFssbGrid page;
        // Ties the page to the asset list's current row. Before the list is loaded, the page shows
        // nothing.
        page.followAssets(&assets);
        QCOMPARE(page.rowCount(), 0);
        // Loading the list makes its first row current, which is A1 with two items.
        QVERIFY(AssetList::showAll(&assets));
        QCOMPARE(page.assetCode(), QStringLiteral("A1"));
        QCOMPARE(page.rowCount(), 2);
        assets.setCurrentRow(1);
        QCOMPARE(page.assetCode(), QStringLiteral("A2"));
        QCOMPARE(page.rowCount(), 1);
        // A condition that matches no asset empties the list, and the page follows with an empty
        // code.
        AssetCondition none;
        none.where = QStringLiteral("zcbh=?");
        none.params = {QStringLiteral("none")};
        QVERIFY(AssetList::apply(&assets, none));
        QCOMPARE(page.assetCode(), QString());
        QCOMPARE(page.rowCount(), 0);
    }

    void refusals_data() {
        QTest::addColumn<QString>("asset");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("right"); // taken away, or empty
        QTest::addColumn<QString>("message");
        // With no asset code, adding is refused before the right is checked.
        QTest::newRow("add without asset") << ""
                                           << "TBtn_AddFszc"
                                           << ""
                                           << "表格内没有主资产数据，无法再添加附属设备！";
        // A9 has no items, so modify, delete and export are refused for an empty table.
        QTest::newRow("modify empty") << "A9"
                                      << "TBtn_EditFszc"
                                      << ""
                                      << "表格内没有要修改的附属资产设备！";
        QTest::newRow("delete empty") << "A9"
                                      << "TBtn_DeleteFszc"
                                      << ""
                                      << "表格内没有要删除的附属资产设备！";
        QTest::newRow("export empty") << "A9"
                                      << "TBtn_ExportFszc"
                                      << ""
                                      << "表格内没有要导出的附属资产设备资料！";
        // A1 has items, so the right check is reached. It comes after the empty-table check.
        QTest::newRow("export right") << "A1"
                                      << "TBtn_ExportFszc"
                                      << "zcgl_fssb_toexcel"
                                      << "对不起，您没有这个权限！";
        QTest::newRow("export answered no") << "A1"
                                            << "TBtn_ExportFszc"
                                            << ""
                                            << "确实要导出附属资产设备资料到EXCEL文件吗？";
        QTest::newRow("add right") << "A1"
                                   << "TBtn_AddFszc"
                                   << "zcgl_fssb_add"
                                   << "对不起，您没有这个权限！";
        QTest::newRow("modify right") << "A1"
                                      << "TBtn_EditFszc"
                                      << "zcgl_fssb_edit"
                                      << "对不起，您没有这个权限！";
        QTest::newRow("delete right") << "A1"
                                      << "TBtn_DeleteFszc"
                                      << "zcgl_fssb_delete"
                                      << "对不起，您没有这个权限！";
    }
    void refusals() {
        QFETCH(QString, asset);
        QFETCH(QString, button);
        QFETCH(QString, right);
        QFETCH(QString, message);
        TestDb t;
        fixture(t.db());
        // Every confirmation is answered no, so no row gets past a question and no item count
        // changes.
        t.messages().answerNo();
        if (!right.isEmpty())
            Sql::exec(t.db(), QStringLiteral("UPDATE operator SET %1=0 WHERE czy=?").arg(right),
                      {Session().CurrentCzy});
        TFssbGrid page;
        page.setAssetCode(asset);
        ModalRecorder modal;
        // Calls the command's slot by name, the button name followed by "Click". QVERIFY fails if
        // no such invokable method exists.
        QVERIFY(QMetaObject::invokeMethod(&page, qPrintable(button + QStringLiteral("Click"))));
        QCOMPARE(t.messages().lastText(), message);
        QVERIFY(modal.opened.isEmpty());
        // The three fixture items are still there.
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM zc_fssb")), qint64(3));
    }

    void addItems() {
        TestDb t;
        fixture(t.db());
        TFssbGrid page;
        page.setAssetCode(QStringLiteral("A1"));
        QString shown;
        ModalRecorder modal([&](QDialog* d) {
            // Records the dialog's starting state: title, the main asset's name and department,
            // quantity 1, price 0, total 0, and whether the step button is hidden.
            shown = d->windowTitle() + QLatin1Char('/') + edit(d, "Edtzcmc")->text() + QLatin1Char('/') +
                    edit(d, "Edtsybm")->text() + QLatin1Char('/') + edit(d, "Edtsl")->text() +
                    QLatin1Char('/') + edit(d, "Edtdj")->text() + QLatin1Char('/') +
                    edit(d, "Edtzje")->text() + QLatin1Char('/') +
                    QString::number(findWidget<QWidget>(d, "Btnnext")->isHidden());
            // The code carries blanks, and the stored item's code is P3, so the input is trimmed.
            edit(d, "Edtfszcbh")->setText(QStringLiteral(" P3 "));
            edit(d, "Edtfszcmc")->setText(QStringLiteral("音箱"));
            // Leaving the price and then the quantity recomputes the total: 2.5 × 4 = 10.
            edit(d, "Edtdj")->setText(QStringLiteral("2.5"));
            leave(edit(d, "Edtdj"));
            edit(d, "Edtsl")->setText(QStringLiteral("4"));
            leave(edit(d, "Edtsl"));
            shown += QLatin1Char('/') + edit(d, "Edtzje")->text();
            // After the save the code is emptied, the quantity goes back to 1 and focus returns to
            // the code edit. That produces "1Edtfszcbh".
            click(d, "BtnSave");
            // Emptied for the next item.
            shown += QLatin1Char('/') + edit(d, "Edtfszcbh")->text() + edit(d, "Edtsl")->text() +
                     d->focusWidget()->objectName();
            // The same code again under this asset is refused.
            edit(d, "Edtfszcbh")->setText(QStringLiteral("p2"));
            edit(d, "Edtfszcmc")->setText(QStringLiteral("重复"));
            click(d, "BtnSave");
            // A quantity left as "0" becomes "1".
            edit(d, "Edtsl")->setText(QStringLiteral("0"));
            leave(edit(d, "Edtsl"));
            shown += QLatin1Char('/') + edit(d, "Edtsl")->text();
            return 0;
        });
        page.TBtn_AddFszcClick();
        // The recorded string is the title, 电脑, 财务部, quantity 1, price 0, total 0, step button
        // hidden (1), total 10, the emptied code plus quantity 1 plus the focused edit, and
        // finally the quantity reset from 0 to 1.
        QCOMPARE(shown, QStringLiteral("添加附属资产设备资料/电脑/财务部/1/0/0/1/10/1Edtfszcbh/1"));
        QCOMPARE(t.messages().texts(), (QStringList{QStringLiteral("附属资产设备〖音箱〗资料录入成功！"),
                                                    QStringLiteral("附属资产设备编号重复，请检查！")}));
        // The duplicate refusal uses the error icon.
        QCOMPARE(t.messages().last().icon, MsgIcon::Error);
        // The stored item holds 4 × 2.50 = 10.00.
        QCOMPARE(items(t.db()).split(QLatin1Char(';')).last(), QStringLiteral("A1/P3/音箱/4/2.50/10.00"));
        // The page is re-read and the new item becomes current.
        QCOMPARE(page.rowCount(), 3);
        QCOMPARE(page.currentValue(QStringLiteral("szcbh")).toString(), QStringLiteral("P3"));
    }

    void saveRefusals_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        // A blank code counts as no code.
        QTest::newRow("no code") << " "
                                 << "音箱"
                                 << "1"
                                 << "请填写附属资产设备编号！";
        QTest::newRow("no name") << "P3"
                                 << ""
                                 << "1"
                                 << "请填写附属资产设备名称！";
        QTest::newRow("quote") << "P'3"
                               << "音箱"
                               << "1"
                               << "附属资产设备编号中不能出现引号！";
        QTest::newRow("price not an amount") << "P3"
                                             << "音箱"
                                             << "1.2.3"
                                             << "附属资产设备的单价不是有效的金额！";
        // The total (quantity x price) would wrap past the range of amounts.
        QTest::newRow("total out of range")
            << "P3"
            << "音箱"
            << "922337203685477"
            << "附属资产设备的总金额（单价乘数量）超出了金额的范围，请检查单价和数量！";
    }
    void saveRefusals() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, message);
        TestDb t;
        fixture(t.db());
        TFssbGrid page;
        page.setAssetCode(QStringLiteral("A1"));
        // The dialog is built directly for A1, bypassing the page command and its checks.
        Tfrmfszc_add dialog(QStringLiteral("A1"), (&page), true);
        edit(&dialog, "Edtfszcbh")->setText(code);
        edit(&dialog, "Edtfszcmc")->setText(name);
        edit(&dialog, "Edtdj")->setText(price);
        // Every row uses quantity 2, which the out-of-range row depends on.
        edit(&dialog, "Edtsl")->setText(QStringLiteral("2"));
        click(&dialog, "BtnSave");
        QCOMPARE(t.messages().lastText(), message);
        QCOMPARE(Sql::count(t.db(), QStringLiteral("SELECT count(*) FROM zc_fssb")), qint64(3));
    }

    // The dialog opens on the current item P1. Stepping back from the first item and forward past
    // the last item each give a boundary message.
    void modifyWithSteps() {
        TestDb t;
        fixture(t.db());
        TFssbGrid page;
        page.setAssetCode(QStringLiteral("A1"));
        QStringList seen;
        ModalRecorder modal([&](QDialog* d) {
            // "P150" is code P1 followed by its total of 50.
            seen << d->windowTitle() << edit(d, "Edtfszcbh")->text() + edit(d, "Edtzje")->text();
            click(d, "Btnpre");
            click(d, "Btnnext");
            seen << edit(d, "Edtfszcbh")->text();
            click(d, "Btnnext");
            // Keeping the code: no duplicate; taking P1's code: refused.
            edit(d, "Edtfszcmc")->setText(QStringLiteral("无线鼠标"));
            // Saving P2 under its own code is not counted as a duplicate.
            click(d, "BtnSave");
            // P1 is already used under A1, so this save is refused and nothing is written.
            edit(d, "Edtfszcbh")->setText(QStringLiteral("P1"));
            click(d, "BtnSave");
            click(d, "Btnfirst");
            seen << edit(d, "Edtfszcbh")->text();
            return 0;
        });
        page.TBtn_EditFszcClick();
        QCOMPARE(seen, (QStringList{QStringLiteral("修改附属资产设备资料"), QStringLiteral("P150"),
                                    QStringLiteral("P2"), QStringLiteral("P1")}));
        QCOMPARE(t.messages().texts(), (QStringList{QStringLiteral("已经到第一条数据记录！"),
                                                    QStringLiteral("已经到最后一条数据记录！"),
                                                    QStringLiteral("附属资产设备〖无线鼠标〗资料修改成功！"),
                                                    QStringLiteral("附属资产设备编号重复，请检查！")}));
        // Only P2's name changed. The refused code change left both rows as they were.
        QCOMPARE(items(t.db()), QStringLiteral("A1/P1/键盘/1/50.00/50.00;A1/P2/无线鼠标/2/20.00/40.00;"
                                               "A2/P1/墨盒/3/100.00/300.00"));
    }

    void deleteItem() {
        TestDb t;
        fixture(t.db());
        TFssbGrid page;
        page.setAssetCode(QStringLiteral("A1"));
        // The first delete is answered no. The second uses the fixture's default answer, which
        // deletes.
        t.messages().answerNo();
        page.TBtn_DeleteFszcClick();
        // The question names the current item, P1 with its name.
        QCOMPARE(t.messages().lastText(), QStringLiteral("确实要删除该附属资产设备(附属资产名称：键盘)吗？"));
        QCOMPARE(page.rowCount(), 2);
        page.TBtn_DeleteFszcClick();
        QCOMPARE(items(t.db()), QStringLiteral("A1/P2/鼠标/2/20.00/40.00;A2/P1/墨盒/3/100.00/300.00"));
        QCOMPARE(page.rowCount(), 1);
        // After the delete, the remaining item P2 becomes current.
        QCOMPARE(page.currentValue(QStringLiteral("szcbh")).toString(), QStringLiteral("P2"));
    }
};

// Creates the application object and runs the test slots.
QTEST_MAIN(TestFssb)
#include "tst_fssb.moc"
