// The text layer of the PDF files the program writes: what pdftotext reads
// back from a report export and a grid printout is the text that was drawn
// (codes with every digit, ideographs rather than the radicals the CJK fonts
// share their glyphs with), and the repair of the fonts' ToUnicode maps.
#include "core/pdftext.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"
#include "register/assetlist.h"
#include "register/fssb.h"
#include "reports/assetprints.h"
#include "reports/reportpreview.h"
#include "reports/reportrender.h"
#include "reports/templateregistry.h"
#include "widgets/datagrid.h"
#include "widgets/gridprinter.h"
#include "widgets/printbeside.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#define NEEDS_PDFTOTEXT()                                                                                    \
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())                               \
    QSKIP("pdftotext is not installed")

namespace {

// The text pdftotext reads from a PDF file.
QString pdfText(const QString& pdf) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) return QStringLiteral("<pdftotext is not installed>");
    QProcess p;
    p.start(tool, {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000)) return QStringLiteral("<pdftotext did not finish>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString codePoints(const QString& s) {
    QStringList out;
    for (char32_t c : s.toUcs4())
        out << QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    return out.join(QLatin1Char(' '));
}

// Every radical or stroke code point a text holds.
QString radicalsIn(const QString& text) {
    QString found;
    for (char32_t c : text.toUcs4())
        if ((c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x31C0 && c <= 0x31EF)) found += QString::fromUcs4(&c, 1);
    return found;
}

// The words a text must hold, named by their code points when missing.
void expectWords(const QString& text, const QStringList& words) {
    for (const QString& w : words)
        QVERIFY2(text.contains(w),
                 qPrintable(QStringLiteral("%1 (%2) not in: %3").arg(w, codePoints(w), text.left(2000))));
    QVERIFY2(radicalsIn(text).isEmpty(), qPrintable(codePoints(radicalsIn(text))));
}

// A data folder with its templates and the asset list, recording previews.
struct Scene {
    TestDb t;
    DataGrid assets;
    TFssbGrid equipment;
    QList<PreparedReport> previews;
    ModalRecorder modal{[this](QDialog* d) {
        if (auto* p = qobject_cast<ReportPreview*>(d)) previews << p->prepared();
        return int(QDialog::Rejected);
    }};

    Scene() {
        Clock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
        TemplateRegistry::layDown(DM->dataDir());
        AssetList::setup(&assets);
        equipment.followAssets(&assets);
    }
    void addAsset(const QString& code, const QString& department, const QString& bought) {
        Sql::exec(t.db(),
                  QStringLiteral("insert into zcinfo (zcbh, zcmc, sybm, yz, gzrq, yjsynx) "
                                 "values (?, ?, ?, ?, ?, 1)"),
                  {code, QStringLiteral("打印机") + code, department, Q_INT64_C(345240783400), bought});
    }
    bool run(const QString& entry) {
        AssetList::showAll(&assets);
        assets.setCurrentRow(0);
        return AssetPrints::run(entry, std::make_shared<AssetReportData>(&assets, &equipment));
    }
};

// A CMap as Qt's PDF engine writes it: single entries, a list range and a
// counting range.
const QByteArray QtCMap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                          "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                          "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
                          "2 beginbfchar\n<0003> <0030>\n<0004> <2F64>\nendbfchar\n"
                          "2 beginbfrange\n<0006> <0009> [<4F7F> <2F47> <2ED4> <D840DC00>]\n"
                          "<0010> <0012> <2F00>\nendbfrange\n"
                          "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

} // namespace

class TestPdfText : public QObject {
    Q_OBJECT
  private slots:
    void radicalsMapToIdeographs_data() {
        QTest::addColumn<uint>("code");
        QTest::addColumn<uint>("ideograph");
        QTest::newRow("kangxi use") << 0x2F64u << 0x7528u;      // ⽤ → 用
        QTest::newRow("kangxi sun") << 0x2F47u << 0x65E5u;      // ⽇ → 日
        QTest::newRow("kangxi stop") << 0x2F4Cu << 0x6B62u;     // ⽌ → 止
        QTest::newRow("kangxi first") << 0x2F00u << 0x4E00u;    // the table's first row
        QTest::newRow("kangxi last") << 0x2FD5u << 0x9FA0u;     // and the block's last radical
        QTest::newRow("simplified gate") << 0x2ED4u << 0x95E8u; // ⻔ → 门
        QTest::newRow("range of two") << 0x2E8Du << 0x5C0Fu;    // inside a range row
        QTest::newRow("stroke") << 0x31D3u << 0x4E3Fu;
        QTest::newRow("ideograph itself") << 0x7528u << 0x7528u;
        QTest::newRow("digit") << 0x30u << 0x30u;
        QTest::newRow("radical without ideograph") << 0x2E80u << 0x2E80u;
        QTest::newRow("past the blocks") << 0x10FFFFu << 0x10FFFFu;
    }
    void radicalsMapToIdeographs() {
        QFETCH(uint, code);
        QFETCH(uint, ideograph);
        QCOMPARE(uint(PdfText::unifiedIdeograph(code)), ideograph);
    }

    // Every form of entry is read; only radical targets change; a counting
    // range is spelt out so that each glyph keeps its own target.
    void cmapRewritten() {
        bool changed = false;
        const QByteArray out = PdfText::remapCMap(QtCMap, &changed);
        QVERIFY(changed);
        QVERIFY(out.startsWith(QtCMap.left(QtCMap.indexOf("2 beginbfchar"))));
        QVERIFY(out.endsWith("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n"));
        const QByteArray entries = "9 beginbfchar\n<0003> <0030>\n<0004> <7528>\n<0006> <4F7F>\n"
                                   "<0007> <65E5>\n<0008> <95E8>\n<0009> <D840DC00>\n<0010> <4E00>\n"
                                   "<0011> <4E28>\n<0012> <4E36>\nendbfchar\n";
        QVERIFY2(out.contains(entries), out.constData());
        QVERIFY(!out.contains("bfrange"));
        // Already right: the map stays as it was.
        bool again = true;
        QCOMPARE(PdfText::remapCMap(out, &again), out);
        QVERIFY(!again);
    }

    // More than a hundred entries go in blocks of at most a hundred.
    void longCMapInBlocks() {
        QByteArray ranges;
        for (int i = 0; i < 250; ++i)
            ranges += QStringLiteral("<%1> <%1> <%2>\n")
                          .arg(i, 4, 16, QLatin1Char('0'))
                          .arg(0x2F00 + i % 200, 4, 16, QLatin1Char('0'))
                          .toLatin1();
        const QByteArray cmap = "begincmap\n250 beginbfrange\n" + ranges + "endbfrange\nendcmap\n";
        const QByteArray out = PdfText::remapCMap(cmap);
        QCOMPARE(out.count("beginbfchar"), 3);
        QVERIFY(out.contains("100 beginbfchar\n<0000> <4E00>\n"));
        QVERIFY(out.contains("50 beginbfchar\n"));
        QVERIFY(out.contains("<00F9> <5DFE>\n")); // glyph 249: U+2F31 KANGXI RADICAL TURBAN
    }

    void damagedCMapLeftAlone_data() {
        QTest::addColumn<QByteArray>("cmap");
        QTest::newRow("no sections") << QByteArray("begincmap\nendcmap\n");
        QTest::newRow("open list") << QByteArray(
            "1 beginbfrange\n<0001> <0003> [<2F00> <2F01>\nendbfrange\n");
        QTest::newRow("range backwards") << QByteArray("1 beginbfrange\n<0005> <0001> <2F00>\nendbfrange\n");
        QTest::newRow("unclosed hex") << QByteArray("1 beginbfchar\n<0001> <2F00\nendbfchar\n");
        QTest::newRow("section never ends") << QByteArray("1 beginbfchar\n<0001> <2F00>\n");
        QTest::newRow("glyph code too long")
            << QByteArray("1 beginbfchar\n<000000000001> <2F00>\nendbfchar\n");
    }
    void damagedCMapLeftAlone() {
        QFETCH(QByteArray, cmap);
        bool changed = true;
        QCOMPARE(PdfText::remapCMap(cmap, &changed), cmap);
        QVERIFY(!changed);
    }

    // A PDF of Qt's own: the repaired file reads back as drawn, and a second
    // repair changes nothing.
    void writerOutputRepaired() {
        NEEDS_PDFTOTEXT();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.pdf"));
        const QString text = QStringLiteral("ZC00051 FS-0001 使用部门 打印日期 截止到 2024-06-15");
        {
            QPdfWriter writer(path);
            QPainter p(&writer);
            QFont f = ReportRender::font(ReportFont{QStringLiteral("宋体"), 12, false, false, false}, 12);
            p.setFont(f);
            p.drawText(QPointF(200, 400), text);
            QVERIFY(p.end());
        }
        QString error;
        QVERIFY2(PdfText::repairTextLayer(path, &error), qPrintable(error));
        expectWords(pdfText(path), text.split(QLatin1Char(' ')));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray once = f.readAll();
        f.close();
        QVERIFY(PdfText::repairTextLayer(path, &error));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), once);
    }

    void notAPdfLeftAlone() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.pdf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\nnot really\nstartxref\n99999\n%%EOF\n");
        f.close();
        QVERIFY(PdfText::repairTextLayer(path));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("%PDF-1.4\nnot really\nstartxref\n99999\n%%EOF\n"));
        QString error;
        QVERIFY(!PdfText::repairTextLayer(dir.filePath(QStringLiteral("missing.pdf")), &error));
        QVERIFY(!error.isEmpty());
    }

    // The base-information table and the due-date table exported as the
    // preview's 保存为PDF writes them: codes, headings and dates as typed.
    void reportExportReadsAsTyped() {
        NEEDS_PDFTOTEXT();
        Scene s;
        s.addAsset(QStringLiteral("ZC00051"), QStringLiteral("财务部门"), QStringLiteral("2015-01-01"));
        s.addAsset(QStringLiteral("FS-0001"), QStringLiteral("使用部门甲"), QStringLiteral("2016-01-01"));
        QVERIFY(s.run(QStringLiteral("Menu_tjbb_zcbaseinfo")));
        QVERIFY(s.run(QStringLiteral("Menu_tjbb_zcdq")));
        QCOMPARE(s.previews.size(), 2);
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("基础信息.pdf"));
        const QString due = dir.filePath(QStringLiteral("due.pdf"));
        QCOMPARE(ReportRender::exportPdf(s.previews[0], base), PrintBeside::Result::Printed);
        QCOMPARE(ReportRender::exportPdf(s.previews[1], due), PrintBeside::Result::Printed);
        expectWords(pdfText(base), {QStringLiteral("ZC00051"), QStringLiteral("FS-0001"),
                                    QStringLiteral("\u4F7F\u7528\u90E8\u95E8"), QStringLiteral("打印日期"),
                                    QStringLiteral("34524078.34")});
        expectWords(pdfText(due), {QStringLiteral("截止到"), QStringLiteral("2024-06-15"),
                                   QStringLiteral("ZC00051"), QStringLiteral("FS-0001")});
    }

    // A grid printout sent to a PDF file through the print path.
    void gridPrintoutReadsAsTyped() {
        NEEDS_PDFTOTEXT();
        TestDb t;
        DataGrid g;
        Sql::exec(t.db(), QStringLiteral("insert into zcinfo (zcbh, zcmc, sybm) values (?, ?, ?)"),
                  {QStringLiteral("FS-0001"), QStringLiteral("日用品"), QStringLiteral("使用部门")});
        g.model()->setSchemaTable(QStringLiteral("zcinfo"));
        g.setColumns({{QStringLiteral("zcbh"), QStringLiteral("资产编号"), 100, true},
                      {QStringLiteral("zcmc"), QStringLiteral("资产名称"), 200, true},
                      {QStringLiteral("sybm"), QStringLiteral("使用部门"), 100, true}});
        QVERIFY(g.setQuery(t.db(), QStringLiteral("SELECT * FROM zcinfo")));
        GridPrintJob job = GridPrintJob::forPrinting(&g, QStringLiteral("资产截止到今日"), true);
        job.printedAt = QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("grid.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        QString error;
        const PrintBeside::Result done = PrintBeside::run(
            &printer, nullptr, QStringLiteral("打印"),
            [&job](QPrinter* device, const PrintBeside::Progress& progress) {
                return GridPrinter::print(job, device, progress);
            },
            &error);
        QCOMPARE(done, PrintBeside::Result::Printed);
        expectWords(pdfText(path), {QStringLiteral("FS-0001"), QStringLiteral("日用品"),
                                    QStringLiteral("\u4F7F\u7528\u90E8\u95E8"), QStringLiteral("打印日期"),
                                    QStringLiteral("2026年3月5日"), QStringLiteral("截止到")});
    }
};

QTEST_MAIN(TestPdfText)
#include "tst_pdftext.moc"
