// The staff import: every row and title is checked before anything is
// written, a bad row is named by its sheet row, the rows go in as one
// transaction; and the shared import dialog around it.
#include "basedata/bmygzl_in_excel.h"
#include "basedata/importfromexcel.h"
#include "basedata/staffimport.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTimer>

#include <algorithm>

namespace {
// The twelve column titles the staff import looks for. Each test sheet uses them as its first row,
// sheet row 1.
const QVariantList Titles{QStringLiteral("编号"),     QStringLiteral("姓名"),     QStringLiteral("性别"),
                          QStringLiteral("工作部门"), QStringLiteral("录用时间"), QStringLiteral("身份证号"),
                          QStringLiteral("联系电话"), QStringLiteral("手机"),     QStringLiteral("联系地址"),
                          QStringLiteral("离职时间"), QStringLiteral("备注"),     QStringLiteral("是否离职")};

// Builds a data row in the order of Titles. Only the number, name, hire date, the left flag (否 by
// default) and the leaving date vary. The memo is padded with blanks and is stored trimmed.
QVariantList staffRow(const QString& number, const QString& name, const QVariant& hired = QString(),
                      const QString& left = QStringLiteral("否"), const QVariant& leftOn = QString()) {
    return {number,
            name,
            QStringLiteral("男"),
            QStringLiteral("财务部"),
            hired,
            QStringLiteral("500101199001011234"),
            QStringLiteral("023-1"),
            QStringLiteral("138"),
            QStringLiteral("重庆"),
            leftOn,
            QStringLiteral(" 备注 "),
            left};
}

// Three data rows covering each date form. The first has a real date cell, the second has text
// with one-digit parts plus a slash-separated leaving date, and the third has no dates. They are
// stored as 2024-01-05, 2024-01-05 with 2024-03-01, and empty.
QList<QVariantList> goodSheet() {
    return {Titles, staffRow(QStringLiteral("0001"), QStringLiteral("张三"), QDate(2024, 1, 5)),
            staffRow(QStringLiteral("0002"), QStringLiteral("李四"), QStringLiteral("2024-1-5"),
                     QStringLiteral("是"), QStringLiteral("2024/03/01")),
            staffRow(QStringLiteral("0003"), QStringLiteral("王五"))};
}

// Every stored staff row, as text, in id order.
QStringList staffRows(QSqlDatabase db) {
    QStringList rows;
    QSqlQuery q =
        Sql::exec(db, QStringLiteral("select ygbh, ygxm, pyjm, xb, coalesce(lbid, 'null'), bmmc, sfzh, "
                                     "lxdh, sj, lxdz, bz, sflz, lysj, lzsj from bgry order by id"));
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 14; ++i)
            cells << q.value(i).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

qint64 staffCount(QSqlDatabase db) {
    return Sql::count(db, QStringLiteral("select count(*) from bgry"));
}

ImportOutcome importFile(const QString& path) {
    StaffImportRules rules;
    return ImportFromExcel(path, rules);
}
} // namespace

class TestStaffImport : public QObject {
    Q_OBJECT
  private slots:
    // Checked and written on a thread of its own, or on this thread when a
    // temporary table of the main connection keeps other threads out: the
    // same rows; this thread's progress sees every row, the other's now
    // and then and always the last.
    void importsEveryRow_data() {
        QTest::addColumn<bool>("here");
        QTest::newRow("beside") << false;
        QTest::newRow("on this thread") << true;
    }
    void importsEveryRow() {
        QFETCH(bool, here);
        TestDb t;
        if (here) Sql::exec(t.db(), QStringLiteral("create temp table keep_here(x)"));
        // A department named 财务部 with id 7. The sheet's 工作部门 column is matched to it by name, so
        // the stored rows get lbid 7.
        Sql::exec(t.db(),
                  QStringLiteral("insert into bmfl (id, bm_name, pyjm, pid) values (7, '财务部', 'CWB', 1)"));
        const QString file = t.dir() + QStringLiteral("/staff.xlsx");
        QVERIFY(writeTestXlsx(file, goodSheet()));
        QList<int> progress;
        StaffImportRules rules;
        // Records the done count in the Writing phase only. Returning true lets the import go on.
        const ImportOutcome o = ImportFromExcel(file, rules, [&](ImportPhase phase, qint64 done, qint64) {
            if (phase == ImportPhase::Writing) progress << int(done);
            return true;
        });
        QVERIFY2(o.ok, qPrintable(o.text));
        QCOMPARE(o.text, QStringLiteral("数据导入成功！本次共导入数据 3 条。"));
        QCOMPARE(o.caption, QStringLiteral("提醒"));
        // On this thread every written row is reported: 1, 2, 3. From the other thread, only a
        // sorted, non-empty list ending at 3 is required.
        if (here)
            QCOMPARE(progress, (QList<int>{1, 2, 3}));
        else
            QVERIFY2(!progress.isEmpty() && progress.last() == 3 &&
                         std::is_sorted(progress.begin(), progress.end()),
                     qPrintable(QString::number(progress.size())));
        // The fields all three rows share. Each row's initials are computed from its name, and the
        // left flag 否 or 是 is stored as 0 or 1.
        const QString common = QStringLiteral("男|7|财务部|500101199001011234|023-1|138|重庆|备注");
        QCOMPARE(staffRows(t.db()),
                 (QStringList{QStringLiteral("0001|张三|ZS|") + common + QStringLiteral("|0|2024-01-05|"),
                              QStringLiteral("0002|李四|LS|") + common +
                                  QStringLiteral("|1|2024-01-05|2024-03-01"),
                              QStringLiteral("0003|王五|WW|") + common + QStringLiteral("|0||")}));
    }

    void unknownDepartmentHasNoId() {
        TestDb t;
        const QString file = t.dir() + QStringLiteral("/staff.xlsx");
        // No department row exists, so bmmc keeps the sheet's text while lbid stays null.
        QVERIFY(writeTestXlsx(file, {Titles, staffRow(QStringLiteral("1"), QStringLiteral("张三"))}));
        QVERIFY(importFile(file).ok);
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("select bmmc from bgry")).toString(),
                 QStringLiteral("财务部"));
        QVERIFY(Sql::scalar(t.db(), QStringLiteral("select lbid from bgry")).isNull());
    }

    // Every row is reversed, the title row included. The result must match the plain sheet, so
    // columns are found by title, not by position.
    void columnsInAnyOrder() {
        TestDb t;
        QList<QVariantList> sheet = goodSheet();
        for (QVariantList& row : sheet)
            std::reverse(row.begin(), row.end());
        const QString reversed = t.dir() + QStringLiteral("/reversed.xlsx");
        QVERIFY(writeTestXlsx(reversed, sheet));
        QVERIFY(importFile(reversed).ok);
        const QStringList rows = staffRows(t.db());
        // The rows are cleared before the second import; otherwise its numbers would be refused as
        // duplicates.
        Sql::exec(t.db(), QStringLiteral("delete from bgry"));
        const QString plain = t.dir() + QStringLiteral("/plain.xlsx");
        QVERIFY(writeTestXlsx(plain, goodSheet()));
        QVERIFY(importFile(plain).ok);
        QCOMPARE(staffRows(t.db()), rows);
    }

    // The same data saved as a GBK .csv and as .xlsx give identical rows.
    void gbkCsvEqualsXlsx() {
        TestDb t;
        const QString xlsx = t.dir() + QStringLiteral("/staff.xlsx");
        QVERIFY(writeTestXlsx(xlsx, goodSheet()));
        QVERIFY(importFile(xlsx).ok);
        const QStringList fromXlsx = staffRows(t.db());
        Sql::exec(t.db(), QStringLiteral("delete from bgry"));

        QString csv;
        for (const QVariantList& row : goodSheet()) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << (v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                                                         : v.toString());
            csv += cells.join(QLatin1Char(',')) + QStringLiteral("\r\n");
        }
        // The text is encoded to GBK bytes before it is written. The importer must decode it back
        // to give the same rows as the .xlsx.
        QStringEncoder gbk("GBK");
        QFile f(t.dir() + QStringLiteral("/staff.csv"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(gbk(csv));
        f.close();
        const ImportOutcome o = importFile(f.fileName());
        QVERIFY2(o.ok, qPrintable(o.text));
        QCOMPARE(staffRows(t.db()), fromXlsx);
    }

    // The third data row (sheet row 4) is bad: the message names it and no
    // row is written, not even the two good ones before it.
    void badRowWritesNothing_data() {
        QTest::addColumn<QVariantList>("row");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty name") << staffRow(QStringLiteral("0009"), QString())
                                    << QStringLiteral("行的姓名栏为空，不能导入！");
        QTest::newRow("blank number") << staffRow(QStringLiteral("  "), QStringLiteral("赵六"))
                                      << QStringLiteral("行的编号栏为空，不能导入！");
        QTest::newRow("number in the database") << staffRow(QStringLiteral("X1"), QStringLiteral("赵六"))
                                                << QStringLiteral("行的编号在数据库中重复，请检查！");
        QTest::newRow("number twice in the sheet, other case")
            << staffRow(QStringLiteral("a01"), QStringLiteral("赵六"))
            << QStringLiteral("行的编号在数据库中重复，请检查！");
        QTest::newRow("left empty") << staffRow(QStringLiteral("0009"), QStringLiteral("赵六"), QString(),
                                                QString())
                                    << QStringLiteral("行的是否离职栏为空，不能导入！");
        QTest::newRow("left Y") << staffRow(QStringLiteral("0009"), QStringLiteral("赵六"), QString(),
                                            QStringLiteral("Y"))
                                << QStringLiteral("行的是否离职栏只能填写“是”或“否”！");
        QTest::newRow("hired no date")
            << staffRow(QStringLiteral("0009"), QStringLiteral("赵六"), QStringLiteral("去年"))
            << QStringLiteral("行的录用时间格式不是日期型，日期格式为“yyyy-mm-dd”！");
        QTest::newRow("left no date")
            << staffRow(QStringLiteral("0009"), QStringLiteral("赵六"), QString(), QStringLiteral("是"),
                        QStringLiteral("2024-13-01"))
            << QStringLiteral("行的离职时间格式不是日期型，日期格式为“yyyy-mm-dd”！");
    }
    void badRowWritesNothing() {
        QFETCH(QVariantList, row);
        QFETCH(QString, reason);
        TestDb t;
        // The pre-existing row that X1 clashes with. A final count of 1 means neither A01 nor A02
        // was written.
        Sql::exec(t.db(), QStringLiteral("insert into bgry (ygbh, ygxm) values ('x1', '老员工')"));
        const QString file = t.dir() + QStringLiteral("/bad.xlsx");
        QVERIFY(writeTestXlsx(file, {Titles, staffRow(QStringLiteral("A01"), QStringLiteral("张三")),
                                     staffRow(QStringLiteral("A02"), QStringLiteral("李四")), row}));
        const ImportOutcome o = importFile(file);
        QVERIFY(!o.ok);
        QCOMPARE(o.text, QStringLiteral("要导入的EXCEL数据中，第4") + reason);
        QCOMPARE(o.caption, QStringLiteral("提示"));
        QCOMPARE(o.icon, MsgIcon::Warning);
        QCOMPARE(staffCount(t.db()), 1);
    }

    // The second pass stops at sheet row 2, the first data row, because its number is now stored.
    // The count stays at 3.
    void sameWorkbookTwiceStopsAtFirstRow() {
        TestDb t;
        const QString file = t.dir() + QStringLiteral("/staff.xlsx");
        QVERIFY(writeTestXlsx(file, goodSheet()));
        QVERIFY(importFile(file).ok);
        const ImportOutcome o = importFile(file);
        QCOMPARE(o.text, QStringLiteral("要导入的EXCEL数据中，第2行的编号在数据库中重复，请检查！"));
        QCOMPARE(staffCount(t.db()), 3);
    }

    void missingTitleIsNamed() {
        TestDb t;
        QList<QVariantList> sheet = goodSheet();
        // Drops the last column, 是否离职, from the title row and every data row. The message names
        // that title, and nothing is written.
        for (QVariantList& row : sheet)
            row.removeLast();
        const QString file = t.dir() + QStringLiteral("/staff.xlsx");
        QVERIFY(writeTestXlsx(file, sheet));
        const ImportOutcome o = importFile(file);
        QCOMPARE(o.text, QStringLiteral("要导入的EXCEL数据中缺少“是否离职”栏，不能导入！"));
        QCOMPARE(staffCount(t.db()), 0);
    }

    void emptySheetImportsNothing() {
        TestDb t;
        const QString file = t.dir() + QStringLiteral("/empty.xlsx");
        // An empty sheet still counts as a success, with 0 rows imported.
        QVERIFY(writeTestXlsx(file, {}));
        const ImportOutcome o = importFile(file);
        QVERIFY(o.ok);
        QCOMPARE(o.text, QStringLiteral("数据导入成功！本次共导入数据 0 条。"));
    }

    // A failure while writing rolls every row back.
    void databaseErrorRollsBack() {
        TestDb t;
        // The trigger aborts the insert of 0003 after 0001 and 0002 have gone in. A count of 0
        // then shows that the whole transaction was rolled back. The outcome's text carries the
        // raised message.
        Sql::exec(t.db(), QStringLiteral("create trigger no_third before insert on bgry when new.ygbh='0003' "
                                         "begin select raise(abort, 'refused'); end"));
        const QString file = t.dir() + QStringLiteral("/staff.xlsx");
        QVERIFY(writeTestXlsx(file, goodSheet()));
        const ImportOutcome o = importFile(file);
        QVERIFY(!o.ok);
        QVERIFY(o.exception);
        QVERIFY2(o.text.contains(QStringLiteral("refused")), qPrintable(o.text));
        QCOMPARE(staffCount(t.db()), 0);
    }

    // The dialog: empty path, a truncated workbook named in the message (the
    // program keeps running), then a good one.
    void dialog() {
        TestDb t;
        Tfrmbmygzl_in_excel dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("frmbmygzl_in_excel"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("保管人员资料Excel导入"));
        int importedSignal = -1;
        connect(&dialog, &ExcelImportDialog::imported, [&](int n) { importedSignal = n; });
        auto* path = findWidget<QLineEdit>(&dialog, QStringLiteral("Edtexcelpath"));
        auto* ok = findWidget<QPushButton>(&dialog, QStringLiteral("Btnok"));
        QVERIFY(path && ok);

        // With an empty path, OK only asks for a file.
        ok->click();
        QCOMPARE(t.messages().last().text, QStringLiteral("请选择要导入数据的外部EXCEL文件！"));
        QCOMPARE(t.messages().last().caption, QStringLiteral("提醒"));

        const QString good = t.dir() + QStringLiteral("/staff.xlsx");
        QVERIFY(writeTestXlsx(good, goodSheet()));
        // The truncated workbook is the first two thirds of a good file's bytes. It must fail with
        // an error that names its path, keep the path in the box and not emit imported, whose -1
        // marks that it never fired.
        QFile whole(good);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        const QString truncated = t.dir() + QStringLiteral("/truncated.xlsx");
        QFile cut(truncated);
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(bytes.left(bytes.size() * 2 / 3));
        cut.close();

        path->setText(truncated);
        ok->click();
        QCOMPARE(t.messages().last().icon, MsgIcon::Error);
        QVERIFY2(t.messages().last().text.contains(truncated), qPrintable(t.messages().last().text));
        QCOMPARE(path->text(), truncated);
        QCOMPARE(importedSignal, -1);

        // Answers the file chooser named OpenDialog1 by selecting the good workbook and accepting,
        // and the chosen path is copied into the path box.
        ModalRecorder chooser([&](QDialog* d) {
            static_cast<QFileDialog*>(d)->selectFile(good);
            return int(QDialog::Accepted);
        });
        findWidget<QPushButton>(&dialog, QStringLiteral("BitBtn1"))->click();
        QCOMPARE(chooser.opened, QStringList{QStringLiteral("OpenDialog1")});
        QCOMPARE(path->text(), good);
        // After a success, the path box is cleared, the progress bar is reset to 0 and imported
        // reports the row count, 3.
        ok->click();
        QCOMPARE(t.messages().last().text, QStringLiteral("数据导入成功！本次共导入数据 3 条。"));
        QCOMPARE(importedSignal, 3);
        QVERIFY(path->text().isEmpty());
        QCOMPARE(findWidget<QProgressBar>(&dialog, QStringLiteral("ProgressBar1"))->value(), 0);
        QCOMPARE(staffCount(t.db()), 3);
    }

    // The same staff workbook saved as .xls and as .xlsx imports the same,
    // its formula cells (编号, 录用时间, 联系电话, 备注, 是否离职) included
    // (data/make_formula_workbooks.py).
    void legacyWorkbookWithFormulas() {
        // Each workbook is imported into its own fresh database, and the stored rows are compared.
        // No departments exist, so lbid is null. The second row's empty cells are stored as empty
        // text.
        QList<QStringList> imported;
        for (const char* name : {"data/staff.xlsx", "data/staff.xls"}) {
            TestDb t;
            const ImportOutcome o = importFile(QFINDTESTDATA(QString::fromLatin1(name)));
            QVERIFY2(o.ok, qPrintable(o.text));
            QCOMPARE(o.text, QStringLiteral("数据导入成功！本次共导入数据 2 条。"));
            imported << staffRows(t.db());
        }
        QCOMPARE(imported[1], imported[0]);
        QCOMPARE(imported[1],
                 (QStringList{QStringLiteral("0841|张三|ZS|男|null|财务部|500101199001011234|023-1234|"
                                             "13800000000|重庆|保修3年|0|2020-01-02|"),
                              QStringLiteral("0842|李四|LS|女|null|办公室||||||1|2021-03-04|2023-12-31")}));
    }

    // Cancelling in any phase writes nothing and shows nothing.
    void cancelWritesNothing_data() {
        // phase is kept as an int because it is a data column. at is the number of the call that
        // cancels in the Reading phase, and the done value that cancels in the Checking and
        // Writing phases. here keeps the import on this thread, as in importsEveryRow.
        QTest::addColumn<int>("phase");
        QTest::addColumn<qint64>("at"); // the progress call that cancels, in that phase
        QTest::addColumn<bool>("here"); // checked and written on this thread
        QTest::newRow("reading") << int(ImportPhase::Reading) << qint64(1) << false;
        QTest::newRow("checking row 2") << int(ImportPhase::Checking) << qint64(2) << false;
        QTest::newRow("writing row 2") << int(ImportPhase::Writing) << qint64(2) << false;
        QTest::newRow("writing the last row") << int(ImportPhase::Writing) << qint64(3) << false;
        QTest::newRow("checking row 2 here") << int(ImportPhase::Checking) << qint64(2) << true;
        QTest::newRow("writing row 2 here") << int(ImportPhase::Writing) << qint64(2) << true;
    }
    void cancelWritesNothing() {
        QFETCH(int, phase);
        QFETCH(qint64, at);
        QFETCH(bool, here);
        TestDb t;
        if (here) Sql::exec(t.db(), QStringLiteral("create temp table keep_here(x)"));
        const QString file = t.dir() + QStringLiteral("/staff.xlsx");
        QVERIFY(writeTestXlsx(file, goodSheet()));
        StaffImportRules rules;
        qint64 calls = 0;
        bool beyondTotal = false;
        // Also records whether done ever goes past total. Calls for the other phases carry on.
        // Returning false cancels: in Reading at the at-th call, and elsewhere once done reaches
        // at. For example, with Writing and at 3, the last row's call cancels and still nothing
        // may be written.
        const ImportOutcome o = ImportFromExcel(file, rules, [&](ImportPhase p, qint64 done, qint64 total) {
            beyondTotal = beyondTotal || done > total;
            if (int(p) != phase) return true;
            ++calls;
            return p == ImportPhase::Reading ? calls < at : done < at;
        });
        QVERIFY(!beyondTotal);
        QVERIFY(o.cancelled);
        QVERIFY(!o.ok);
        // show() on a cancelled outcome must put up no message.
        o.show();
        QVERIFY(t.messages().messages.isEmpty());
        QCOMPARE(staffCount(t.db()), 0);
        QVERIFY(!DM->inTransaction());
        // The next import runs as usual.
        QVERIFY(importFile(file).ok);
        QCOMPARE(staffCount(t.db()), 3);
    }

    // The dialog's progress window: 取消 stops the import with nothing
    // written and no message; the path stays for another try.
    void dialogCancel() {
        TestDb t;
        // A delay of 0 makes the progress window appear at once. It is set back to 500 afterwards,
        // so later tests see the usual delay.
        ExcelImportDialog::setProgressDialogDelay(0);
        Tfrmbmygzl_in_excel dialog;
        const QString file = t.dir() + QStringLiteral("/staff.xlsx");
        QVERIFY(writeTestXlsx(file, goodSheet()));
        findWidget<QLineEdit>(&dialog, QStringLiteral("Edtexcelpath"))->setText(file);
        QString label;
        // Runs once BtnokClick's import spins the event loop. It finds the progress window by
        // name, keeps its label and presses its cancel.
        QTimer::singleShot(0, &dialog, [&] {
            auto* progress = dialog.findChild<QProgressDialog*>(QStringLiteral("ImportProgress"));
            QVERIFY(progress);
            label = progress->labelText();
            progress->cancel();
        });
        // BtnokClick returns false on a cancel. The second call, without a cancel, returns true
        // and writes the three rows.
        QVERIFY(!dialog.BtnokClick());
        ExcelImportDialog::setProgressDialogDelay(500);
        QVERIFY(!label.isEmpty());
        QVERIFY(t.messages().messages.isEmpty());
        QCOMPARE(staffCount(t.db()), 0);
        QCOMPARE(findWidget<QLineEdit>(&dialog, QStringLiteral("Edtexcelpath"))->text(), file);
        QVERIFY(dialog.BtnokClick());
        QCOMPARE(staffCount(t.db()), 3);
    }

    // The shipped template has the twelve titles and imports as it is.
    void templateWorkbook() {
        TestDb t;
        Tfrmbmygzl_in_excel dialog;
        QString error;
        // templatePath returns an empty path and fills error when the template cannot be found.
        const QString path = dialog.templatePath(&error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("保管人员资料导入模板.xlsx"));
        WorkbookTable table;
        QVERIFY2(Workbook::read(path, &table, &error), qPrintable(error));
        // The template's titles must equal the ones StaffImportRules checks for. The template also
        // imports as shipped, its first number being 0001.
        QCOMPARE(table.titles, StaffImportRules().titles());
        QVERIFY(importFile(path).ok);
        QCOMPARE(Sql::scalar(t.db(), QStringLiteral("select ygbh from bgry")).toString(),
                 QStringLiteral("0001"));
    }
};

QTEST_MAIN(TestStaffImport)
#include "tst_staffimport.moc"
