// The workbook reader: .xlsx (shared and inline strings, numbers, booleans,
// date cells), legacy .xls, .csv in UTF-8 and GBK, and broken files that must
// fail with a message naming the file instead of crashing.
#include "basedata/workbook.h"
#include "fixture.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <zip.h>

namespace {
const QStringList Titles{QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("录用时间"),
                         QStringLiteral("工资"), QStringLiteral("在职")};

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

// The rows every source of the sample data must give.
QList<WorkbookRow> expectedRows() {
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
    QList<QByteArray> keep;
    for (const auto& [name, data] : parts) {
        keep.append(data);
        zip_source_t* s = zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        if (!s || zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_OVERWRITE) < 0) {
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

const QByteArray MinimalWorkbookXml =
    "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const QByteArray MinimalRels =
    "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\"/>"
    "</Relationships>";

// A package with a minimal workbook whose one sheet is the given XML.
bool writeSheetPackage(const QString& path, const QByteArray& sheetXml) {
    return writeZip(path, {{QStringLiteral("xl/workbook.xml"), MinimalWorkbookXml},
                           {QStringLiteral("xl/_rels/workbook.xml.rels"), MinimalRels},
                           {QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml}});
}
} // namespace

class TestWorkbook : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

  private slots:
    void readsEverySource_data() {
        QTest::addColumn<QString>("file");
        const QList<QVariantList> rows{
            {Titles[0], Titles[1], Titles[2], Titles[3], Titles[4]},
            {QStringLiteral("0012"), QStringLiteral("张三"), QDate(2024, 1, 5), 3500.5, true},
            {},
            {QStringLiteral("A,1"), QStringLiteral("李\"四"), QDate(2023, 12, 31), 12, false}};
        QVERIFY(writeTestXlsx(path(QStringLiteral("shared.xlsx")), rows));
        QVERIFY(writeTestXlsx(path(QStringLiteral("inline.xlsx")), rows, true));
        // A workbook saved under the legacy extension is still read by its content.
        QVERIFY(writeTestXlsx(path(QStringLiteral("renamed.xls")), rows));
        QVERIFY(writeFile(path(QStringLiteral("utf8.csv")), csvText()));
        QVERIFY(writeFile(path(QStringLiteral("bom.csv")), "\xEF\xBB\xBF" + csvText()));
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
        QVERIFY2(Workbook::read(path(file), &t, &error), qPrintable(error));
        QCOMPARE(t.titles, Titles);
        const QList<WorkbookRow> expected = expectedRows();
        QCOMPARE(t.rows.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(t.rows[i].number, expected[i].number);
            QCOMPARE(t.rows[i].cells, expected[i].cells);
        }
        QCOMPARE(t.column(QStringLiteral("姓名")), 1);
        QCOMPARE(t.column(QStringLiteral("缺少")), -1);
        QCOMPARE(WorkbookTable::cell(t.rows[0], 99), QString());
    }

    void firstSheetAndCellForms() {
        const QString file = path(QStringLiteral("forms.xlsx"));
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
        QCOMPARE(t.rows[0].cells,
                 (QStringList{QStringLiteral("2024-02-29 08:30:15"), QStringLiteral("10000000000")}));
        QCOMPARE(t.rows[1].cells, (QStringList{QStringLiteral("1900-01-01"), QStringLiteral("0.3")}));
    }

    // The first sheet is the first one the workbook lists, whatever its
    // part is called; absolute relationship targets are followed too.
    void firstSheetInWorkbookOrder() {
        const QString file = path(QStringLiteral("order.xlsx"));
        const QByteArray sheet =
            "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>%1</t>"
            "</is></c></row></sheetData></worksheet>";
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
        QCOMPARE(t.rows[0].cells, (QStringList{QStringLiteral("x\ny"), QStringLiteral("2")}));
        QCOMPARE(t.rows[1].number, 4);
    }

    void emptySheetHasNoRows() {
        const QString file = path(QStringLiteral("empty.xlsx"));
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
        QVERIFY(writeFile(path(QStringLiteral("truncated.xlsx")), bytes.left(bytes.size() / 2)));
        QVERIFY(writeFile(path(QStringLiteral("zero.xlsx")), QByteArray()));
        QVERIFY(writeFile(path(QStringLiteral("garbage.xls")),
                          QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\x7f')));
        QVERIFY(writeFile(path(QStringLiteral("latin1.csv")), "a,b\n\xff\xfe\xff,1\n"));
        QVERIFY(writeZip(path(QStringLiteral("nobook.xlsx")), {{QStringLiteral("x.txt"), "x"}}));
        QVERIFY(
            writeSheetPackage(path(QStringLiteral("badxml.xlsx")), "<worksheet><sheetData><row r=\"1\"><c"));
        QVERIFY(writeSheetPackage(path(QStringLiteral("badshared.xlsx")),
                                  "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>"
                                  "</sheetData></worksheet>"));
        QVERIFY(
            writeSheetPackage(path(QStringLiteral("hugeref.xlsx")),
                              "<worksheet><sheetData><row r=\"1\"><c r=\"ZZZZZ1\" t=\"b\"><v>1</v></c></row>"
                              "</sheetData></worksheet>"));
        QVERIFY(writeZip(path(QStringLiteral("nosheet.xlsx")),
                         {{QStringLiteral("xl/workbook.xml"), "<workbook><sheets/></workbook>"}}));

        QTest::newRow("truncated") << QStringLiteral("truncated.xlsx") << broken;
        QTest::newRow("zero bytes") << QStringLiteral("zero.xlsx") << broken;
        QTest::newRow("garbage xls") << QStringLiteral("garbage.xls") << broken;
        QTest::newRow("unknown encoding")
            << QStringLiteral("latin1.csv") << QStringLiteral("文件的编码既不是UTF-8也不是GBK。");
        QTest::newRow("no workbook part") << QStringLiteral("nobook.xlsx") << broken;
        QTest::newRow("malformed sheet") << QStringLiteral("badxml.xlsx") << broken;
        QTest::newRow("shared string out of range") << QStringLiteral("badshared.xlsx") << broken;
        QTest::newRow("column beyond the sheet") << QStringLiteral("hugeref.xlsx") << broken;
        QTest::newRow("no sheet") << QStringLiteral("nosheet.xlsx") << QStringLiteral("工作簿中没有工作表。");
        QTest::newRow("missing file")
            << QStringLiteral("none.xlsx") << QStringLiteral("文件不存在或无法打开。");
    }
    void brokenFilesFailNamingTheFile() {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        WorkbookTable t;
        t.titles << QStringLiteral("stale");
        QString error;
        QVERIFY(!Workbook::read(path(file), &t, &error));
        QCOMPARE(error, QStringLiteral("无法读取文件“%1”：%2").arg(path(file), reason));
        QVERIFY(t.titles.isEmpty());
        QVERIFY(t.rows.isEmpty());
    }

    void normalizeDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isDate");
        QTest::addColumn<QString>("stored");
        QTest::newRow("iso") << QStringLiteral("2024-01-05") << true << QStringLiteral("2024-01-05");
        QTest::newRow("short") << QStringLiteral("2024-1-5") << true << QStringLiteral("2024-01-05");
        QTest::newRow("slashes") << QStringLiteral("2024/01/05") << true << QStringLiteral("2024-01-05");
        QTest::newRow("dots") << QStringLiteral("2024.1.5") << true << QStringLiteral("2024-01-05");
        QTest::newRow("with time") << QStringLiteral("2024-01-05 08:30:00") << true
                                   << QStringLiteral("2024-01-05");
        QTest::newRow("blank") << QStringLiteral("  ") << true << QString();
        QTest::newRow("no such day") << QStringLiteral("2023-02-29") << false << QString();
        QTest::newRow("text") << QStringLiteral("明年") << false << QString();
        QTest::newRow("serial number") << QStringLiteral("45296") << false << QString();
    }
    void normalizeDate() {
        QFETCH(QString, text);
        QFETCH(bool, isDate);
        QFETCH(QString, stored);
        const std::optional<QString> d = Workbook::normalizeDate(text);
        QCOMPARE(d.has_value(), isDate);
        if (isDate) QCOMPARE(*d, stored);
    }
};

QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
