// The asset import: every row is checked before anything is written (codes
// against the register, disposed assets and earlier rows), a bad row is named
// by its sheet row, dates are stored "yyyy-MM-dd", and all rows go in as one
// transaction; the dialog refreshes the asset list.
#include "db/sql.h"
#include "fixture.h"
#include "register/assetimport.h"
#include "register/assetlist.h"
#include "register/zc_in_excel.h"
#include "widgets/datagrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace {
// The titles in template order. Cells are found by title index, so a row built here matches
// whatever the rules require.
const QStringList Titles = AssetImportRules().titles();

// A good row of the 23 columns in template order; `changes` replaces cells by title.
QVariantList assetRow(const QString& code, const QHash<QString, QVariant>& changes = {}) {
    // Dates come as "2023/12/1", a QDate and "2024-1-6", and some texts carry spaces, so one good
    // row also exercises date normalising and trimming.
    const QVariantList cells{code,
                             QStringLiteral("台式电脑"),
                             QStringLiteral("M720"),
                             QStringLiteral("电子设备"),
                             QStringLiteral("i5"),
                             QStringLiteral("GB1"),
                             QStringLiteral("联想"),
                             QStringLiteral("2023/12/1"),
                             QStringLiteral("购置"),
                             QStringLiteral("办公室"),
                             QStringLiteral("在用"),
                             QStringLiteral("201室"),
                             QStringLiteral("张三"),
                             QDate(2024, 1, 5),
                             3,
                             QStringLiteral("台"),
                             QStringLiteral("4500.5"),
                             5,
                             QStringLiteral("平均年限法"),
                             QStringLiteral(" 5 "),
                             QStringLiteral(" 备注 "),
                             QStringLiteral("2024-1-6"),
                             QStringLiteral("admin")};
    // Each change replaces the cell under its title. The titles used in this file all exist in
    // Titles.
    QVariantList row = cells;
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        row[Titles.indexOf(it.key())] = it.value();
    return row;
}

QVariantList titleRow() {
    QVariantList row;
    for (const QString& t : Titles)
        row << t;
    return row;
}

qint64 assetCount(QSqlDatabase db) {
    return Sql::count(db, QStringLiteral("select count(*) from zcinfo"));
}

// A fresh set of rules for each import, so no state carries over between files.
ImportOutcome importFile(const QString& path) {
    AssetImportRules rules;
    return ImportFromExcel(path, rules);
}
} // namespace

class TestAssetImport : public QObject {
    Q_OBJECT
  private slots:
    void importsEveryColumn() {
        TestDb t;
        const QString file = t.dir() + QStringLiteral("/assets.xlsx");
        // Sheet row 1 holds the titles and data starts on row 2.
        QVERIFY(writeTestXlsx(file,
                              {titleRow(), assetRow(QStringLiteral("A1")), assetRow(QStringLiteral("A2"))}));
        const ImportOutcome o = importFile(file);
        QVERIFY2(o.ok, qPrintable(o.text));
        QCOMPARE(o.text, QStringLiteral("数据导入成功！本次共导入数据 2 条。"));
        QSqlQuery q = Sql::exec(
            t.db(),
            QStringLiteral("select zcbh, zcmc, ggxh, zcfl, xxpz, gbbm, sccj, ccrq, zjfs, sybm, syqk, cfdd, "
                           "bgry, gzrq, zcsl, jldw, dj, yz, ljzj, jz, jczl, zjff, yjsynx, bz, djrq, djr, "
                           "zdysz1, zdylb1, zdywb1, zdyrq1 from zcinfo order by id"));
        QVERIFY(q.next());
        QStringList cells;
        for (int i = 0; i < 30; ++i)
            cells << q.value(i).toString();
        // Trace: price 4500.5 is stored ×10000 as 45005000, and yz is 3×45005000=135015000. With
        // ljzj 0, jz equals yz. The rate 5 is stored as 50000, " 5 " becomes 5, and both dates
        // become yyyy-MM-dd.
        QCOMPARE(
            cells.join(QLatin1Char('|')),
            QStringLiteral("A1|台式电脑|M720|电子设备|i5|GB1|联想|2023-12-01|购置|办公室|在用|201室|张三|"
                           "2024-01-05|3|台|45005000|135015000|0|135015000|50000|平均年限法|5|备注|"
                           "2024-01-06|admin|0|||"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(),
                 QStringLiteral("A2")); // The dates and texts the workbook does not give are '', not NULL.
        // All four custom columns are '' on both rows, since a NULL fails the = '' test.
        QCOMPARE(
            Sql::count(t.db(), QStringLiteral("select count(*) from zcinfo where zdyrq1='' and zdyrq3='' "
                                              "and zdywb1='' and zdylb1=''")),
            2);
    }

    // Must hold: the 40th row (sheet row 40) has a bad date: the message names
    // row 40 and no asset is written.
    void badDateOnRow40WritesNothing() {
        TestDb t;
        QList<QVariantList> sheet{titleRow()};
        // i runs from 2 to 41, which is sheet row i below the title. So the bad date, 30 February,
        // lands on sheet row 40 after 38 good rows.
        for (int i = 2; i <= 41; ++i)
            sheet << assetRow(
                QStringLiteral("B%1").arg(i),
                i == 40 ? QHash<QString, QVariant>{{QStringLiteral("购置日期"), QStringLiteral("2024-02-30")}}
                        : QHash<QString, QVariant>{});
        const QString file = t.dir() + QStringLiteral("/row40.xlsx");
        QVERIFY(writeTestXlsx(file, sheet));
        const ImportOutcome o = importFile(file);
        QVERIFY(!o.ok);
        QCOMPARE(
            o.text,
            QStringLiteral("要导入的EXCEL数据中，第40行的购置日期格式不是日期型，日期格式为“yyyy-mm-dd”！"));
        QCOMPARE(o.caption, QStringLiteral("提示"));
        QCOMPARE(o.icon, MsgIcon::Warning);
        // The 38 good rows before it are not written either, because checking finishes before any
        // insert.
        QCOMPARE(assetCount(t.db()), 0);
    }

    // The third data row (sheet row 4) is refused for each reason, in the
    // order of the checks; nothing is written.
    void badRowWritesNothing_data() {
        QTest::addColumn<QVariantList>("row");
        QTest::addColumn<QString>("reason");
        // Builds the third data row as C9 with one cell changed.
        const auto bad = [](const char* title, const QVariant& value) {
            return assetRow(QStringLiteral("C9"), {{QString::fromUtf8(title), value}});
        };
        QTest::newRow("empty code") << assetRow(QStringLiteral(" "))
                                    << QStringLiteral("行的资产编号为空，不能导入！");
        QTest::newRow("quote in code")
            << assetRow(QStringLiteral("C'9")) << QStringLiteral("行的资产编号中不能有引号，导入失败！");
        // The register holds OLD1, so the code match ignores case.
        QTest::newRow("code in the register")
            << assetRow(QStringLiteral("old1")) << QStringLiteral("行的资产编号在数据库中重复，请检查！");
        // GONE matches the disposed asset gone in qlzcinfo, so disposed codes block reuse too.
        QTest::newRow("code of a disposed asset")
            << assetRow(QStringLiteral("GONE")) << QStringLiteral("行的资产编号在数据库中重复，请检查！");
        // c1 repeats C1 from sheet row 2 of the same workbook, and the message is the same as for
        // a register clash.
        QTest::newRow("code twice in the workbook, other case")
            << assetRow(QStringLiteral("c1")) << QStringLiteral("行的资产编号在数据库中重复，请检查！");
        QTest::newRow("no name") << bad("资产名称", QString())
                                 << QStringLiteral("行的资产名称栏为空，不能导入！");
        QTest::newRow("no category") << bad("资产分类", QString())
                                     << QStringLiteral("行的资产分类栏为空，不能导入！");
        QTest::newRow("no place") << bad("存放地点", QString())
                                  << QStringLiteral("行的存放地点栏为空，不能导入！");
        QTest::newRow("no department")
            << bad("使用部门", QString()) << QStringLiteral("行的使用部门栏为空，不能导入！");
        QTest::newRow("no custodian")
            << bad("保管人员", QString()) << QStringLiteral("行的保管人员栏为空，不能导入！");
        QTest::newRow("no purchase date")
            << bad("购置日期", QString())
            << QStringLiteral("行的购置日期格式不是日期型，日期格式为“yyyy-mm-dd”！");
        QTest::newRow("quantity 1.5")
            << bad("资产数量", 1.5) << QStringLiteral("行的资产数量数据格式不是整数型，不能导入！");
        QTest::newRow("price text") << bad("资产单价", QStringLiteral("四千"))
                                    << QStringLiteral("行的资产单价数据格式不是货币型，不能导入！");
        QTest::newRow("years empty") << bad("使用年限", QString())
                                     << QStringLiteral("行的使用年限数据格式不是整数型，不能导入！");
        // The card refuses these numbers; the import calls them wrong numbers.
        QTest::newRow("years 0") << bad("使用年限", 0)
                                 << QStringLiteral("行的使用年限数据格式不是整数型，不能导入！");
        QTest::newRow("years negative")
            << bad("使用年限", -2) << QStringLiteral("行的使用年限数据格式不是整数型，不能导入！");
        QTest::newRow("quantity 0") << bad("资产数量", 0)
                                    << QStringLiteral("行的资产数量数据格式不是整数型，不能导入！");
        QTest::newRow("quantity negative") << bad("资产数量", QStringLiteral("-3"))
                                           << QStringLiteral("行的资产数量数据格式不是整数型，不能导入！");
        // Each value is valid alone, but 1000 times that price is out of range.
        QTest::newRow("cost out of range")
            << assetRow(QStringLiteral("C9"), {{QStringLiteral("资产单价"), QStringLiteral("99999999999999")},
                                               {QStringLiteral("资产数量"), 1000}})
            << QStringLiteral("行的原值（资产单价乘资产数量）超出了金额的范围，不能导入！");
        QTest::newRow("no method") << bad("折旧方法", QString())
                                   << QStringLiteral("行的折旧方法栏为空，不能导入！");
        QTest::newRow("unknown method")
            << bad("折旧方法", QStringLiteral("直线法"))
            << QStringLiteral("行的折旧方法只能是软件规定的折旧方法：\r\r不计提折旧、平均年限法、年数总和法、"
                              "双倍余额递减法，请检查！");
        QTest::newRow("registered no date")
            << bad("登记日期", QStringLiteral("昨天"))
            << QStringLiteral("行的登记日期格式不是日期型，日期格式为“yyyy-mm-dd”！");
        // 5% fails the number format, and so does a negative rate. Only a well-formed rate above
        // 100 gets the range message, as 150 and 100.0001 show.
        QTest::newRow("rate text") << bad("净残值率", QStringLiteral("5%"))
                                   << QStringLiteral("行的净残值率数据格式不合法，请检查！");
        // Every depreciation method needs a rate from 0 to 100 %.
        QTest::newRow("rate 150") << bad("净残值率", 150)
                                  << QStringLiteral("行的净残值率必须在0到100之间，请检查！");
        QTest::newRow("rate just above 100") << bad("净残值率", QStringLiteral("100.0001"))
                                             << QStringLiteral("行的净残值率必须在0到100之间，请检查！");
        QTest::newRow("rate negative")
            << bad("净残值率", -5) << QStringLiteral("行的净残值率数据格式不合法，请检查！");
        QTest::newRow("rate with a comma") << bad("净残值率", QStringLiteral("1,5"))
                                           << QStringLiteral("行的净残值率数据格式不合法，请检查！");
        QTest::newRow("price with a comma") << bad("资产单价", QStringLiteral("1,5"))
                                            << QStringLiteral("行的资产单价数据格式不是货币型，不能导入！");
        QTest::newRow("price negative")
            << bad("资产单价", -5) << QStringLiteral("行的资产单价数据格式不是货币型，不能导入！");
    }
    // Rows 2 and 3 are good and the row under test is sheet row 4, hence the "第4" prefix. A count
    // of 1 means only OLD1 is in zcinfo; the disposed row lives in qlzcinfo.
    void badRowWritesNothing() {
        QFETCH(QVariantList, row);
        QFETCH(QString, reason);
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("insert into zcinfo (zcbh, zcmc) values ('OLD1', '旧资产')"));
        Sql::exec(t.db(), QStringLiteral("insert into qlzcinfo (zcbh, zcmc) values ('gone', '已清理')"));
        const QString file = t.dir() + QStringLiteral("/bad.xlsx");
        QVERIFY(writeTestXlsx(
            file, {titleRow(), assetRow(QStringLiteral("C1")), assetRow(QStringLiteral("C2")), row}));
        const ImportOutcome o = importFile(file);
        QVERIFY(!o.ok);
        QCOMPARE(o.text, QStringLiteral("要导入的EXCEL数据中，第4") + reason);
        QCOMPARE(assetCount(t.db()), 1);
    }

    // A sheet with titles and no data, or nothing at all, imports nothing and
    // says so (not "0 rows imported").
    void emptySheetSaysNothingWasImported_data() {
        QTest::addColumn<bool>("titles");
        QTest::newRow("titles only") << true;
        QTest::newRow("empty sheet") << false;
    }
    void emptySheetSaysNothingWasImported() {
        QFETCH(bool, titles);
        TestDb t;
        const QString file = t.dir() + QStringLiteral("/empty.xlsx");
        // With titles only, the title check passes and no data follows. With an empty sheet there
        // are no titles at all, and the same "nothing imported" message is expected.
        QVERIFY(writeTestXlsx(file, titles ? QList<QVariantList>{titleRow()} : QList<QVariantList>{}));
        const ImportOutcome o = importFile(file);
        QCOMPARE(o.text, QStringLiteral("要导入的EXCEL数据中没有资产数据，本次没有导入任何数据！"));
        QCOMPARE(o.imported, 0);
        QCOMPARE(o.icon, MsgIcon::Information);
        QCOMPARE(assetCount(t.db()), 0);
    }

    void missingTitleIsNamed() {
        TestDb t;
        QVariantList titles = titleRow();
        // Renaming one title to 经手人 must be reported by the title that is now missing.
        titles[Titles.indexOf(QStringLiteral("登记人"))] = QStringLiteral("经手人");
        const QString file = t.dir() + QStringLiteral("/assets.xlsx");
        QVERIFY(writeTestXlsx(file, {titles, assetRow(QStringLiteral("A1"))}));
        QCOMPARE(importFile(file).text, QStringLiteral("要导入的EXCEL数据中缺少“登记人”栏，不能导入！"));
        QCOMPARE(assetCount(t.db()), 0);
    }

    // The dialog: the asset import's empty-path message, a refused row (the
    // hint stays, the list unchanged), then a good workbook shown in the list.
    void dialogRefreshesList() {
        TestDb t;
        DataGrid grid;
        AssetList::setup(&grid);
        QVERIFY(AssetList::showAll(&grid));
        Tfrmzc_in_excel dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("frmzc_in_excel"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("从外部Excel数据中导入固定资产资料"));
        // The grid is refreshed only through the dialog's imported signal, which this connection
        // ties to it.
        QObject::connect(&dialog, &ExcelImportDialog::imported, &grid, [&](int) { grid.refresh(); });
        auto* path = findWidget<QLineEdit>(&dialog, QStringLiteral("Edtexcelpath"));
        auto* ok = findWidget<QPushButton>(&dialog, QStringLiteral("Btnok"));
        auto* hint = findWidget<QLabel>(&dialog, QStringLiteral("Lblhint"));
        QVERIFY(path && ok && hint);
        // With no path, the dialog asks for a file and imports nothing.
        ok->click();
        QCOMPARE(t.messages().lastText(), QStringLiteral("请选择要导入资产数据的外部EXCEL文件！"));

        const QString bad = t.dir() + QStringLiteral("/bad.xlsx");
        QVERIFY(writeTestXlsx(
            bad, {titleRow(), assetRow(QStringLiteral("D1"), {{QStringLiteral("资产名称"), QString()}})}));
        path->setText(bad);
        ok->click();
        // A refused workbook sets the hint and keeps the path, so the user can fix the file and
        // retry.
        QCOMPARE(hint->text(), QStringLiteral("准备导入的数据不正确，请检查..."));
        QCOMPARE(path->text(), bad);

        const QString good = t.dir() + QStringLiteral("/good.xlsx");
        QVERIFY(writeTestXlsx(good,
                              {titleRow(), assetRow(QStringLiteral("D1")), assetRow(QStringLiteral("D2"))}));
        path->setText(good);
        ok->click();
        QCOMPARE(t.messages().lastText(), QStringLiteral("数据导入成功！本次共导入数据 2 条。"));
        QCOMPARE(grid.model()->rowCount(), 2);
        // After a good import the grid shows both rows and the path box is cleared.
        QVERIFY(path->text().isEmpty());
    }

    // A workbook saved by a spreadsheet program as .xls imports as the same
    // workbook saved as .xlsx: the results of its formula cells in required
    // (资产编号), numeric (资产单价 = 资产数量 x 1234.56) and optional columns
    // (规格型号, 出厂日期, 备注, 登记日期) are kept
    // (tests/basedata/data/make_formula_workbooks.py).
    void legacyWorkbookWithFormulas() {
        QList<QStringList> imported;
        // Each workbook is imported into its own empty database, so both runs start from the same
        // state.
        for (const char* name : {"assets.xlsx", "assets.xls"}) {
            TestDb t;
            const ImportOutcome o =
                importFile(QFINDTESTDATA(QStringLiteral("../basedata/data/") + QLatin1String(name)));
            QVERIFY2(o.ok, qPrintable(o.text));
            QCOMPARE(o.text, QStringLiteral("数据导入成功！本次共导入数据 3 条。"));
            imported << columnValues(
                t.db(),
                QStringLiteral(
                    "select zcbh || '|' || zcmc || '|' || ggxh || '|' || zcfl || '|' || xxpz || '|' || "
                    "gbbm || '|' || sccj || '|' || ccrq || '|' || zjfs || '|' || sybm || '|' || "
                    "syqk || '|' || cfdd || '|' || bgry || '|' || gzrq || '|' || zcsl || '|' || "
                    "jldw || '|' || dj || '|' || yz || '|' || ljzj || '|' || jz || '|' || jczl || "
                    "'|' || zjff || '|' || yjsynx || '|' || bz || '|' || djrq || '|' || djr "
                    "from zcinfo order by id"));
        }
        QCOMPARE(imported[1], imported[0]);
        // Trace: price = quantity × 1234.56. With quantity 3 that is 3703.68, stored as 37036800,
        // and yz 3×37036800=111110400. With quantity 7: 8641.92, stored as 86419200, yz 604934400.
        // The code 0841 keeps its leading zero.
        QCOMPARE(
            imported[1],
            (QStringList{QStringLiteral("0841|台式电脑|M720|电子设备|i5|GB1|联想|2020-01-02|购置|办公室|在用|"
                                        "201室|张三|2024-01-05|3|台|37036800|111110400|0|111110400|50000|"
                                        "平均年限法|5|保修3年|2024-01-06|admin"),
                         QStringLiteral("A-2|台式电脑|M720|电子设备|i5|GB1|联想|2020-01-02|购置|办公室|在用|"
                                        "201室|张三|2024-01-05|3|台|37036800|111110400|0|111110400|50000|"
                                        "平均年限法|5|保修3年|2024-01-06|admin"),
                         QStringLiteral("A-3|台式电脑|M720|电子设备|i5|GB1|联想|2020-01-02|购置|办公室|在用|"
                                        "201室|张三|2024-01-05|7|台|86419200|604934400|0|604934400|50000|"
                                        "平均年限法|5|保修3年|2024-01-06|admin")}));
    }

    // The shipped template has the 23 titles and imports as it is.
    void templateWorkbook() {
        TestDb t;
        Tfrmzc_in_excel dialog;
        QString error;
        // templatePath returns an empty path and fills `error` when no template is found.
        const QString path = dialog.templatePath(&error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("固定资产数据导入模板.xlsx"));
        WorkbookTable table;
        QVERIFY2(Workbook::read(path, &table, &error), qPrintable(error));
        // The template's title row must equal the rules' titles exactly, in order.
        QCOMPARE(table.titles, Titles);
        const ImportOutcome o = importFile(path);
        QVERIFY2(o.ok, qPrintable(o.text));
        // The template carries one data row, and it imports unchanged.
        QCOMPARE(assetCount(t.db()), 1);
    }
};

// QTEST_MAIN supplies main, and the .moc include is needed because the Q_OBJECT class is declared
// in this .cpp.
QTEST_MAIN(TestAssetImport)
#include "tst_assetimport.moc"
