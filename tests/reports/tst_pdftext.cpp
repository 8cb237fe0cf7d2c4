// The text layer of the PDF files the program writes: what pdftotext reads
// back from every kind of printout and PDF (list printouts, the log's,
// reports saved or printed to a file, the chart printout) is the text that
// was drawn: codes with every digit, and characters whose glyph the font
// shares with other code points (a radical, a compatibility ideograph, a
// character drawn alike) as the document drew them. Also the choice among a
// glyph's code points and the repair of the fonts' ToUnicode maps.
#include "admin/rzinfo.h"
#include "core/pdftext.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "fixture.h"
#include "widgets/pagepreview.h"
#include "register/assetlist.h"
#include "register/fssb.h"
#include "reports/assetprints.h"
#include "reports/reportpreview.h"
#include "reports/reportrender.h"
#include "reports/templateregistry.h"
#include "reports/zcsltjfx.h"
#include "widgets/datagrid.h"
#include "widgets/gridprinter.h"
#include "widgets/printbeside.h"

#include <QChart>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGraphicsSimpleTextItem>
#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRawFont>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#define NEEDS_PDFTOTEXT()                                                                                    \
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())                               \
    QSKIP("pdftotext is not installed")

namespace {

// Runs a poppler tool; its exit code, its output and what it said on stderr.
int runTool(const QString& name, const QStringList& args, QByteArray* out = nullptr,
            QByteArray* err = nullptr) {
    const QString tool = QStandardPaths::findExecutable(name);
    if (tool.isEmpty()) return -1;
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000)) return -1;
    if (out) *out = p.readAllStandardOutput();
    if (err) *err = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The text pdftotext reads from a PDF file.
QString pdfText(const QString& pdf) {
    QByteArray out;
    QByteArray err;
    if (runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &out, &err) != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromLocal8Bit(err));
    return QString::fromUtf8(out);
}

// The pages of a PDF as pdftotext reads them, each its non-empty lines.
QList<QStringList> pdfPages(const QString& pdf) {
    QList<QStringList> pages;
    const QStringList texts = pdfText(pdf).split(QLatin1Char('\f'));
    for (qsizetype i = 0; i + 1 < texts.size(); ++i) { // the text ends with a page's \f
        QStringList lines = texts[i].split(QLatin1Char('\n'));
        lines.removeAll(QString());
        pages << lines;
    }
    return pages;
}

// The pages of a PDF drawn by pdftoppm (in grey, at a low resolution).
QList<QByteArray> pdfPictures(const QString& pdf, const QString& folder) {
    const QString root = QDir(folder).filePath(QFileInfo(pdf).completeBaseName());
    if (runTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-gray"), pdf, root}) != 0)
        return {};
    QList<QByteArray> pictures;
    QDir dir(folder);
    for (const QString& name : dir.entryList({QFileInfo(pdf).completeBaseName() + QStringLiteral("-*.pgm")},
                                             QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly)) pictures << f.readAll();
    }
    return pictures;
}

// A list printout sent to a PDF file through the print path.
PrintBeside::Result printToPdf(const GridPrintJob& job, const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return PrintBeside::run(&printer, nullptr, QStringLiteral("打印"),
                            [&job](QPrinter* device, const PrintBeside::Progress& progress) {
                                return GridPrinter::print(job, device, progress);
                            });
}

// Whether poppler's tools read a PDF without an error or a complaint.
bool readsWithoutComplaint(const QString& pdf) {
    for (const QStringList& tool :
         {QStringList{QStringLiteral("pdfinfo"), pdf}, QStringList{QStringLiteral("pdffonts"), pdf},
          QStringList{QStringLiteral("pdftotext"), pdf, QStringLiteral("-")}}) {
        QByteArray out, err;
        if (runTool(tool.first(), tool.mid(1), &out, &err) != 0 || !err.isEmpty() || out.isEmpty()) {
            qWarning() << tool.first() << err;
            return false;
        }
    }
    return true;
}

QString codePoints(const QString& s) {
    QStringList out;
    for (char32_t c : s.toUcs4())
        out << QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    return out.join(QLatin1Char(' '));
}

// Every radical, stroke or compatibility ideograph a text holds, and "戶",
// but those of `printed`: the code points a shared glyph was misread as.
QString radicalsIn(const QString& text, const QString& printed = QString()) {
    QString found;
    const QList<uint> allowed = printed.toUcs4();
    for (char32_t c : text.toUcs4())
        if (((c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x31C0 && c <= 0x31EF) || (c >= 0xF900 && c <= 0xFAFF) ||
             (c >= 0x2F800 && c <= 0x2FA1F) || c == 0x6236) &&
            !allowed.contains(uint(c)))
            found += QString::fromUcs4(&c, 1);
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

// Radicals to ideographs, as a font of simplified Chinese shares them, for
// the CMap tests.
char32_t someRadicals(char32_t c) {
    static const QHash<char32_t, char32_t> shared = {{0x2F64, 0x7528}, {0x2F47, 0x65E5}, {0x2ED4, 0x95E8},
                                                     {0x2F00, 0x4E00}, {0x2F01, 0x4E28}, {0x2F02, 0x4E36}};
    return shared.value(c, c);
}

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
    // Which code point names a glyph the font shares: the one the document
    // drew; else (several or none drawn) one of GB 2312, a unified
    // ideograph, the lowest; a control character never.
    void chosenSharer_data() {
        QTest::addColumn<QList<uint>>("sharers");
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<uint>("chosen");
        const QList<uint> door{0x2F3E, 0x6237};             // ⼾ 户 in a simplified Chinese font
        const QList<uint> strength{0x2F12, 0x529B, 0xF98A}; // ⼒ 力 and its compatibility form
        QTest::newRow("nothing told: GB 2312") << door << QString() << 0x6237u;
        QTest::newRow("the character drawn") << door << QStringLiteral("登陆用户") << 0x6237u;
        QTest::newRow("the radical drawn alone") << door << QStringLiteral("\u2F3E") << 0x2F3Eu;
        QTest::newRow("both drawn: GB 2312") << door << QStringLiteral("\u2F3E户") << 0x6237u;
        QTest::newRow("others drawn only") << door << QStringLiteral("戶籍") << 0x6237u;
        QTest::newRow("compatibility form drawn") << strength << QStringLiteral("\uF98A") << 0xF98Au;
        QTest::newRow("compatibility form not drawn") << strength << QStringLiteral("量") << 0x529Bu;
        QTest::newRow("unified over compatibility")
            << QList<uint>{0x76E7, 0xF933} << QString() << 0x76E7u; // 盧, not in GB 2312
        QTest::newRow("none preferred: the lowest")
            << QList<uint>{0xF914, 0xF95C, 0xF9BF} << QString() << 0xF914u;
        QTest::newRow("space over tab") << QList<uint>{0x09, 0x20} << QString() << 0x20u;
        QTest::newRow("drawn supplementary form")
            << QList<uint>{0x7228, 0x2F920} << QString::fromUcs4(U"\U0002F920") << 0x2F920u;
    }
    void chosenSharer() {
        QFETCH(QList<uint>, sharers);
        QFETCH(QString, drawn);
        QFETCH(uint, chosen);
        QList<char32_t> codes;
        for (uint c : sharers)
            codes << char32_t(c);
        PdfText::DrawnText told;
        told.add(drawn);
        QCOMPARE(uint(PdfText::chosenSharer(codes, told)), chosen);
    }

    // The code points sharing a glyph are read from the installed font the
    // PDF names: in the program's fonts the radical ⼾ shares 户's glyph
    // (the Unicode Character Database names 戶 its equivalent, which the
    // font draws apart), 门 its simplified radical, 力 a radical and a
    // compatibility form. A name no installed font has gives nothing.
    void sharersFromTheFont_data() {
        QTest::addColumn<QString>("font");
        for (const char* font :
             {"NotoSansCJKsc-Regular", "NotoSansCJKsc-Bold", "NotoSerifCJKsc-Regular", "NotoSerifCJKsc-Bold"})
            QTest::newRow(font) << QString::fromLatin1(font);
    }
    void sharersFromTheFont() {
        QFETCH(QString, font);
        const std::shared_ptr<const PdfText::GlyphSharers> sharers = PdfText::GlyphSharers::ofFont(font);
        QVERIFY(sharers);
        QCOMPARE(PdfText::GlyphSharers::ofFont(font), sharers); // read once
        const auto groupOf = [&](char32_t written) {
            const QList<char32_t>* g = sharers->group(written);
            return g ? QList<uint>(g->cbegin(), g->cend()) : QList<uint>();
        };
        QCOMPARE(groupOf(0x2F3E), (QList<uint>{0x2F3E, 0x6237}));
        QCOMPARE(groupOf(0x2ED4), (QList<uint>{0x2ED4, 0x95E8}));
        QCOMPARE(groupOf(0x2F12), (QList<uint>{0x2F12, 0x529B, 0xF98A}));
        QCOMPARE(groupOf(0x6237), QList<uint>()); // known by its lowest member only
        QVERIFY(!sharers->group(0x6236));         // 戶 has a glyph of its own
        // Every group as the font maps it: one glyph, ascending code points.
        const QString family = font.startsWith(QLatin1String("NotoSans"))
                                   ? QStringLiteral("Noto Sans CJK SC")
                                   : QStringLiteral("Noto Serif CJK SC");
        const QRawFont raw = QRawFont::fromFont(
            QFontDatabase::font(family, font.endsWith(QLatin1String("Bold")) ? "Bold" : "Regular", 12));
        QVERIFY(sharers->groups().size() > 400);
        for (const QList<char32_t>& g : sharers->groups()) {
            const QString text = QString::fromUcs4(g.constData(), g.size());
            const QList<quint32> glyphs = raw.glyphIndexesForString(text);
            QVERIFY2(glyphs.size() == g.size() && glyphs.count(glyphs.first()) == g.size() &&
                         std::is_sorted(g.cbegin(), g.cend()),
                     qPrintable(codePoints(text)));
        }
        QVERIFY(!PdfText::GlyphSharers::ofFont(QStringLiteral("NoSuchFont-Regular")));
    }

    // Every form of entry is read; only radical targets change; a counting
    // range is spelt out so that each glyph keeps its own target.
    void cmapRewritten() {
        bool changed = false;
        const QByteArray out = PdfText::remapCMap(QtCMap, someRadicals, &changed);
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
        QCOMPARE(PdfText::remapCMap(out, someRadicals, &again), out);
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
        const QByteArray out = PdfText::remapCMap(cmap, [](char32_t c) { return c + 0x1000; });
        QCOMPARE(out.count("beginbfchar"), 3);
        QVERIFY(out.contains("100 beginbfchar\n<0000> <3F00>\n"));
        QVERIFY(out.contains("50 beginbfchar\n"));
        QVERIFY(out.contains("<00F9> <3F31>\n")); // glyph 249: U+2F31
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
        QCOMPARE(PdfText::remapCMap(cmap, someRadicals, &changed), cmap);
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

    // A document drawing several code points of one glyph: each reads back
    // as drawn, page by page, in either font of a page ("**" starts a line
    // in bold); the pages draw the same as before the repair; the file stays
    // readable to poppler, grows by little, and a second repair changes
    // nothing.
    void severalCodePointsOfOneGlyph_data() {
        QTest::addColumn<QList<QStringList>>("pages");
        QTest::newRow("a radical and its ideograph")
            << QList<QStringList>{{QStringLiteral("⼾户"), QStringLiteral("用⽤")}};
        QTest::newRow("⼀ beside 一 on an asset card")
            << QList<QStringList>{{QStringLiteral("资产卡片 ⼀ 一号楼"), QStringLiteral("一⼀一⼀")}};
        QTest::newRow("compatibility and unified ideographs, and the radical")
            << QList<QStringList>{{QString(QChar(0xF98A)) + QStringLiteral("气 力量 ⼒"),
                                   QStringLiteral("力") + QChar(0xF98A) + QStringLiteral("⼒")}};
        QTest::newRow("several pages")
            << QList<QStringList>{{QStringLiteral("户口 门牌")},
                                  {QStringLiteral("⼾籍 ⻔牌")},
                                  {QStringLiteral("用户 ⼾"), QStringLiteral("门⻔")}};
        QList<QStringList> many;
        for (int i = 1; i <= 24; ++i)
            many << QStringList{QStringLiteral("第%1页 户口 用户").arg(i)};
        many[12] << QStringLiteral("⼾籍⽤品");
        QTest::newRow("one page of many with the radicals") << many;
        // Pages of many lines: their new versions take a good part of the
        // file, which is then written anew.
        const QString pool =
            QStringLiteral("⼾户用⽤⼀一门⻔力⼒") + QChar(0xF98A) +
            QStringLiteral("资产编号名称规格型号使用部门存放地点原值净值累计折旧购置日期数量单位"
                           "供应商保管人备注状态类别增加方式减少清理盘点报废调拨维修登记");
        QList<QStringList> full(4);
        for (int line = 0; line < 80; ++line) {
            QString text;
            for (int c = 0; c < 30; ++c)
                text += pool[(line * 7 + c * 13) % pool.size()];
            full[line / 20] << text;
        }
        QTest::newRow("pages full of them") << full;
        QTest::newRow("bold and regular on one page") << QList<QStringList>{
            {QStringLiteral("**⼾户⽤"), QStringLiteral("户⼾用"), QStringLiteral("**用户")}};
        QTest::newRow("a radical alone") << QList<QStringList>{{QStringLiteral("⼾籍⽤品")}};
    }
    void severalCodePointsOfOneGlyph() {
        NEEDS_PDFTOTEXT();
        QFETCH(QList<QStringList>, pages);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.pdf"));
        const QString written = dir.filePath(QStringLiteral("written.pdf"));
        PdfText::DrawnText drawn;
        QList<QStringList> expected;
        {
            QPdfWriter writer(path);
            QPainter p(&writer);
            const ReportFont regular{QStringLiteral("宋体"), 14, false, false, false};
            const ReportFont bold{QStringLiteral("黑体"), 14, true, false, false};
            const PdfText::Recording recording(&drawn);
            for (const QStringList& page : pages) {
                if (!expected.isEmpty()) writer.newPage();
                expected << QStringList();
                qreal y = 600;
                for (QString line : page) {
                    const bool strong = line.startsWith(QLatin1String("**"));
                    if (strong) line.remove(0, 2);
                    p.setFont(ReportRender::font(strong ? bold : regular, 14));
                    p.drawText(QPointF(600, y), line);
                    PdfText::noteDrawn(line);
                    expected.last() << line;
                    y += 600;
                }
            }
            QVERIFY(p.end());
        }
        QVERIFY(QFile::copy(path, written));
        QString error;
        QVERIFY2(PdfText::repairTextLayer(path, &error, drawn), qPrintable(error));
        const QList<QStringList> read = pdfPages(path);
        for (qsizetype i = 0; i < qMax(read.size(), expected.size()); ++i)
            QVERIFY2(read.value(i) == expected.value(i),
                     qPrintable(QStringLiteral("page %1: %2")
                                    .arg(i + 1)
                                    .arg(codePoints(read.value(i).join(QLatin1Char('|'))))));
        const QList<QByteArray> pictures = pdfPictures(written, dir.path());
        QCOMPARE(pictures.size(), pages.size());
        QVERIFY(pdfPictures(path, dir.path()) == pictures);
        QVERIFY(readsWithoutComplaint(path));
        QVERIFY(QFileInfo(path).size() < QFileInfo(written).size() + 8000);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray once = f.readAll();
        f.close();
        QVERIFY(PdfText::repairTextLayer(path, &error, drawn));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), once);
    }

    // Drawn and shown characters are paired in order across what the
    // painting told but did not show (a row's lines shown on two pages),
    // showed without telling, and reordered.
    void pairedInOrder_data() {
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("paired"); // each shown character's partner: its index in `drawn`, '.' none
        QTest::newRow("the same") << QStringLiteral("abc") << QStringLiteral("abc") << QStringLiteral("012");
        QTest::newRow("a row told on both pages, shown in two parts")
            << QStringLiteral("title1 head ROWTEXT foot1 title2 head ROWTEXT rest")
            << QStringLiteral("title1 head ROW foot1 title2 head TEXT rest")
            << QStringLiteral("0123456789ABCDE") + QStringLiteral("JKLMNOPQRSTUVWXYZab") +
                   QStringLiteral("fghijklmn");
        QTest::newRow("shown without telling")
            << QStringLiteral("abcdefghijklmnop") << QStringLiteral("abcdefgh*********ijklmnop")
            << QStringLiteral("01234567.........89ABCDEF");
        QTest::newRow("nothing alike")
            << QStringLiteral("abc") << QStringLiteral("xyz") << QStringLiteral("...");
        QTest::newRow("nothing told") << QString() << QStringLiteral("xy") << QStringLiteral("..");
    }
    void pairedInOrder() {
        QFETCH(QString, drawn);
        QFETCH(QString, shown);
        QFETCH(QString, paired);
        const auto codes = [](const QString& s) {
            std::vector<char32_t> v;
            for (QChar c : s)
                v.push_back(c.unicode());
            return v;
        };
        static const QString digits =
            QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        QString got;
        for (qsizetype i : PdfText::pairInOrder(codes(drawn), codes(shown)))
            got += i < 0 ? QLatin1Char('.') : digits.at(i);
        QCOMPARE(got, paired);
    }

    // A list printout whose long cell goes on over the next page (its text
    // told on both pages, each showing a part), among rows drawing radicals
    // beside their ideographs: every character reads back as often as drawn.
    void rowOverTwoPagesReadsAsDrawn() {
        NEEDS_PDFTOTEXT();
        TestDb t;
        GridPrintJob job;
        job.title = QStringLiteral("清单");
        job.columns = {{QStringLiteral("编号"), 100}, {QStringLiteral("名称"), 200}};
        for (int i = 0; i < 30; ++i)
            job.rows << QStringList{QStringLiteral("ZC%1").arg(i),
                                    i % 3 ? QStringLiteral("户口用品") : QStringLiteral("⼾籍⽤品")};
        QString remark;
        for (int i = 1; i <= 500; ++i)
            remark += QStringLiteral("第%1段⼾户用⽤，").arg(i);
        job.rows << QStringList{QStringLiteral("ZC30"), remark};
        for (int i = 31; i < 60; ++i)
            job.rows << QStringList{QStringLiteral("ZC%1").arg(i),
                                    i % 4 ? QStringLiteral("用户") : QStringLiteral("⽤⼾")};
        job.printedAt = QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rows.pdf"));
        QCOMPARE(printToPdf(job, path), PrintBeside::Result::Printed);
        QVERIFY(readsWithoutComplaint(path));
        const QString text = pdfText(path);
        QVERIFY(text.count(QLatin1Char('\f')) >= 2);
        QString drawn = job.title;
        for (const QStringList& row : job.rows)
            drawn += row.join(QString());
        for (const QString c :
             {QStringLiteral("⼾"), QStringLiteral("户"), QStringLiteral("⽤"), QStringLiteral("用")})
            QVERIFY2(text.count(c) == drawn.count(c),
                     qPrintable(QStringLiteral("%1 read %2 times, drawn %3: %4")
                                    .arg(c)
                                    .arg(text.count(c))
                                    .arg(drawn.count(c))
                                    .arg(text.left(3000))));
        QVERIFY(text.contains(QStringLiteral("第500段⼾户用⽤")));
    }

    // A row of repeating text told whole on each of three pages and shown
    // in three parts: each shown element is paired with its own place in
    // the telling of its page, not with a like one of another part.
    void pairedAcrossRepeatingText() {
        std::vector<char32_t> drawn, shown;
        std::vector<qsizetype> starts, expected;
        // Tells `text`, of which [from, to) is shown.
        const auto tell = [&](const QString& text, qsizetype from, qsizetype to) {
            starts.push_back(qsizetype(drawn.size()));
            const QList<uint> codes = text.toUcs4();
            for (qsizetype k = 0; k < codes.size(); ++k) {
                if (k >= from && k < to) {
                    shown.push_back(codes[k]);
                    expected.push_back(qsizetype(drawn.size()));
                }
                drawn.push_back(codes[k]);
            }
        };
        QString row;
        for (int i = 1; i <= 500; ++i)
            row += QStringLiteral("第%1段户⼾用⽤，").arg(i);
        const qsizetype cut[] = {0, row.indexOf(QStringLiteral("第120段")) + 2,
                                 row.indexOf(QStringLiteral("第377段")), row.size()};
        for (int page = 0; page < 3; ++page) {
            tell(QStringLiteral("资产清单"), 0, 4);
            tell(QStringLiteral("ZC30"), page == 0 ? 0 : 4, 4); // one line, on the first page
            tell(row, cut[page], cut[page + 1]);
            tell(QStringLiteral("第%1页共3页").arg(page + 1), 0, 6);
        }
        const std::vector<qsizetype> paired = PdfText::pairInOrder(drawn, shown, starts);
        QCOMPARE(paired.size(), expected.size());
        for (size_t k = 0; k < paired.size(); ++k)
            QVERIFY2(paired[k] == expected[k], qPrintable(QStringLiteral("shown %1 paired with %2, not %3")
                                                              .arg(k)
                                                              .arg(paired[k])
                                                              .arg(expected[k])));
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
        QCOMPARE(printToPdf(job, path), PrintBeside::Result::Printed);
        expectWords(pdfText(path), {QStringLiteral("FS-0001"), QStringLiteral("日用品"),
                                    QStringLiteral("\u4F7F\u7528\u90E8\u95E8"), QStringLiteral("打印日期"),
                                    QStringLiteral("2026年3月5日"), QStringLiteral("截止到")});
    }

    // Every path that writes a PDF, with characters whose glyph the fonts
    // share with a radical or a compatibility form (户 with ⼾, 门 with ⻔,
    // 力 with ⼒ and 力): pdftotext reads back exactly what was printed. A
    // second document draws 戶 (a glyph of its own) and, where the writer's
    // own texts leave them alone, the radical ⼾ and the compatibility 力:
    // those read back as drawn too. A third draws radicals and compatibility
    // forms beside their ideographs: each reads back as drawn, as often as
    // drawn. The log's printout shows its caption 登陆用户 on every page.
    void textLayerReadsAsPrinted_data() {
        QTest::addColumn<QString>("path");
        for (const char* path : {"list printout", "系统日志 printout", "report 保存为PDF",
                                 "report printed to a PDF file", "asset card 保存为PDF", "chart printout"})
            QTest::newRow(path) << QString::fromUtf8(path);
    }
    void textLayerReadsAsPrinted() {
        NEEDS_PDFTOTEXT();
        QFETCH(QString, path);
        const QStringList together{
            QStringLiteral("登陆用户"), QStringLiteral("户口"), QStringLiteral("门牌"),
            QStringLiteral("日期"),     QStringLiteral("食堂"), QStringLiteral("鬼神"),
            QStringLiteral("力量"),     QStringLiteral("长青"), QStringLiteral("麦田")};
        QStringList alone{QStringLiteral("戶籍")};
        if (path != QStringLiteral("系统日志 printout")) // whose caption holds 户
            alone << QStringLiteral("\u2F3E") << QString(QChar(0xF98A)) + QStringLiteral("气");
        const QStringList mixed{QStringLiteral("登陆用户"), QStringLiteral("⼾户"),
                                QStringLiteral("⼀一"),     QStringLiteral("⻔门"),
                                QStringLiteral("⽤品"),     QStringLiteral("力") + QChar(0xF98A)};
        QTemporaryDir dir;
        for (const QStringList& words : {together, alone, mixed}) {
            const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(words.size()));
            QVERIFY2(writeThrough(path, words, pdf), qPrintable(path));
            QVERIFY(readsWithoutComplaint(pdf));
            const QString text = pdfText(pdf);
            for (const QString& w : words)
                QVERIFY2(
                    text.contains(w),
                    qPrintable(QStringLiteral("%1 (%2) not in: %3").arg(w, codePoints(w), text.left(3000))));
            QVERIFY2(radicalsIn(text, words.join(QString())).isEmpty(),
                     qPrintable(codePoints(radicalsIn(text, words.join(QString())))));
            const QString drawnRadicals = radicalsIn(words.join(QString()));
            for (QChar c : drawnRadicals)
                QVERIFY2(text.count(c) == drawnRadicals.count(c),
                         qPrintable(QStringLiteral("%1 read %2 times: %3")
                                        .arg(codePoints(c))
                                        .arg(text.count(c))
                                        .arg(text.left(3000))));
            if (path == QStringLiteral("系统日志 printout")) {
                const int pages = int(text.count(QLatin1Char('\f')));
                QVERIFY(pages >= 2);
                QVERIFY(text.count(QStringLiteral("登陆用户")) >= pages);
            }
        }
    }

  private:
    // Writes a PDF with `words` in it through the named path.
    static bool writeThrough(const QString& path, const QStringList& words, const QString& pdf) {
        Clock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
        // A print dialog or list preview answered with a PDF file.
        const auto toFile = [&](QDialog* d) {
            if (auto* pd = qobject_cast<QPrintDialog*>(d)) {
                pd->printer()->setOutputFormat(QPrinter::PdfFormat);
                pd->printer()->setOutputFileName(pdf);
                return int(QDialog::Accepted);
            }
            if (auto* preview = qobject_cast<PagePreview*>(d)) preview->savePdf(pdf);
            return int(QDialog::Rejected);
        };
        if (path == QStringLiteral("list printout")) {
            TestDb t;
            for (int i = 0; i < words.size(); ++i)
                Sql::exec(t.db(), QStringLiteral("insert into zcinfo (zcbh, zcmc) values (?, ?)"),
                          {QStringLiteral("ZC%1").arg(i), words[i]});
            DataGrid g;
            g.model()->setSchemaTable(QStringLiteral("zcinfo"));
            g.setColumns({{QStringLiteral("zcbh"), QStringLiteral("编号"), 100, true},
                          {QStringLiteral("zcmc"), QStringLiteral("名称"), 200, true}});
            if (!g.setQuery(t.db(), QStringLiteral("SELECT * FROM zcinfo"))) return false;
            GridPrintJob job = GridPrintJob::forPrinting(&g, QStringLiteral("清单"), false);
            return printToPdf(job, pdf) == PrintBeside::Result::Printed;
        }
        if (path == QStringLiteral("系统日志 printout")) {
            TestDb t;
            QStringList names = words;
            for (int i = 0; names.size() < 150; ++i) // several pages
                names << QStringLiteral("操作员%1").arg(i);
            for (const QString& name : names)
                Sql::exec(t.db(),
                          QStringLiteral("INSERT INTO rizhi(login_name, in_time, out_time, bz) "
                                         "VALUES(?, '2024-06-15 09:00:00', '', '')"),
                          {name});
            Tfrmrzinfo f;
            f.show();
            ModalRecorder modal(toFile);
            findWidget<QToolButton>(&f, QStringLiteral("TBtnPrint"))->click();
            return modal.opened == QStringList{QStringLiteral("GridPrintPreview")} &&
                   t.messages().texts().isEmpty();
        }
        if (path.startsWith(QStringLiteral("report")) || path.startsWith(QStringLiteral("asset card"))) {
            Scene s;
            for (int i = 0; i < words.size(); ++i)
                s.addAsset(QStringLiteral("ZC%1").arg(i), words[i], QStringLiteral("2020-01-01"));
            const QString entry = path.startsWith(QStringLiteral("report"))
                                      ? QStringLiteral("Menu_tjbb_zcbaseinfo")
                                      : QStringLiteral("Menu_tjbb_dak_one");
            if (!s.run(entry) || s.previews.size() != 1) return false;
            ReportPreview preview(nullptr, s.previews[0]);
            if (path.endsWith(QStringLiteral("PDF")))
                return preview.savePdf(pdf); // 保存为PDF once the file is chosen
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return preview.print(&printer); // 打印 once the print dialog is answered
        }
        // The pie chart of a custom list named by the first word, its
        // values the words (each slice labelled with its word).
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("delete from zdsz where zd like 'zdylb%'"));
        Sql::exec(t.db(),
                  QStringLiteral("insert into zdsz (zd, old_name, new_name) values ('zdylb1', '', ?)"),
                  {words.first()});
        for (int i = 0; i < words.size(); ++i)
            Sql::exec(t.db(), QStringLiteral("insert into zcinfo (zcbh, zcsl, zdylb1) values (?, 1, ?)"),
                      {QStringLiteral("ZC%1").arg(i), words[i]});
        Tfrmzcsltjfx f;
        f.resize(1200, 700);
        f.show();
        findWidget<QListWidget>(&f, QStringLiteral("ListBox"))->setCurrentRow(8);
        const auto labelled = [&] {
            int shown = 0;
            for (const QGraphicsSimpleTextItem* label : f.pieLabels())
                shown += label->isVisible() ? 1 : 0;
            return shown == words.size();
        };
        if (!QTest::qWaitFor(labelled, 60000)) return false;
        ModalRecorder modal(toFile);
        findWidget<QPushButton>(&f, QStringLiteral("BtnPrint"))->click();
        return f.pieChart()->title() == QStringLiteral("按%1统计资产数量").arg(words.first()) &&
               t.messages().texts().isEmpty();
    }
};

QTEST_MAIN(TestPdfText)
#include "tst_pdftext.moc"
