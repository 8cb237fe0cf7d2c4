// The workbook reader: .xlsx (shared and inline strings, numbers, booleans,
// date cells), legacy .xls, .csv in UTF-8 and GBK, and broken files that must
// fail with a message naming the file instead of crashing.
#include "basedata/workbook.h"
#include "fixture.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <zip.h>

namespace {
// The header row every sample source must give, in column order; it is compared whole with
// t.titles.
const QStringList Titles{QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("录用时间"),
                         QStringLiteral("工资"), QStringLiteral("在职")};

// True only when the file opens for writing, which truncates it, and every byte is written; an
// empty array leaves a zero-byte file.
bool writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray csvText() {
    return QStringLiteral("编号,姓名,录用时间,工资,在职\r\n"
                          "0012,张三,2024-01-05,3500.5,TRUE\r\n"
                          ",,,,\r\n"
                          "\"A,1\",\"李\"\"四\",2023-12-31,12,FALSE\r\n")
        .toUtf8();
}

// number is the sheet row that a data row came from, counting the title row as 1.
struct ExpectedRow {
    int number;
    QStringList cells;
};

// The rows every source of the sample data must give.
QList<ExpectedRow> expectedRows() {
    // Row 3 is absent because all its cells are empty, yet row 4 keeps its own number; 0012 keeps
    // its leading zeros and 3500.5 prints as written.
    return {{2,
             {QStringLiteral("0012"), QStringLiteral("张三"), QStringLiteral("2024-01-05"),
              QStringLiteral("3500.5"), QStringLiteral("TRUE")}},
            {4,
             {QStringLiteral("A,1"), QStringLiteral("李\"四"), QStringLiteral("2023-12-31"),
              QStringLiteral("12"), QStringLiteral("FALSE")}}};
}

// Builds a zip package holding the given parts.
bool writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& parts) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return false;
    // zip_source_buffer does not copy the data, so each part is held in this list until zip_close
    // has read the buffers.
    QList<QByteArray> keep;
    for (const auto& [name, data] : parts) {
        keep.append(data);
        zip_source_t* s = zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        // On any failure zip_discard drops the archive without writing it, so a false return
        // leaves nothing written by this call.
        if (!s || zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_OVERWRITE) < 0) {
            zip_discard(z);
            return false;
        }
    }
    // The archive is written only here, and a nonzero result reports that writing failed.
    return zip_close(z) == 0;
}

// One sheet named S bound to relationship rId1; MinimalRels resolves rId1 relative to xl/, to the
// part xl/worksheets/sheet1.xml.
const QByteArray MinimalWorkbookXml =
    "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const QByteArray MinimalRels =
    "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\"/>"
    "</Relationships>";

// A package with a minimal workbook whose one sheet is the given XML.
bool writeSheetPackage(const QString& path, const QByteArray& sheetXml) {
    // No content-types part or root relationship part is written; cellsWithoutReference reads such
    // a package, so the reader finds xl/workbook.xml without them.
    return writeZip(path, {{QStringLiteral("xl/workbook.xml"), MinimalWorkbookXml},
                           {QStringLiteral("xl/_rels/workbook.xml.rels"), MinimalRels},
                           {QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml}});
}

// A package whose sheet has the titles a, b in row 1 and, in row 3, the
// number 1 and the shared string given.
bool writeSharedStringsPackage(const QString& path, const QByteArray& text) {
    // Shared strings 0 and 1 are the titles and 2 is the given text; B3 points at index 2, so an
    // oversized text is reported at row 3, column B, the cell cellTextLimit's message names.
    return writeZip(
        path,
        {{QStringLiteral("xl/workbook.xml"), MinimalWorkbookXml},
         {QStringLiteral("xl/_rels/workbook.xml.rels"),
          "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\" Type=\"x/worksheet\"/>"
          "<Relationship Id=\"rId2\" Target=\"strings.xml\" Type=\"x/sharedStrings\"/></Relationships>"},
         {QStringLiteral("xl/strings.xml"),
          "<sst><si><t>a</t></si><si><t>b</t></si><si><t>" + text + "</t></si></sst>"},
         {QStringLiteral("xl/worksheets/sheet1.xml"),
          "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" "
          "t=\"s\"><v>1</v></c>"
          "</row><row r=\"3\"><c r=\"A3\"><v>1</v></c><c r=\"B3\" t=\"s\"><v>2</v></c></row></sheetData>"
          "</worksheet>"}});
}

QString broken() {
    return QStringLiteral("文件已损坏或不是有效的Excel工作簿。");
}

// The table as text, for comparing two reads of one workbook.
QStringList dump(const WorkbookTable& t) {
    // One line for the titles joined with '|', then one "number:cells" line per row, such as
    // "2:0012|张三|…".
    QStringList lines{t.titles.join(QLatin1Char('|'))};
    for (const WorkbookRow& r : t.rows)
        lines << QString::number(r.number) + QLatin1Char(':') + t.cells(r).join(QLatin1Char('|'));
    return lines;
}
} // namespace

class TestWorkbook : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Every file lives in one temporary directory for the whole run, so a name used again, such as
    // damaged.xls or noref.xlsx, overwrites the earlier file.
    QString path(const QString& name) const { return m_dir.filePath(name); }

  private slots:
    void readsEverySource_data() {
        QTest::addColumn<QString>("file");
        // Typed values: the reader must print the date, the double and the boolean as the CSV
        // files spell them; the empty list is blank row 3.
        const QList<QVariantList> rows{
            {Titles[0], Titles[1], Titles[2], Titles[3], Titles[4]},
            {QStringLiteral("0012"), QStringLiteral("张三"), QDate(2024, 1, 5), 3500.5, true},
            {},
            {QStringLiteral("A,1"), QStringLiteral("李\"四"), QDate(2023, 12, 31), 12, false}};
        QVERIFY(writeTestXlsx(path(QStringLiteral("shared.xlsx")), rows));
        // The flag, given only for inline.xlsx, is the single difference between the first two
        // packages.
        QVERIFY(writeTestXlsx(path(QStringLiteral("inline.xlsx")), rows, true));
        // A workbook saved under the legacy extension is still read by its content.
        QVERIFY(writeTestXlsx(path(QStringLiteral("renamed.xls")), rows));
        QVERIFY(writeFile(path(QStringLiteral("utf8.csv")), csvText()));
        QVERIFY(writeFile(path(QStringLiteral("bom.csv")), "\xEF\xBB\xBF" + csvText()));
        // The GBK row depends on this encoder being available; without it the test stops here.
        QStringEncoder gbk("GBK");
        QVERIFY(gbk.isValid());
        QVERIFY(writeFile(path(QStringLiteral("gbk.csv")), gbk(QString::fromUtf8(csvText()))));
        // The legacy format comes from a committed file (data/make_sample_xls.sh).
        QFile::remove(path(QStringLiteral("legacy.xls")));
        QVERIFY(QFile::copy(QFINDTESTDATA("data/sample.xls"), path(QStringLiteral("legacy.xls"))));
        for (const char* f :
             {"shared.xlsx", "inline.xlsx", "renamed.xls", "legacy.xls", "utf8.csv", "bom.csv", "gbk.csv"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }
    void readsEverySource() {
        QFETCH(QString, file);
        WorkbookTable t;
        QString error;
        // QVERIFY2 prints the reader's own error if the read fails.
        QVERIFY2(Workbook::read(path(file), &t, &error), qPrintable(error));
        QCOMPARE(t.titles, Titles);
        const QList<ExpectedRow> expected = expectedRows();
        // Two rows, not three: the all-empty line is dropped.
        QCOMPARE(t.rows.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(t.rows[i].number, expected[i].number);
            QCOMPARE(t.cells(t.rows[i]), expected[i].cells);
        }
        // column() gives a title's index, or -1 for an unknown title; cell() past the row's end
        // gives an empty string instead of failing.
        QCOMPARE(t.column(QStringLiteral("姓名")), 1);
        QCOMPARE(t.column(QStringLiteral("缺少")), -1);
        QCOMPARE(t.cell(t.rows[0], 99), QString());
    }

    void firstSheetAndCellForms() {
        const QString file = path(QStringLiteral("forms.xlsx"));
        // The extra sheet 第二页 must be ignored; titles are trimmed; a date-time keeps its time
        // while a date does not; 1e10 prints without an exponent; and 0.1 + 0.2, which is not
        // exactly 0.3 as a double, prints as 0.3.
        QVERIFY(writeTestXlsx(file,
                              {{QStringLiteral(" 时间 "), QStringLiteral("数")},
                               {QDateTime(QDate(2024, 2, 29), QTime(8, 30, 15)), 1e10},
                               {QDate(1900, 1, 1), 0.1 + 0.2}},
                              false, {{QStringLiteral("第二页")}}));
        WorkbookTable t;
        QString error;
        QVERIFY2(Workbook::read(file, &t, &error), qPrintable(error));
        QCOMPARE(t.titles, (QStringList{QStringLiteral("时间"), QStringLiteral("数")}));
        QCOMPARE(t.rows.size(), 2);
        QCOMPARE(t.cells(t.rows[0]),
                 (QStringList{QStringLiteral("2024-02-29 08:30:15"), QStringLiteral("10000000000")}));
        QCOMPARE(t.cells(t.rows[1]), (QStringList{QStringLiteral("1900-01-01"), QStringLiteral("0.3")}));
    }

    // The first sheet is the first one the workbook lists, whatever its
    // part is called; absolute relationship targets are followed too.
    void firstSheetInWorkbookOrder() {
        const QString file = path(QStringLiteral("order.xlsx"));
        const QByteArray sheet =
            "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>%1</t>"
            "</is></c></row></sheetData></worksheet>";
        // The workbook lists B (rId2) before A; rId2's absolute target /xl/worksheets/sheet2.xml
        // holds "first", so reading "first" shows that the workbook's order wins over the part
        // names.
        QVERIFY(writeZip(
            file,
            {{QStringLiteral("xl/workbook.xml"),
              "<workbook "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
              "<sheet name=\"B\" sheetId=\"2\" r:id=\"rId2\"/><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/>"
              "</sheets></workbook>"},
             {QStringLiteral("xl/_rels/workbook.xml.rels"),
              "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\" "
              "Type=\"x/worksheet\"/>"
              "<Relationship Id=\"rId2\" Target=\"/xl/worksheets/sheet2.xml\" Type=\"x/worksheet\"/>"
              "</Relationships>"},
             {QStringLiteral("xl/worksheets/sheet1.xml"), QByteArray(sheet).replace("%1", "second")},
             {QStringLiteral("xl/worksheets/sheet2.xml"), QByteArray(sheet).replace("%1", "first")}}));
        WorkbookTable t;
        QString error;
        QVERIFY2(Workbook::read(file, &t, &error), qPrintable(error));
        QCOMPARE(t.titles, QStringList{QStringLiteral("first")});
    }

    void csvQuotedLineBreak() {
        const QString file = path(QStringLiteral("multi.csv"));
        QVERIFY(writeFile(file, "a,b\n\"x\ny\",2\n3,\"\"\n"));
        WorkbookTable t;
        QString error;
        QVERIFY2(Workbook::read(file, &t, &error), qPrintable(error));
        QCOMPARE(t.rows.size(), 2);
        QCOMPARE(t.cells(t.rows[0]), (QStringList{QStringLiteral("x\ny"), QStringLiteral("2")}));
        QCOMPARE(t.rows[1].number, 4);
    }

    void emptySheetHasNoRows() {
        const QString file = path(QStringLiteral("empty.xlsx"));
        // A workbook with no rows at all reads successfully, with empty titles and rows, rather
        // than failing.
        QVERIFY(writeTestXlsx(file, {}));
        WorkbookTable t;
        QString error;
        QVERIFY2(Workbook::read(file, &t, &error), qPrintable(error));
        QVERIFY(t.titles.isEmpty());
        QVERIFY(t.rows.isEmpty());
    }

    void brokenFilesFailNamingTheFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        const QString broken = QStringLiteral("文件已损坏或不是有效的Excel工作簿。");
        QVERIFY(writeTestXlsx(path(QStringLiteral("whole.xlsx")),
                              {{QStringLiteral("编号")}, {QStringLiteral("1")}, {QStringLiteral("2")}}));
        QFile whole(path(QStringLiteral("whole.xlsx")));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        // The first half of a valid package.
        QVERIFY(writeFile(path(QStringLiteral("truncated.xlsx")), bytes.left(bytes.size() / 2)));
        QVERIFY(writeFile(path(QStringLiteral("zero.xlsx")), QByteArray()));
        QVERIFY(writeFile(path(QStringLiteral("zero.csv")), QByteArray()));
        // A directory with a workbook's name cannot be read as a file and gets its own reason.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder.xlsx")));
        // A fixed header followed by 600 filler bytes, under the legacy extension.
        QVERIFY(writeFile(path(QStringLiteral("garbage.xls")),
                          QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\x7f')));
        // Bytes that are valid neither as UTF-8 nor as GBK.
        QVERIFY(writeFile(path(QStringLiteral("latin1.csv")), "a,b\n\xff\xfe\xff,1\n"));
        // A valid zip that has no xl/workbook.xml.
        QVERIFY(writeZip(path(QStringLiteral("nobook.xlsx")), {{QStringLiteral("x.txt"), "x"}}));
        QVERIFY(
            writeSheetPackage(path(QStringLiteral("badxml.xlsx")), "<worksheet><sheetData><row r=\"1\"><c"));
        // Shared string index 7 in a package that has no shared strings at all.
        QVERIFY(writeSheetPackage(path(QStringLiteral("badshared.xlsx")),
                                  "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>"
                                  "</sheetData></worksheet>"));
        QVERIFY(
            writeSheetPackage(path(QStringLiteral("hugeref.xlsx")),
                              "<worksheet><sheetData><row r=\"1\"><c r=\"ZZZZZ1\" t=\"b\"><v>1</v></c></row>"
                              "</sheetData></worksheet>"));
        // A workbook part that lists no sheets gets its own reason rather than the generic one.
        QVERIFY(writeZip(path(QStringLiteral("nosheet.xlsx")),
                         {{QStringLiteral("xl/workbook.xml"), "<workbook><sheets/></workbook>"}}));

        QTest::newRow("truncated") << QStringLiteral("truncated.xlsx") << broken;
        const QString empty = QStringLiteral("文件是空的（0字节），不是有效的工作簿。");
        QTest::newRow("zero bytes") << QStringLiteral("zero.xlsx") << empty;
        QTest::newRow("zero bytes csv") << QStringLiteral("zero.csv") << empty;
        QTest::newRow("not readable")
            << QStringLiteral("folder.xlsx") << QStringLiteral("文件无法读取（没有读取权限或已损坏）。");
        QTest::newRow("garbage xls") << QStringLiteral("garbage.xls") << broken;
        QTest::newRow("unknown encoding")
            << QStringLiteral("latin1.csv") << QStringLiteral("文件的编码既不是UTF-8也不是GBK。");
        QTest::newRow("no workbook part") << QStringLiteral("nobook.xlsx") << broken;
        QTest::newRow("malformed sheet") << QStringLiteral("badxml.xlsx") << broken;
        QTest::newRow("shared string out of range") << QStringLiteral("badshared.xlsx") << broken;
        QTest::newRow("column beyond the sheet") << QStringLiteral("hugeref.xlsx") << broken;
        QTest::newRow("no sheet") << QStringLiteral("nosheet.xlsx") << QStringLiteral("工作簿中没有工作表。");
        // none.xlsx is never written.
        QTest::newRow("missing file")
            << QStringLiteral("none.xlsx") << QStringLiteral("文件不存在或无法打开。");
    }
    void brokenFilesFailNamingTheFile() {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        WorkbookTable t;
        // A stale title set beforehand must be gone after a failed read, so a failure clears the
        // table.
        t.titles << QStringLiteral("stale");
        QString error;
        QVERIFY(!Workbook::read(path(file), &t, &error));
        // The message names the full path first and then gives the reason.
        QCOMPARE(error, QStringLiteral("无法读取文件“%1”：%2").arg(path(file), reason));
        QVERIFY(t.titles.isEmpty());
        QVERIFY(t.rows.isEmpty());
    }

    // Workbooks saved by LibreOffice Calc as .xls and as .xlsx
    // (data/make_formula_workbooks.py) read the same, formula cells included.
    void xlsAndXlsxReadTheSame_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"formulas", "assets", "staff"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void xlsAndXlsxReadTheSame() {
        QFETCH(QString, name);
        WorkbookTable xls, xlsx;
        QString error;
        // Both files share one error string; each QVERIFY2 shows the message from the read that
        // failed.
        QVERIFY2(Workbook::read(QFINDTESTDATA("data/" + name + ".xls"), &xls, &error), qPrintable(error));
        QVERIFY2(Workbook::read(QFINDTESTDATA("data/" + name + ".xlsx"), &xlsx, &error), qPrintable(error));
        QVERIFY(!xls.rows.isEmpty());
        // Lines are compared cut to 300 characters first, so a mismatch shows up as a short,
        // readable difference; extra or missing lines are caught by the full comparison that
        // follows.
        const QStringList a = dump(xls), b = dump(xlsx);
        for (int i = 0; i < qMin(a.size(), b.size()); ++i)
            QCOMPARE(a[i].left(300), b[i].left(300)); // a readable difference first
        QCOMPARE(a, b);
    }

    // What the cells of the formula workbook hold, whatever record carries them.
    void formulaResultsOfTheLegacyFormat() {
        WorkbookTable t;
        QString error;
        QVERIFY2(Workbook::read(QFINDTESTDATA("data/formulas.xls"), &t, &error), qPrintable(error));
        QCOMPARE(t.titles,
                 (QStringList{QStringLiteral("编号"), QStringLiteral("文字"), QStringLiteral("数字"),
                              QStringLiteral("日期"), QStringLiteral("布尔"), QStringLiteral("错误"),
                              QStringLiteral("整数"), QStringLiteral("小数"), QStringLiteral("长文字"),
                              QStringLiteral("空文字"), QStringLiteral("备注")}));
        QCOMPARE(t.rows.size(), 4);
        // The column is looked up by title on every call, so the checks do not depend on column
        // order.
        const auto cell = [&](int row, const char* title) {
            return t.cell(t.rows[row], t.column(QString::fromUtf8(title)));
        };
        // Row 2: a formula of every kind beside a shared string, RK numbers
        // and a shared string long enough to be continued over records.
        QCOMPARE(t.rows[0].number, 2);
        QCOMPARE(cell(0, "编号"), QStringLiteral("0841"));
        QCOMPARE(cell(0, "文字"), QStringLiteral("张三"));
        QCOMPARE(cell(0, "数字"), QStringLiteral("3703.68"));
        QCOMPARE(cell(0, "日期"), QStringLiteral("2020-01-02"));
        QCOMPARE(cell(0, "布尔"), QStringLiteral("TRUE"));
        QCOMPARE(cell(0, "错误"), QStringLiteral("#DIV/0!"));
        QCOMPARE(cell(0, "整数"), QStringLiteral("12"));
        QCOMPARE(cell(0, "小数"), QStringLiteral("3.25"));
        // 4,500 + 2 × 2,000 + 1 = 8,501 characters, below the 32,767 limit.
        QCOMPARE(cell(0, "长文字"),
                 QString(QString(4500, u'长') + QString(QStringLiteral("文字")).repeated(2000) +
                         QStringLiteral("尾")));
        QCOMPARE(cell(0, "空文字"), QString());
        QCOMPARE(cell(0, "备注"), QStringLiteral("保修3年"));
        // Row 3: plain cells, and a formula text continued over records.
        QCOMPARE(cell(1, "编号"), QStringLiteral("0842"));
        QCOMPARE(cell(1, "文字"), QStringLiteral("李\"四"));
        QCOMPARE(cell(1, "数字"), QStringLiteral("10000000000"));
        QCOMPARE(cell(1, "日期"), QStringLiteral("2024-02-29"));
        QCOMPARE(cell(1, "错误"), QStringLiteral("#N/A"));
        QCOMPARE(cell(1, "整数"), QStringLiteral("-7"));
        // 9,000 + 1 = 9,001 characters.
        QCOMPARE(cell(1, "长文字"), QString(9000, u'长') + QStringLiteral("尾"));
        // Row 5 (row 4 is empty): a date-time, numbers that RK cannot hold.
        QCOMPARE(t.rows[2].number, 5);
        QCOMPARE(cell(2, "编号"), QStringLiteral("M720"));
        QCOMPARE(cell(2, "数字"), QStringLiteral("0.1"));
        QCOMPARE(cell(2, "日期"), QStringLiteral("2024-02-29 08:30:15"));
        QCOMPARE(cell(2, "布尔"), QStringLiteral("FALSE"));
        QCOMPARE(cell(2, "错误"), QStringLiteral("#VALUE!"));
        QCOMPARE(cell(2, "整数"), QStringLiteral("1048576"));
        QCOMPARE(cell(2, "小数"), QStringLiteral("-0.01"));
        QCOMPARE(cell(2, "长文字"), QStringLiteral("张三李\"四"));
        QCOMPARE(cell(2, "备注"), QStringLiteral("5"));
        // Eight entries although there are eleven titles: the list ends at the row's last filled
        // column, 小数.
        QCOMPARE(t.cells(t.rows[3]),
                 (QStringList{{}, {}, {}, {}, {}, {}, QStringLiteral("536870912"), QStringLiteral("1.5")}));
    }

    // Cut short anywhere, a legacy workbook is refused as damaged (or, when
    // the cut only took sectors the workbook does not use, read whole); with
    // bytes changed at random it is read or refused, never crashing.
    void damagedLegacyWorkbooks_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("formulas") << QFINDTESTDATA("data/formulas.xls");
        QTest::newRow("sample") << QFINDTESTDATA("data/sample.xls");
        QTest::newRow("assets") << QFINDTESTDATA("data/assets.xls");
    }
    void damagedLegacyWorkbooks() {
        QFETCH(QString, source);
        const QByteArray whole = fileBytes(source);
        QVERIFY(!whole.isEmpty());
        WorkbookTable original, t;
        QString error;
        QVERIFY2(Workbook::read(source, &original, &error), qPrintable(error));
        const QString file = path(QStringLiteral("damaged.xls"));
        const QString brokenMessage = QStringLiteral("无法读取文件“%1”：%2").arg(file, broken());
        // Prefixes of length 0, 97, 194 and so on, up to just below the full size; a read that
        // succeeds must equal the original exactly, and any other failure must give the exact
        // generic message.
        for (qsizetype size = 0; size < whole.size(); size += 97) {
            QVERIFY(writeFile(file, whole.left(size)));
            // t is reused across reads, so a successful read has to replace its contents entirely
            // for this comparison to hold.
            if (Workbook::read(file, &t, &error))
                QCOMPARE(dump(t), dump(original));
            else if (size == 0) // nothing left of it
                QCOMPARE(
                    error,
                    QStringLiteral("无法读取文件“%1”：文件是空的（0字节），不是有效的工作簿。").arg(file));
            else
                QCOMPARE(error, brokenMessage);
        }
        // A fixed seed makes the 300 rounds the same on every run, so a failure can be repeated.
        QRandomGenerator random(20240105);
        const QString prefix = QStringLiteral("无法读取文件“%1”：").arg(file);
        int refused = 0;
        for (int round = 0; round < 300; ++round) {
            QByteArray mutated = whole;
            // One to eight bytes change per round, each at a random offset and set to a random
            // value, possibly the old one.
            const int changes = 1 + int(random.bounded(8));
            for (int i = 0; i < changes; ++i) {
                const qsizetype at = random.bounded(int(mutated.size()));
                mutated[at] = char(random.bounded(256));
            }
            QVERIFY(writeFile(file, mutated));
            // A successful read is accepted without checking its contents; a refusal must still
            // name the file.
            if (!Workbook::read(file, &t, &error)) {
                ++refused;
                QVERIFY2(error.startsWith(prefix), qPrintable(error));
            }
        }
        // At least one refusal in 300 rounds shows that the changes reach the reader's checks.
        QVERIFY(refused > 0);
    }

    // Files that are no workbook this reader takes, each with its reason.
    void otherFormats_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        const QString unsupported =
            QStringLiteral("不支持该文件格式，请在电子表格软件中另存为 .xlsx 或 .xls 后再导入。");
        // A zip with an OpenDocument mimetype part.
        QVERIFY(writeZip(path(QStringLiteral("sheet.ods")),
                         {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                          {QStringLiteral("content.xml"), "<office:document-content/>"}}));
        // A zip holding a binary workbook part instead of xl/workbook.xml.
        QVERIFY(
            writeZip(path(QStringLiteral("binary.xlsb")), {{QStringLiteral("xl/workbook.bin"), "\x83\x01"}}));
        // An HTML table behind a three-byte prefix and a space, under the legacy extension.
        QVERIFY(writeFile(path(QStringLiteral("page.xls")),
                          "\xEF\xBB\xBF <html><table><tr><td>1</td></tr></table>"));
        // All three get the same reason, which asks the user to save the file again as .xlsx or
        // .xls.
        QTest::newRow("OpenDocument spreadsheet") << QStringLiteral("sheet.ods") << unsupported;
        QTest::newRow("binary workbook") << QStringLiteral("binary.xlsb") << unsupported;
        QTest::newRow("web page named .xls") << QStringLiteral("page.xls") << unsupported;
    }
    void otherFormats() {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        WorkbookTable t;
        QString error;
        QVERIFY(!Workbook::read(path(file), &t, &error));
        QCOMPARE(error, QStringLiteral("无法读取文件“%1”：%2").arg(path(file), reason));
    }

    // A cell's text may hold 32,767 characters; one more refuses the file
    // naming the cell, in every format, shared strings included.
    void cellTextLimit_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason"); // empty: read
        // most is exactly MaxCellChars characters and over is one more; the message below names
        // the limit as 32767.
        const QString most(Workbook::MaxCellChars, u'长');
        const QString over = most + u'长';
        const QString tooLong = QStringLiteral("第3行B列的单元格文字超过了32767个字符的限度。");
        QVERIFY(writeSharedStringsPackage(path(QStringLiteral("most.xlsx")), most.toUtf8()));
        QVERIFY(writeSharedStringsPackage(path(QStringLiteral("over.xlsx")), over.toUtf8()));
        // The inline text is split over two runs, 100 characters and then the rest plus one, so
        // the limit applies to the joined runs and not to each run.
        QVERIFY(writeSheetPackage(path(QStringLiteral("overinline.xlsx")),
                                  "<worksheet><sheetData><row r=\"3\"><c r=\"A3\"><v>1</v></c><c r=\"B3\" "
                                  "t=\"inlineStr\"><is><r><t>" +
                                      most.left(100).toUtf8() + "</t></r><r><t>" + most.mid(100).toUtf8() +
                                      "长</t></r></is></c></row></sheetData></worksheet>"));
        QVERIFY(writeFile(path(QStringLiteral("most.csv")), ("a,b\n\n1," + most + "\n").toUtf8()));
        QVERIFY(writeFile(path(QStringLiteral("over.csv")), ("a,b\n\n1,\"" + over + "\"\n").toUtf8()));
        // A text far beyond the limit, as a formula's cached text.
        QVERIFY(writeSheetPackage(path(QStringLiteral("huge.xlsx")),
                                  "<worksheet><sheetData><row r=\"3\"><c r=\"B3\" t=\"str\"><f>x</f><v>" +
                                      QByteArray(3 * 1024 * 1024, 'x') +
                                      "</v></c></row></sheetData></worksheet>"));
        QTest::newRow("xlsx at the limit") << QStringLiteral("most.xlsx") << QString();
        QTest::newRow("xlsx shared string over it") << QStringLiteral("over.xlsx") << tooLong;
        QTest::newRow("xlsx inline string over it") << QStringLiteral("overinline.xlsx") << tooLong;
        QTest::newRow("xlsx 3 MB formula text") << QStringLiteral("huge.xlsx") << tooLong;
        QTest::newRow("csv at the limit") << QStringLiteral("most.csv") << QString();
        QTest::newRow("csv over it") << QStringLiteral("over.csv") << tooLong;
    }
    void cellTextLimit() {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        WorkbookTable t;
        QString error;
        if (reason.isEmpty()) {
            QVERIFY2(Workbook::read(path(file), &t, &error), qPrintable(error));
            QCOMPARE(t.rows.size(), 1);
            // Column B, index 1, keeps all MaxCellChars characters.
            QCOMPARE(t.cells(t.rows[0])[1].size(), Workbook::MaxCellChars);
        } else {
            QVERIFY(!Workbook::read(path(file), &t, &error));
            QCOMPARE(error, QStringLiteral("无法读取文件“%1”：%2").arg(path(file), reason));
        }
    }

    // Cells without a reference take the next column, empty ones too, and
    // stay within the sheet's columns like referenced ones.
    void cellsWithoutReference() {
        const QString file = path(QStringLiteral("noref.xlsx"));
        // Row 1 holds a, an empty cell and c; the empty cell still takes column B, so the titles
        // have an empty middle entry.
        QVERIFY(writeSheetPackage(file,
                                  "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>a</t></is></c><c/>"
                                  "<c t=\"inlineStr\"><is><t>c</t></is></c></row>"
                                  "<row><c><v>1</v></c><c/><c><v>3</v></c></row></sheetData></worksheet>"));
        WorkbookTable t;
        QString error;
        QVERIFY2(Workbook::read(file, &t, &error), qPrintable(error));
        QCOMPARE(t.titles, (QStringList{QStringLiteral("a"), QString(), QStringLiteral("c")}));
        QCOMPARE(t.cells(t.rows[0]), (QStringList{QStringLiteral("1"), QString(), QStringLiteral("3")}));

        QByteArray wide = "<worksheet><sheetData><row>";
        // i runs from 0 to 16384 inclusive: 16,385 cells in one row, which the reader must refuse
        // as damaged.
        for (int i = 0; i <= 16384; ++i)
            wide += "<c><v>1</v></c>";
        // The same file name is used again; ZIP_TRUNCATE in writeZip replaces the first package.
        QVERIFY(writeSheetPackage(file, wide + "</row></sheetData></worksheet>"));
        QVERIFY(!Workbook::read(file, &t, &error));
        QCOMPARE(error, QStringLiteral("无法读取文件“%1”：%2").arg(file, broken()));
    }

    // GBK is decoded without carrying bytes over: a lead byte at the very
    // end is invalid like any other bad sequence, not quietly dropped.
    void gbkEndingInALeadByte() {
        QStringEncoder gbk("GBK");
        const QByteArray good = gbk(QStringLiteral("编号,姓名\n1,张三\n"));
        const QString file = path(QStringLiteral("lead.csv"));
        WorkbookTable t;
        QString error;
        QVERIFY(writeFile(file, good));
        QVERIFY2(Workbook::read(file, &t, &error), qPrintable(error));
        QCOMPARE(t.cells(t.rows[0]), (QStringList{QStringLiteral("1"), QStringLiteral("张三")}));
        // The lead byte placed at the end of the data, before a line break and before a comma;
        // each tail must fail with the encoding reason.
        for (const QByteArray& tail : {QByteArray("2,\xD5"), QByteArray("2,\xD5\n"), QByteArray("\xD5,1")}) {
            QVERIFY(writeFile(file, good + tail));
            QVERIFY(!Workbook::read(file, &t, &error));
            QCOMPARE(error, QStringLiteral("无法读取文件“%1”：文件的编码既不是UTF-8也不是GBK。").arg(file));
        }
    }

    void normalizeDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isDate");
        QTest::addColumn<QString>("stored");
        // Dashes, slashes and dots are all accepted, unpadded parts are padded, and a time part is
        // dropped.
        QTest::newRow("iso") << QStringLiteral("2024-01-05") << true << QStringLiteral("2024-01-05");
        QTest::newRow("short") << QStringLiteral("2024-1-5") << true << QStringLiteral("2024-01-05");
        QTest::newRow("slashes") << QStringLiteral("2024/01/05") << true << QStringLiteral("2024-01-05");
        QTest::newRow("dots") << QStringLiteral("2024.1.5") << true << QStringLiteral("2024-01-05");
        QTest::newRow("with time") << QStringLiteral("2024-01-05 08:30:00") << true
                                   << QStringLiteral("2024-01-05");
        // Blank text counts as a date with an empty stored value, unlike invalid text, which gives
        // no value.
        QTest::newRow("blank") << QStringLiteral("  ") << true << QString();
        // A day that does not exist is not a date, and neither is a bare serial number.
        QTest::newRow("no such day") << QStringLiteral("2023-02-29") << false << QString();
        QTest::newRow("text") << QStringLiteral("明年") << false << QString();
        QTest::newRow("serial number") << QStringLiteral("45296") << false << QString();
    }
    void normalizeDate() {
        QFETCH(QString, text);
        QFETCH(bool, isDate);
        QFETCH(QString, stored);
        // nullopt means the text is not a date; a value is the text to store.
        const std::optional<QString> d = Workbook::normalizeDate(text);
        QCOMPARE(d.has_value(), isDate);
        if (isDate) QCOMPARE(*d, stored);
    }
};

QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
