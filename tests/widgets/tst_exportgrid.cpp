// Export of a grid to .xlsx: header block and merges, cell kinds, NULLs in
// every block, sheets of 65536 rows, refusals. The workbook is read back
// from its XML with libzip.
#include "basedata/workbook.h"
#include "db/money.h"
#include "db/partialfile.h"
#include "db/sql.h"
#include "fixture.h"
#include "widgets/datagrid.h"
#include "widgets/exportgrid.h"
#include "widgets/workbookcheck.h"

#include <QDir>
#include <QHeaderView>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <zip.h>

#include <cerrno>
#include <clocale>
#include <cstdio>

Q_DECLARE_METATYPE(HeaderLayout)
Q_DECLARE_METATYPE(GridFormat)

namespace {

QByteArray zipEntry(const QString& path, const char* entry) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z) return {};
    QByteArray out;
    zip_stat_t st;
    if (zip_stat(z, entry, 0, &st) == 0) {
        if (zip_file_t* f = zip_fopen(z, entry, 0)) {
            out.resize(qsizetype(st.size));
            zip_fread(f, out.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_close(z);
    return out;
}

struct Cell {
    bool text = false;
    QString value;
    int style = 0;
};

// One worksheet as read back: cells by reference ("B2") and merge ranges.
struct Sheet {
    bool exists = false;
    QHash<QString, Cell> cells;
    QStringList merges;
    int lastRow = 0;

    Sheet(const QString& path, int number) {
        const QByteArray xml =
            zipEntry(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(number).toLatin1());
        exists = !xml.isEmpty();
        QXmlStreamReader r(xml);
        QString ref;
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement()) continue;
            if (r.name() == u"c") {
                ref = r.attributes().value(QLatin1String("r")).toString();
                Cell c;
                c.text = r.attributes().value(QLatin1String("t")) == u"inlineStr";
                c.style = r.attributes().value(QLatin1String("s")).toInt();
                cells.insert(ref, c);
                lastRow =
                    qMax(lastRow, ref.mid(ref.indexOf(QRegularExpression(QStringLiteral("\\d")))).toInt());
            } else if (r.name() == u"t" || r.name() == u"v") {
                cells[ref].value = r.readElementText();
            } else if (r.name() == u"mergeCell") {
                merges << r.attributes().value(QLatin1String("ref")).toString();
            }
        }
        if (r.hasError()) qWarning("bad sheet xml: %s", qPrintable(r.errorString()));
    }
    QString at(const QString& ref) const { return cells.value(ref).value; }
};

void fillAssets(QSqlDatabase db, int n) {
    Sql::exec(db,
              QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                             "INSERT INTO zcinfo (zcbh, zcmc, yz, bz) SELECT printf('Z%06d', i), 'm', "
                             "i*10000+2500, CASE WHEN i<=1000 THEN 'note' END FROM n"),
              {n});
}

void assetGrid(DataGrid& g, QSqlDatabase db, const QList<GridColumn>& cols) {
    g.model()->setSchemaTable(QStringLiteral("zcinfo"));
    g.model()->setKeyField(QStringLiteral("id"));
    g.setColumns(cols);
    QVERIFY(g.setQuery(db, QStringLiteral("SELECT * FROM zcinfo")));
}

GridColumn col(const char* field, const char* caption, bool visible = true) {
    return {QString::fromLatin1(field), QString::fromUtf8(caption), 90, visible};
}

// A whole number read from a workbook (its 15 significant digits, "1.5e+17"
// for the larger ones) as the format "0" shows it: "150000000000000000".
QString wholeNumber(const QString& read) {
    const qsizetype e = read.indexOf(QLatin1Char('e'));
    if (e < 0) return read;
    QString digits = read.left(e);
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative) digits.remove(0, 1);
    qsizetype whole = digits.indexOf(QLatin1Char('.'));
    if (whole < 0)
        whole = digits.size();
    else
        digits.remove(whole, 1);
    digits = digits.leftJustified(whole + read.mid(e + 1).toInt(), QLatin1Char('0'));
    return negative ? QLatin1Char('-') + digits : digits;
}

// Every entry of the package at `path` with its bytes.
QList<QPair<QString, QByteArray>> zipEntries(const QString& path) {
    QList<QPair<QString, QByteArray>> out;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        const QString name = QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0));
        out.append({name, zipEntry(path, name.toUtf8().constData())});
    }
    zip_discard(z);
    return out;
}

// Writes a package of these entries, each stored as it is (no compression).
bool writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries) {
    QFile::remove(path);
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &err);
    if (!z) return false;
    for (const auto& [name, bytes] : entries) {
        zip_source_t* src = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index = zip_file_add(z, name.toUtf8().constData(), src, 0);
        if (index < 0 || zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

} // namespace

class TestExportGrid : public QObject {
    Q_OBJECT
  private slots:
    void headerLayout_data() {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("levels");
        QTest::addColumn<QStringList>("top");
        QTest::addColumn<QList<HeaderMerge>>("merges");
        QTest::newRow("plain") << QStringList{"编号", "名称"} << 1 << QStringList{"编号", "名称"}
                               << QList<HeaderMerge>{};
        QTest::newRow("equal neighbours merge")
            << QStringList{"金额", "金额", "备注"} << 1 << QStringList{"金额", "", "备注"}
            << QList<HeaderMerge>{{0, 0, 0, 1}};
        QTest::newRow("custom group over two")
            << QStringList{"编号", "自定义|甲", "自定义|乙"} << 2 << QStringList{"编号", "自定义", ""}
            << QList<HeaderMerge>{{0, 0, 1, 0}, {0, 1, 0, 2}};
        // A one-level caption beside a group: merged down, never also across.
        QTest::newRow("same text, other depth")
            << QStringList{"名称", "名称|甲"} << 2 << QStringList{"名称", ""}
            << QList<HeaderMerge>{{0, 0, 0, 1}};
        QTest::newRow("same lower text under different groups")
            << QStringList{"甲|小计", "乙|小计"} << 2 << QStringList{"甲", "乙"} << QList<HeaderMerge>{};
        QTest::newRow("three levels") << QStringList{"A|B|C", "A|B|D", "A|E"} << 3 << QStringList{"A", "", ""}
                                      << QList<HeaderMerge>{{0, 0, 0, 2}, {1, 0, 1, 1}, {1, 2, 2, 2}};
    }
    void headerLayout() {
        QFETCH(QStringList, captions);
        QFETCH(int, levels);
        QFETCH(QStringList, top);
        QFETCH(QList<HeaderMerge>, merges);
        const HeaderLayout h = layoutHeader(captions);
        QCOMPARE(h.levels, levels);
        QCOMPARE(h.rows.first(), top);
        QCOMPARE(h.merges, merges);
        // No cell belongs to two merges.
        QSet<QPair<int, int>> seen;
        for (const HeaderMerge& m : h.merges)
            for (int r = m.firstRow; r <= m.lastRow; ++r)
                for (int c = m.firstCol; c <= m.lastCol; ++c) {
                    QVERIFY(!seen.contains({r, c}));
                    seen.insert({r, c});
                }
    }

    void visibleColumnsInGridOrderWithTheirKinds() {
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("INSERT INTO zcinfo (zcbh, zcmc, zcsl, yz, jczl, bz) VALUES "
                                         "('0012', '=SUM(A1)', 3, 12345, 50000, NULL)"));
        DataGrid g;
        assetGrid(g, t.db(),
                  {col("zcbh", "资产编号"),
                   col("zcmc", "资产名称"),
                   col("ggxh", "规格型号", false),
                   col("zcsl", "资产数量"),
                   col("yz", "原值"),
                   col("bz", "备注"),
                   {QString(), "无字段", 50, true}});
        g.model()->setFormat(QStringLiteral("bz"), GridFormat::Text);
        g.model()->setFormat(QStringLiteral("zcsl"), GridFormat::Integer);
        QHeaderView* h = g.view()->horizontalHeader();
        h->moveSection(h->visualIndex(4), 0); // 原值 first
        const QString file = t.dir() + QStringLiteral("/kinds.xlsx");
        TDBGridToExcel x;
        x.FileName = file;
        QCOMPARE(x.ExportGrid(&g), 1);
        const Sheet s(file, 1);
        QCOMPARE(s.at("A1"), QStringLiteral("原值"));
        QCOMPARE(s.at("B1"), QStringLiteral("资产编号"));
        QCOMPARE(s.at("D1"), QStringLiteral("资产数量")); // hidden 规格型号 left out
        QVERIFY(!s.cells.contains("F1"));                 // the column without a field too
        QVERIFY(!s.cells.value("A2").text);
        QCOMPARE(s.at("A2"), QStringLiteral("1.23")); // 1.2345 stored, the cent shown
        QVERIFY(s.cells.value("B2").text);
        QCOMPARE(s.at("B2"), QStringLiteral("0012"));
        QVERIFY(s.cells.value("C2").text);
        QCOMPARE(s.at("C2"), QStringLiteral("=SUM(A1)"));
        QVERIFY(!s.cells.value("D2").text);
        QCOMPARE(s.at("D2"), QStringLiteral("3"));
        QVERIFY(!s.cells.contains("E2")); // NULL
        // Money and text cells carry their own display formats.
        const QByteArray styles = zipEntry(file, "xl/styles.xml");
        QVERIFY(styles.contains("formatCode=\"0.00\""));
        QVERIFY(styles.contains("formatCode=\"@\""));
    }

    // Amounts up to the widest the forms take, in every kind of amount
    // column, read back with the import's reader as a spreadsheet shows
    // them: a number cell (its number format rounding to the cent as the
    // grid does) where a number holds the amount to 15 significant digits,
    // which is all a spreadsheet shows of a number; else the grid's digits
    // as text. No cell holds an amount other than the one shown.
    void amountsReadBackAsShown() {
        struct Amount {
            const char* text;
            bool number; // in the 原值 column
        };
        const QList<Amount> amounts{
            {"0.01", true},
            {"1234.5", true},
            {"0.015", true}, // shows 0.02, as "0.00" shows 0.015
            {"99999999999.99", true},
            {"1234567890123.45", true},
            {"123456789012345", true},
            {"99999999999999.99", false},
            {"12345678901234.25", false}, // a double holds it, a spreadsheet shows ….30
            {"99989999999900.01", false},
            {"922337203685477.58", false},
            {"-922337203685477.58", false},
            {nullptr, false}, // no amount
        };
        TestDb t;
        for (int i = 0; i < amounts.size(); ++i) {
            QVariant units;
            if (amounts[i].text) units = Money::fromText(QString::fromLatin1(amounts[i].text)).units();
            Sql::exec(t.db(),
                      QStringLiteral("INSERT INTO zcinfo (zcbh, yz, jz, jczl, zcsl) VALUES (?, ?, ?, ?, ?)"),
                      {QStringLiteral("Z%1").arg(i, 2, 10, QLatin1Char('0')), units, units, units, units});
        }
        DataGrid g;
        g.model()->setSchemaTable(QStringLiteral("zcinfo"));
        g.model()->setKeyField(QStringLiteral("id"));
        const QList<GridColumn> columns{col("zcbh", "资产编号"), col("yz", "原值"),
                                        col("jz", "净值"),       col("jczl", "净残值率%"),
                                        col("zj", "折旧额"),     col("zcsl", "资产数量")};
        g.setColumns(columns);
        g.model()->setFormat(QStringLiteral("yz"), GridFormat::Money);
        g.model()->setFormat(QStringLiteral("jz"), GridFormat::Yuan);
        g.model()->setFormat(QStringLiteral("jczl"), GridFormat::Percent);
        g.model()->setFormat(QStringLiteral("zj"), GridFormat::Real);
        g.model()->setFormat(QStringLiteral("zcsl"), GridFormat::Integer);
        QVERIFY(g.setQuery(t.db(), QStringLiteral("SELECT *, yz / 10000.0 AS zj FROM zcinfo ORDER BY zcbh")));
        const QString file = t.dir() + QStringLiteral("/amounts.xlsx");
        TDBGridToExcel x;
        x.FileName = file;
        QCOMPARE(x.ExportGrid(&g), int(amounts.size()));
        WorkbookTable table;
        QString error;
        QVERIFY2(Workbook::read(file, &table, &error), qPrintable(error));
        QCOMPARE(table.rows.size(), amounts.size());
        const Sheet sheet(file, 1);
        SqlGridModel* m = g.model();
        for (int r = 0; r < amounts.size(); ++r)
            for (int c = 1; c < columns.size(); ++c) {
                const GridFormat format = m->format(columns[c].field);
                // The grid's text; the workbook's numbers show no "￥".
                QString shown = m->data(m->index(r, m->columnOf(columns[c].field))).toString();
                shown.remove(QChar(0xFFE5));
                const QString ref = QChar(u'A' + c) + QString::number(r + 2);
                const bool number = sheet.cells.contains(ref) && !sheet.cells.value(ref).text;
                QString read = table.cell(table.rows[r], c);
                if (number && format == GridFormat::Integer) {
                    read = wholeNumber(read);
                } else if (number) {
                    // As the cell's number format shows it: to the cent,
                    // halves away from zero, "%" after a percentage.
                    bool ok = false;
                    read = Money::fromText(read, &ok).toText();
                    QVERIFY2(ok, qPrintable(ref));
                    if (format == GridFormat::Percent) read += QLatin1Char('%');
                }
                const QString where = QStringLiteral("%1 (%2 %3)")
                                          .arg(ref, columns[c].caption, QString::fromLatin1(amounts[r].text));
                QVERIFY2(read == shown, qPrintable(where + QStringLiteral(": shown ") + shown +
                                                   QStringLiteral(", workbook ") + read));
                if (c == 1) QVERIFY2(number == amounts[r].number, qPrintable(where));
            }
    }

    // An amount is the number its column shows, rounded to the cent as the
    // grid rounds it, wherever that figure has at most 15 significant
    // digits, whatever the stored ten-thousandths: a sum over the column
    // adds what the user sees. The cell holds the figure's own double,
    // which a spreadsheet shows (to 15 digits) as the figure. A wider
    // figure is the grid's text. Money, Yuan, percentages and computed
    // (floating) amounts alike.
    void amountsAreTheFiguresShown_data() {
        QTest::addColumn<QString>("stored"); // ten-thousandths as a decimal; digits alone: past 64 bits
        QTest::addColumn<GridFormat>("format");
        QTest::addColumn<QString>("figure"); // as the grid shows it, without its "￥"
        QTest::addColumn<bool>("number");
        const GridFormat money = GridFormat::Money, yuan = GridFormat::Yuan, percent = GridFormat::Percent,
                         real = GridFormat::Real;
        QTest::newRow("原值, 16 digits stored") << "123456789012.3456" << money << "123456789012.35" << true;
        QTest::newRow("已退总金额 of the sample data")
            << "100000005902.9317" << yuan << "100000005902.93" << true;
        QTest::newRow("15 digits shown") << "9999999999999.99" << money << "9999999999999.99" << true;
        QTest::newRow("16 digits shown") << "99999999999999.99" << money << "99999999999999.99" << false;
        QTest::newRow("negative, 16 digits stored")
            << "-123456789012.3456" << money << "-123456789012.35" << true;
        QTest::newRow("negative, 16 digits shown")
            << "-99999999999999.99" << yuan << "-99999999999999.99" << false;
        QTest::newRow("half a cent") << "0.005" << money << "0.01" << true;
        QTest::newRow("half a cent, negative") << "-0.005" << money << "-0.01" << true;
        QTest::newRow("less than half a cent") << "0.0049" << money << "0.00" << true;
        QTest::newRow("rounded up to fewer digits")
            << "99999999999999.995" << money << "100000000000000.00" << true;
        QTest::newRow("15 digits near the 64-bit limit")
            << "9223372036854.7758" << money << "9223372036854.78" << true;
        QTest::newRow("the 64-bit limit") << "922337203685477.5807" << money << "922337203685477.58" << false;
        QTest::newRow("the 64-bit limit, negative")
            << "-922337203685477.5807" << money << "-922337203685477.58" << false;
        QTest::newRow("a total past 64 bits")
            << "92233720368547758070000" << money << "9223372036854775807.00" << false;
        QTest::newRow("percentage, 6 digits stored") << "12.3456" << percent << "12.35%" << true;
        QTest::newRow("percentage, 16 digits shown")
            << "99999999999999.99" << percent << "99999999999999.99%" << false;
        QTest::newRow("computed, 16 digits") << "123456789012.3456" << real << "123456789012.35" << true;
        QTest::newRow("computed, half a cent") << "0.005" << real << "0.01" << true;
        QTest::newRow("computed, half a cent, negative") << "-0.005" << real << "-0.01" << true;
        QTest::newRow("computed, 16 digits shown")
            << "12345678901234.56" << real << "12345678901234.56" << false;
    }
    void amountsAreTheFiguresShown() {
        QFETCH(QString, stored);
        QFETCH(GridFormat, format);
        QFETCH(QString, figure);
        QFETCH(bool, number);
        QVariant value = stored; // a total past 64 bits, as SUM128 gives it
        if (format == GridFormat::Real)
            value = stored.toDouble();
        else if (stored.contains(QLatin1Char('.')))
            value = Money::fromText(stored).units();
        QString shown = SqlGridModel::formatText(format, value);
        shown.remove(QChar(0xFFE5));
        QCOMPARE(shown, figure);
        TestDb t;
        const QString file = t.dir() + QStringLiteral("/figure.xlsx");
        TDBGridToExcel x;
        x.FileName = file;
        QCOMPARE(x.ExportDataSet({t.db(), QStringLiteral("SELECT ? AS v"), {value}},
                                 {{QStringLiteral("v"), QStringLiteral("金额"), 90, format}}),
                 1);
        const Cell cell = Sheet(file, 1).cells.value(QStringLiteral("A2"));
        QCOMPARE(!cell.text, number);
        if (!number) {
            QCOMPARE(cell.value, figure);
            return;
        }
        // The figure's digits (a percentage's "%" is its number format's).
        QString digits = figure;
        if (format == GridFormat::Percent) digits.chop(1);
        bool ok = false;
        const double read = cell.value.toDouble(&ok);
        QVERIFY2(ok, qPrintable(cell.value));
        QVERIFY2(read == digits.toDouble(), qPrintable(cell.value));
        // Shown to 15 significant digits, then by the "0.00" format.
        QCOMPARE(Money::fromText(QString::number(read, 'g', 15)).toText(), digits);
    }

    // libxlsxwriter writes numbers with the C library: a user's locale with
    // a decimal comma (de_DE, made here from the system's locale sources)
    // still gets numbers a spreadsheet reads.
    void numbersWhateverTheLocale() {
        QTemporaryDir locales;
        QProcess make;
        make.start(QStringLiteral("localedef"),
                   {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                    QStringLiteral("UTF-8"), locales.filePath(QStringLiteral("de_DE.UTF-8"))});
        make.waitForFinished(-1);
        if (!QFileInfo(locales.filePath(QStringLiteral("de_DE.UTF-8"))).isDir())
            QSKIP("no locale with a decimal comma can be made here");
        const QByteArray savedPath = qgetenv("LOCPATH");
        const QByteArray saved = std::setlocale(LC_NUMERIC, nullptr);
        qputenv("LOCPATH", QFile::encodeName(locales.path()));
        const auto restore = qScopeGuard([&] {
            std::setlocale(LC_NUMERIC, saved.constData());
            if (savedPath.isNull())
                qunsetenv("LOCPATH");
            else
                qputenv("LOCPATH", savedPath);
        });
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) QSKIP("the locale made here does not load");
        char comma[16];
        std::snprintf(comma, sizeof comma, "%.1f", 1.5);
        QCOMPARE(comma, "1,5");
        TestDb t;
        fillAssets(t.db(), 2);
        DataGrid g;
        assetGrid(g, t.db(), {col("zcbh", "资产编号"), col("yz", "原值")});
        const QString file = t.dir() + QStringLiteral("/comma.xlsx");
        TDBGridToExcel x;
        x.FileName = file;
        QCOMPARE(x.ExportGrid(&g), 2);
        const Sheet s(file, 1);
        QCOMPARE(s.at("B2"), QStringLiteral("1.25"));
        QCOMPARE(s.at("B3"), QStringLiteral("2.25"));
    }

    // A workbook that its disk had no room for: one cause, that one, with
    // the file's name, never also the refusal's other causes (asked of the
    // workbook written beside the target, through the probe a test answers:
    // a full disk cannot be made without privileges; the writes themselves
    // cut at 4 KiB). A write cut for another reason gets the refusal.
    void workbookOnAFullDiskSaysOnlyThat_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("disk full") << ENOSPC << QStringLiteral("磁盘空间不足，文件未能保存。\n“%1”");
        QTest::newRow("quota used up")
            << EDQUOT << QStringLiteral("磁盘空间不足（已用完磁盘配额），文件未能保存。\n“%1”");
        QTest::newRow("file too large")
            << EFBIG << QStringLiteral("路径不存在或者文件不可写(其它程序已经打开了此文件！)\n“%1”");
    }
    void workbookOnAFullDiskSaysOnlyThat() {
        QFETCH(int, error);
        QFETCH(QString, message);
        TestDb t;
        fillAssets(t.db(), 3);
        DataGrid g;
        assetGrid(g, t.db(), {col("zcbh", "资产编号"), col("yz", "原值")});
        const QString file = t.dir() + QStringLiteral("/full.xlsx");
        QStringList asked;
        PartialFile::setProbe([&](const QString& path) {
            asked << QFileInfo(path).absolutePath();
            return error;
        });
        const auto restore = qScopeGuard([] { PartialFile::setProbe({}); });
        TDBGridToExcel x;
        x.FileName = file;
        {
            const FileSizeCut cut;
            QCOMPARE(x.ExportGrid(&g), 0);
        }
        QCOMPARE(t.messages().texts(), QStringList{message.arg(file)});
        QCOMPARE(t.messages().last().icon, MsgIcon::Error);
        QCOMPARE(asked, QStringList{t.dir()});
        QCOMPARE(QDir(t.dir()).entryList({QStringLiteral("*full*")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    // An exported workbook is taken as whole only as written: a worksheet
    // or another part cut short, a row missing, a byte changed under its
    // CRC, a worksheet missing or one more than written are each refused.
    void workbookCheckFindsCutParts_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("whole");
        QTest::newRow("as written") << "" << true;
        QTest::newRow("stored again, unchanged") << "stored" << true;
        QTest::newRow("sheet cut short") << "cut sheet" << false;
        QTest::newRow("sheet without its closing tag") << "no closing tag" << false;
        QTest::newRow("sheet without its last row") << "last row gone" << false;
        QTest::newRow("styles cut short") << "cut styles" << false;
        QTest::newRow("byte changed under the CRC") << "byte changed" << false;
        QTest::newRow("package cut short") << "cut package" << false;
        QTest::newRow("a second sheet expected") << "two sheets expected" << false;
        QTest::newRow("one row more expected") << "one more row" << false;
        QTest::newRow("no sheet expected") << "no sheet expected" << false;
    }
    void workbookCheckFindsCutParts() {
        QFETCH(QString, damage);
        QFETCH(bool, whole);
        TestDb t;
        fillAssets(t.db(), 2000);
        DataGrid g;
        assetGrid(g, t.db(), {col("zcbh", "资产编号"), col("yz", "原值"), col("bz", "备注")});
        const QString file = t.dir() + QStringLiteral("/check.xlsx");
        TDBGridToExcel x;
        x.FileName = file;
        QCOMPARE(x.ExportGrid(&g), 2000);
        QList<int> rows{2001};
        auto entries = zipEntries(file);
        QVERIFY(!entries.isEmpty());
        const auto part = [&](const QString& name) -> QByteArray& {
            for (auto& e : entries)
                if (e.first == name) return e.second;
            qFatal("no part %s", qPrintable(name));
        };
        QByteArray& sheet = part(QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY(sheet.trimmed().endsWith("</worksheet>"));
        bool rewrite = damage != QLatin1String("") && !damage.endsWith(QLatin1String("expected")) &&
                       damage != QLatin1String("one more row") && damage != QLatin1String("cut package");
        if (damage == QLatin1String("cut sheet")) {
            sheet.truncate(sheet.size() / 2);
        } else if (damage == QLatin1String("no closing tag")) {
            sheet.truncate(sheet.lastIndexOf("</worksheet>"));
        } else if (damage == QLatin1String("last row gone")) {
            const qsizetype from = sheet.lastIndexOf("<row ");
            sheet.remove(from, sheet.indexOf("</row>", from) + 6 - from);
        } else if (damage == QLatin1String("cut styles")) {
            QByteArray& styles = part(QStringLiteral("xl/styles.xml"));
            styles.truncate(styles.size() - 40);
        } else if (damage == QLatin1String("two sheets expected")) {
            rows << 1;
        } else if (damage == QLatin1String("one more row")) {
            rows[0] += 1;
        } else if (damage == QLatin1String("no sheet expected")) {
            rows.clear();
        }
        if (rewrite) QVERIFY(writeZip(file, entries));
        if (damage == QLatin1String("byte changed")) {
            // The stored sheet's bytes on disk, one digit of a cell changed.
            QByteArray bytes = fileBytes(file);
            const qsizetype at = bytes.indexOf("Z001234");
            QVERIFY(at > 0);
            bytes[at + 6] = '5';
            QVERIFY(putFile(file, bytes));
        } else if (damage == QLatin1String("cut package")) {
            const QByteArray bytes = fileBytes(file);
            QVERIFY(putFile(file, bytes.left(bytes.size() - 100)));
        }
        QCOMPARE(WorkbookCheck::isWhole(file, rows), whole);
    }

    void nullCellsStayEmptyInLaterBlocks() {
        TestDb t;
        fillAssets(t.db(), 1500);
        DataGrid g;
        assetGrid(g, t.db(), {col("zcbh", "资产编号"), col("bz", "备注")});
        const QString file = t.dir() + QStringLiteral("/nulls.xlsx");
        TDBGridToExcel x;
        x.FileName = file;
        QCOMPARE(x.ExportGrid(&g), 1500);
        const Sheet s(file, 1);
        QCOMPARE(s.lastRow, 1501);
        QCOMPARE(s.at("B1001"), QStringLiteral("note")); // row 1000
        for (int row = 1002; row <= 1501; ++row)
            QVERIFY2(!s.cells.contains(QStringLiteral("B%1").arg(row)), qPrintable(QString::number(row)));
        QCOMPARE(s.at("A1501"), QStringLiteral("Z001500"));
    }

    void secondSheetRepeatsHeader() {
        TestDb t;
        fillAssets(t.db(), 65536);
        DataGrid g;
        assetGrid(g, t.db(), {col("zcbh", "资产编号")});
        const QString file = t.dir() + QStringLiteral("/sheets.xlsx");
        TDBGridToExcel x;
        x.FileName = file;
        QCOMPARE(x.ExportGrid(&g), 65536);
        const Sheet first(file, 1);
        QCOMPARE(first.lastRow, 65536);
        QCOMPARE(first.at("A65536"), QStringLiteral("Z065535"));
        const Sheet second(file, 2);
        QCOMPARE(second.at("A1"), QStringLiteral("资产编号"));
        QCOMPARE(second.at("A2"), QStringLiteral("Z065536"));
        QCOMPARE(second.lastRow, 2);
        QVERIFY(!Sheet(file, 3).exists);
    }

    void customGroupIsMergedInWorkbook() {
        TestDb t;
        fillAssets(t.db(), 3);
        DataGrid g;
        assetGrid(g, t.db(),
                  {col("zcbh", "资产编号"), col("zdywb1", "自定义|甲"), col("zdywb2", "自定义|乙")});
        const QString file = t.dir() + QStringLiteral("/merge.xlsx");
        TDBGridToExcel x;
        x.FileName = file;
        QCOMPARE(x.ExportGrid(&g), 3);
        const Sheet s(file, 1);
        QStringList merges = s.merges;
        merges.sort();
        QCOMPARE(merges, (QStringList{"A1:A2", "B1:C1"}));
        QCOMPARE(s.at("B1"), QStringLiteral("自定义"));
        QCOMPARE(s.at("B2"), QStringLiteral("甲"));
        QCOMPARE(s.at("C2"), QStringLiteral("乙"));
        QCOMPARE(s.at("A3"), QStringLiteral("Z000001")); // data below both header rows
    }

    void refusals_data() {
        QTest::addColumn<int>("fields");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("message");
        QTest::newRow("255 fields") << 255 << true << QString();
        QTest::newRow("256 fields") << 256 << true << QStringLiteral("字段太多或者字段开始行太大");
        QTest::newRow("unwritable") << 2 << false
                                    << QStringLiteral("路径不存在或者文件不可写(其它程序已经打开了此文件！)\n"
                                                      "“/no/such/dir/x.xlsx”");
    }
    void refusals() {
        QFETCH(int, fields);
        QFETCH(bool, writable);
        QFETCH(QString, message);
        TestDb t;
        fillAssets(t.db(), 2);
        QList<ExportField> list;
        QStringList columns;
        for (int i = 0; i < fields; ++i) {
            list.append({QStringLiteral("zcbh"), QStringLiteral("列%1").arg(i), 70, GridFormat::Text});
            columns << QStringLiteral("zcbh AS c%1").arg(i);
        }
        TDBGridToExcel x;
        x.FileName =
            writable ? t.dir() + QStringLiteral("/wide.xlsx") : QStringLiteral("/no/such/dir/x.xlsx");
        const int rows = x.ExportDataSet(
            {t.db(), QStringLiteral("SELECT %1 FROM zcinfo").arg(columns.join(',')), {}}, list);
        if (message.isEmpty()) {
            QCOMPARE(rows, 2);
            QVERIFY(t.messages().messages.isEmpty());
            QCOMPARE(Sheet(x.FileName, 1).at("IU3"), QStringLiteral("Z000002"));
        } else {
            QCOMPARE(rows, 0);
            QCOMPARE(t.messages().last().caption, QStringLiteral("错误"));
            QCOMPARE(t.messages().lastText(), message);
        }
    }

    // Cancelled halfway (from the writing thread's progress, or before any
    // row): no file at the chosen path and nothing beside it; a workbook
    // that was there stays as it was.
    void cancelledExportLeavesNoFile_data() {
        QTest::addColumn<bool>("fileWasThere");
        QTest::addColumn<int>("cancelAt");
        QTest::newRow("new file, halfway") << false << 2 * TDBGridToExcel::ProgressStep;
        QTest::newRow("existing file, halfway") << true << 2 * TDBGridToExcel::ProgressStep;
        QTest::newRow("new file, at once") << false << 0;
    }
    void cancelledExportLeavesNoFile() {
        QFETCH(bool, fileWasThere);
        QFETCH(int, cancelAt);
        TestDb t;
        fillAssets(t.db(), 5000);
        DataGrid g;
        assetGrid(g, t.db(), {col("zcbh", "资产编号"), col("yz", "原值")});
        const QString file = t.dir() + QStringLiteral("/cancel.xlsx");
        if (fileWasThere) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("before");
        }
        TDBGridToExcel x;
        x.FileName = file;
        int seen = 0;
        connect(
            &x, &TDBGridToExcel::workBegin, &x,
            [&](int) {
                if (cancelAt == 0) x.cancel();
            },
            Qt::DirectConnection);
        connect(
            &x, &TDBGridToExcel::work, &x,
            [&](int written) {
                seen = written;
                if (cancelAt > 0 && written >= cancelAt) x.cancel();
            },
            Qt::DirectConnection);
        QCOMPARE(x.ExportGrid(&g), 0);
        QVERIFY(seen < 5000);
        QVERIFY(t.messages().messages.isEmpty());
        QCOMPARE(QDir(t.dir()).entryList({QStringLiteral("cancel*")}, QDir::Files),
                 fileWasThere ? QStringList{QStringLiteral("cancel.xlsx")} : QStringList());
        if (fileWasThere) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("before"));
        }
        // The same exporter writes the whole list afterwards.
        disconnect(&x, nullptr, &x, nullptr);
        QCOMPARE(x.ExportGrid(&g), 5000);
        QCOMPARE(Sheet(file, 1).at("A5001"), QStringLiteral("Z005000"));
    }

    void chosenFileGetsSuffixAndCancelWritesNothing() {
        TestDb t;
        fillAssets(t.db(), 2);
        DataGrid g;
        assetGrid(g, t.db(), {col("zcbh", "资产编号")});
        QString answer = t.dir() + QStringLiteral("/chosen");
        TDBGridToExcel::setFileChooser([&](QWidget*) { return answer; });
        TDBGridToExcel x;
        QCOMPARE(x.ExportGrid(&g), 2);
        QCOMPARE(x.FileName, answer + QStringLiteral(".xlsx"));
        QVERIFY(QFile::exists(x.FileName));
        // Exporting again replaces the workbook and leaves nothing beside it.
        QCOMPARE(x.ExportGrid(&g), 2);
        QCOMPARE(QDir(t.dir()).entryList({QStringLiteral("chosen*")}, QDir::Files),
                 QStringList{QStringLiteral("chosen.xlsx")});
        answer.clear();
        TDBGridToExcel cancelled;
        QCOMPARE(cancelled.ExportGrid(&g), 0);
        QVERIFY(t.messages().messages.isEmpty());
        TDBGridToExcel::setFileChooser({});
    }
};

QTEST_MAIN(TestExportGrid)
#include "tst_exportgrid.moc"
