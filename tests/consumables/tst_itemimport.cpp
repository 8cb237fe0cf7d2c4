// The item import: every row checked before anything is written, the first
// bad row named by its sheet row, two rows with one code refused, all rows
// written in one transaction; the dialog and its shipped template.
#include "basedata/importfromexcel.h"
#include "basedata/workbook.h"
#include "consumables/dzyhpgl.h"
#include "consumables/dzyhpgl_in_excel.h"
#include "consumables/itemimport.h"
#include "db/sql.h"
#include "fixture.h"
#include "items.h"
#include "widgets/datagrid.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
// Feeds .xlsx sheets written by writeTestXlsx into ImportFromExcel with a fresh ItemImportRules.
// Each test checks the returned ImportOutcome, that is its ok flag, text, caption and icon,
// together with the dzyhp rows read back through itemRows. Titles is the header row each sheet
// starts with, and itemRow lays out a data row in the same column order, so a test can drop or
// change one column by index. The title row is sheet row 1, so data rows are named from row 2 on.
// The last two tests drive Tfrmdzyhpgl_in_excel directly and through the list's TBtnInExcel
// button, with ModalRecorder playing the user.
const QVariantList Titles{QStringLiteral("物品编号"), QStringLiteral("物品名称"), QStringLiteral("物品分类"),
                          QStringLiteral("条形码"),   QStringLiteral("规格型号"), QStringLiteral("单位"),
                          QStringLiteral("产地"),     QStringLiteral("预设单价"), QStringLiteral("库存上限"),
                          QStringLiteral("库存下限"), QStringLiteral("备注")};

// Values are QVariant so a case can pass a number, text or an empty QVariant as a cell. The
// category carries spaces so trimming shows in the stored 文具. The defaults 12.5, 100 and 10 pass
// every check.
QVariantList itemRow(const QVariant& code, const QVariant& name, const QVariant& price = 12.5,
                     const QVariant& upper = 100, const QVariant& lower = 10) {
    return {code,
            name,
            QStringLiteral(" 文具 "),
            QStringLiteral("690"),
            QStringLiteral("12号"),
            QStringLiteral("个"),
            QStringLiteral("上海"),
            price,
            upper,
            lower,
            QStringLiteral("备注")};
}

// The same query as in the item dialog test: one '|'-joined string per item, by id.
QStringList itemRows() {
    return columnValues(
        DM->ADOC1(),
        QStringLiteral("select wpbh||'|'||wpmc||'|'||pyjm||'|'||wpfl||'|'||txm||'|'||ggxh||'|'||"
                       "dw||'|'||cd||'|'||ysdj||'|'||kcsl||'|'||kcsx||'|'||kcxx||'|'||cbj||'|'||bz "
                       "from dzyhp order by id"));
}

// Builds the rules anew for each import.
ImportOutcome importFile(const QString& path) {
    ItemImportRules rules;
    return ImportFromExcel(path, rules);
}
} // namespace

class TestItemImport : public QObject {
    Q_OBJECT
  private slots:
    // Texts trimmed, initials from the name not upper-cased, the price as an
    // amount, limits as whole numbers, stock and cost price left at 0.
    void importsEveryRow() {
        TestDb t;
        // The existing OLD row stays first; mid(1) skips it in the comparison.
        insertItem({QStringLiteral("OLD"), QStringLiteral("旧物品")});
        const QString file = t.dir() + QStringLiteral("/items.xlsx");
        // Row 2 has a padded code and a name mixing latin and Chinese. Row 3 passes the price and
        // limits as text at their edges: 0.0001, the largest 32-bit 2147483647, and 0.
        QVERIFY(writeTestXlsx(
            file, {Titles, itemRow(QStringLiteral(" 0001 "), QStringLiteral("abc订书机")),
                   itemRow(QStringLiteral("0002"), QStringLiteral("签字笔"), QStringLiteral("0.0001"),
                           QStringLiteral("2147483647"), QStringLiteral("0"))}));
        const ImportOutcome o = importFile(file);
        QVERIFY2(o.ok, qPrintable(o.text));
        // The count covers only the rows of this file, not the OLD row.
        QCOMPARE(o.text, QStringLiteral("数据导入成功！本次共导入数据 2 条。"));
        QCOMPARE(o.caption, QStringLiteral("提醒"));
        // 12.5 is stored as 125000 and 0.0001 as 1, the price times 10000. abc stays lower case in
        // abcDSJ, unlike the dialog, which upper-cases initials. kcsl and cbj are 0.
        QCOMPARE(
            itemRows().mid(1),
            (QStringList{QStringLiteral("0001|abc订书机|abcDSJ|文具|690|12号|个|上海|125000|0|100|10|0|备注"),
                         QStringLiteral("0002|签字笔|QZB|文具|690|12号|个|上海|1|0|2147483647|0|0|备注")}));
    }

    // Row 3 (the second data row) is bad: the message names it and nothing
    // is written, not even row 2.
    void badRowWritesNothing_data() {
        QTest::addColumn<QVariantList>("row");
        QTest::addColumn<QString>("reason");
        // QVariant() is an empty cell; the blank text of the next case gives the same message.
        QTest::newRow("code empty") << itemRow(QVariant(), QStringLiteral("笔"))
                                    << QStringLiteral("行的物品编号为空，不能导入！");
        QTest::newRow("code blank") << itemRow(QStringLiteral("   "), QStringLiteral("笔"))
                                    << QStringLiteral("行的物品编号为空，不能导入！");
        QTest::newRow("code quote") << itemRow(QStringLiteral("A'1"), QStringLiteral("笔"))
                                    << QStringLiteral("行的物品编号中不能有引号，导入失败！");
        // old matches the stored OLD without regard to case.
        QTest::newRow("code in the database, other case")
            << itemRow(QStringLiteral("old"), QStringLiteral("笔"))
            << QStringLiteral("行的物品编号在数据库中重复，请检查！");
        // A01 repeats row 2's a01 but for case; a clash within the sheet gets the same message as
        // a clash with the database.
        QTest::newRow("code of row 2 again") << itemRow(QStringLiteral("A01"), QStringLiteral("笔"))
                                             << QStringLiteral("行的物品编号在数据库中重复，请检查！");
        QTest::newRow("name empty") << itemRow(QStringLiteral("A02"), QStringLiteral(" "))
                                    << QStringLiteral("行的物品名称栏为空，不能导入！");
        // The price is checked before the limits, which keep the defaults 100 and 10.
        QTest::newRow("price empty") << itemRow(QStringLiteral("A02"), QStringLiteral("笔"), QVariant())
                                     << QStringLiteral("行的预设单价数据格式不是货币型，不能导入！");
        QTest::newRow("price text") << itemRow(QStringLiteral("A02"), QStringLiteral("笔"),
                                               QStringLiteral("十元"))
                                    << QStringLiteral("行的预设单价数据格式不是货币型，不能导入！");
        // 1.5 is a number but not whole, so the upper limit is refused; the price 1 passes.
        QTest::newRow("upper decimal") << itemRow(QStringLiteral("A02"), QStringLiteral("笔"), 1, 1.5)
                                       << QStringLiteral("行的库存上限数据格式不是整数型，不能导入！");
        // 2147483648 is one past the largest 32-bit int and is refused with the same format
        // message.
        QTest::newRow("upper past 32 bits")
            << itemRow(QStringLiteral("A02"), QStringLiteral("笔"), 1, QStringLiteral("2147483648"))
            << QStringLiteral("行的库存上限数据格式不是整数型，不能导入！");
        QTest::newRow("lower empty") << itemRow(QStringLiteral("A02"), QStringLiteral("笔"), 1, 1, QVariant())
                                     << QStringLiteral("行的库存下限数据格式不是整数型，不能导入！");
        // The limits the item dialog refuses: the item could not be saved
        // again from 修改.
        QTest::newRow("both limits negative")
            << itemRow(QStringLiteral("A02"), QStringLiteral("笔"), 1, -1, -2)
            << QStringLiteral("行的库存上限不能为负数，不能导入！");
        // With upper 5 valid, the lower limit -2 given as text is read as a number and refused for
        // its sign. In the case before it, both limits are negative and the upper limit, checked
        // first, is the one named.
        QTest::newRow("lower negative, as text")
            << itemRow(QStringLiteral("A02"), QStringLiteral("笔"), 1, 5, QStringLiteral("-2"))
            << QStringLiteral("行的库存下限不能为负数，不能导入！");
    }
    void badRowWritesNothing() {
        QFETCH(QVariantList, row);
        QFETCH(QString, reason);
        TestDb t;
        insertItem({QStringLiteral("OLD"), QStringLiteral("旧物品")});
        const QStringList before = itemRows();
        const QString file = t.dir() + QStringLiteral("/bad.xlsx");
        // Row 2 is valid, row 3 is the case and row 4 is valid again, so neither the row before
        // nor the row after the bad one may be written.
        QVERIFY(writeTestXlsx(file, {Titles, itemRow(QStringLiteral("a01"), QStringLiteral("订书机")), row,
                                     itemRow(QStringLiteral("A09"), QStringLiteral("胶带"))}));
        const ImportOutcome o = importFile(file);
        QVERIFY(!o.ok);
        // The bad row is row 3 of the sheet, since the titles take row 1.
        QCOMPARE(o.text, QStringLiteral("要导入的EXCEL数据中，第3") + reason);
        QCOMPARE(o.caption, QStringLiteral("提示"));
        QCOMPARE(o.icon, MsgIcon::Warning);
        // The rows are compared whole with the snapshot, so even row 2 left no trace.
        QCOMPARE(itemRows(), before);
    }

    // Two new rows with one code: the later is named.
    void sameCodeTwiceNamesTheLaterRow() {
        TestDb t;
        const QString file = t.dir() + QStringLiteral("/twice.xlsx");
        // B2 sits on sheet row 3 and b2 on row 5; the later row is the one named.
        QVERIFY(writeTestXlsx(file, {Titles, itemRow(QStringLiteral("B1"), QStringLiteral("笔")),
                                     itemRow(QStringLiteral("B2"), QStringLiteral("纸")),
                                     itemRow(QStringLiteral("B3"), QStringLiteral("墨")),
                                     itemRow(QStringLiteral("b2"), QStringLiteral("胶"))}));
        const ImportOutcome o = importFile(file);
        QCOMPARE(o.text, QStringLiteral("要导入的EXCEL数据中，第5行的物品编号在数据库中重复，请检查！"));
        // No row of the sheet is written, not even B1 or B3.
        QCOMPARE(itemRows(), QStringList());
    }

    // A title missing from the sheet stops the import before any row.
    void missingTitle() {
        TestDb t;
        QVariantList titles = Titles;
        // Index 9 of Titles is 库存下限, removed from titles and row alike so the columns still line
        // up.
        titles.removeAt(9);
        QVariantList row = itemRow(QStringLiteral("1"), QStringLiteral("笔"));
        row.removeAt(9);
        const QString file = t.dir() + QStringLiteral("/titles.xlsx");
        QVERIFY(writeTestXlsx(file, {titles, row}));
        const ImportOutcome o = importFile(file);
        // The message names the missing title; no row check runs.
        QCOMPARE(o.text, QStringLiteral("要导入的EXCEL数据中缺少“库存下限”栏，不能导入！"));
        QCOMPARE(itemRows(), QStringList());
    }

    // The dialog: the shipped template (laid down in the data folder, its
    // titles those of the import), the hint after a refused row, an empty
    // sheet importing nothing silently.
    void dialog() {
        TestDb t;
        Tfrmdzyhpgl_in_excel d;
        QCOMPARE(d.windowTitle(), QStringLiteral("低值易耗品资料EXCEL数据导入"));
        QString error;
        // templatePath fills error when it fails; error is added to the failure text.
        const QString tpl = d.templatePath(&error);
        QVERIFY2(tpl.endsWith(QStringLiteral("/物品资料导入模板.xlsx")), qPrintable(tpl + error));
        WorkbookTable table;
        // The template's titles must equal Titles, the ones the import looks for.
        QVERIFY(Workbook::read(tpl, &table, &error));
        QCOMPARE(QVariantList(table.titles.begin(), table.titles.end()), Titles);
        // The sample row of the template imports as it stands.
        {
            // The template's sample row is imported as a check, then deleted so the later counts
            // start from an empty table.
            ItemImportRules rules;
            const ImportOutcome o = ImportFromExcel(tpl, rules);
            QVERIFY2(o.ok, qPrintable(o.text));
            Sql::exec(t.db(), QStringLiteral("delete from dzyhp"));
        }

        auto* path = findWidget<QLineEdit>(&d, QStringLiteral("Edtexcelpath"));
        auto* ok = findWidget<QPushButton>(&d, QStringLiteral("Btnok"));
        // With no path the import is refused before any file is read.
        ok->click();
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("请选择要导入数据的外部EXCEL文件！")});
        t.messages().clear();

        const QString bad = t.dir() + QStringLiteral("/bad.xlsx");
        // The name is an empty cell, so sheet row 2 is refused.
        QVERIFY(writeTestXlsx(bad, {Titles, itemRow(QStringLiteral("1"), QString())}));
        path->setText(bad);
        ok->click();
        QCOMPARE(t.messages().texts(),
                 QStringList{QStringLiteral("要导入的EXCEL数据中，第2行的物品名称栏为空，不能导入！")});
        // After a refused row, the hint label changes to this text.
        QCOMPARE(findWidget<QLabel>(&d, QStringLiteral("Lblhint"))->text(),
                 QStringLiteral("准备导入的数据不正确，请检查..."));
        t.messages().clear();

        // A sheet with titles only brings no message, keeps the path and writes nothing.
        const QString empty = t.dir() + QStringLiteral("/empty.xlsx");
        QVERIFY(writeTestXlsx(empty, {Titles}));
        path->setText(empty);
        ok->click();
        QVERIFY(t.messages().messages.isEmpty());
        QCOMPARE(path->text(), empty);
        QCOMPARE(Sql::count(t.db(), QStringLiteral("select count(*) from dzyhp")), 0);

        const QString good = t.dir() + QStringLiteral("/good.xlsx");
        QVERIFY(writeTestXlsx(good, {Titles, itemRow(QStringLiteral("1"), QStringLiteral("笔")),
                                     itemRow(QStringLiteral("2"), QStringLiteral("纸"))}));
        t.messages().clear();
        path->setText(good);
        ok->click();
        // Success reports the count of 2 and clears the path box, unlike the empty sheet.
        QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("数据导入成功！本次共导入数据 2 条。")});
        QVERIFY(path->text().isEmpty());
    }

    // 导入 of the list opens the dialog without a right; the imported rows
    // show in the list at once.
    void openedFromTheList() {
        TestDb t;
        // The right is off, yet 导入 still opens the dialog.
        setRight(QStringLiteral("dzyhp_wpgl"), false);
        const QString good = t.dir() + QStringLiteral("/good.xlsx");
        QVERIFY(writeTestXlsx(good, {Titles, itemRow(QStringLiteral("1"), QStringLiteral("笔")),
                                     itemRow(QStringLiteral("2"), QStringLiteral("纸"))}));
        Tfrmdzyhpgl list;
        // The callback imports and closes with Rejected; the list shows both rows anyway, so it
        // rereads after the dialog whatever the result.
        ModalRecorder modal([&](QDialog* d) {
            findWidget<QLineEdit>(d, QStringLiteral("Edtexcelpath"))->setText(good);
            findWidget<QPushButton>(d, QStringLiteral("Btnok"))->click();
            return int(QDialog::Rejected);
        });
        findWidget<QToolButton>(&list, QStringLiteral("TBtnInExcel"))->click();
        QCOMPARE(modal.opened, QStringList{QStringLiteral("frmdzyhpgl_in_excel")});
        QCOMPARE(list.grid()->rowCount(), 2);
    }
};

QTEST_MAIN(TestItemImport)
#include "tst_itemimport.moc"
