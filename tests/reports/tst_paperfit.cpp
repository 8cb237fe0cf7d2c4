// A report on a paper smaller than the one its template was designed for:
// the landscape base-information table on portrait A4, A5 and A4 with wide
// margins prints every word of its landscape printout, scaled into the
// printable area (checked as painted), with "共N页" true to the pages
// printed, and its PDF holds the same pages; label sheets print fewer
// labels across, every label whole; a card is scaled whole. No text prints
// below the floor of 4 pt: a paper on which the template's sizes would is
// refused with a message before any page is laid out; a text shrunk to its
// box or a code fitted to it prints whole on the template's own paper, below
// the floor where its box allows no more (and at the size laid out in the
// PDF), and on a smaller one the printout is refused as the layout finds
// it; nothing is printed then. The refusal suggests the other orientation
// only where the printout holds the floor in it.
#include "db/clock.h"
#include "reports/assetprints.h"
#include "reports/report.h"
#include "reports/reportpreview.h"
#include "reports/reportrender.h"
#include "reports/templateregistry.h"

#include "printedtable.h"
#include "reporttests.h"

#include <QApplication>
#include <QPainter>
#include <QPicture>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

PageSetup paper(double width, double height, double margin = 10) {
    PageSetup p;
    p.width = width;
    p.height = height;
    p.landscape = width > height;
    p.margins = QMarginsF(margin, margin, margin, margin);
    return p;
}

Report shipped(const QString& name) {
    Report r;
    QString why;
    if (!r.load(TemplateRegistry::resourcePath(name), &why)) qFatal("%s", qPrintable(name));
    return r;
}

// A 规格型号 as long as the register takes.
const QString LongModel = QStringLiteral("联想ThinkPad X1 Carbon 第十一代 14英寸 i7-1365U 32GB 1TB "
                                         "固态硬盘 2.8K OLED 屏 含雷电扩展坞、指纹识别及三年上门保修");

// What the layout makes of a value too wide for its cell on the template's
// own paper.
enum OnItsPaper {
    Smaller,            // a smaller size, above the floor
    WholeBelowTheFloor, // shrunk or fitted to its cell, smaller than the floor
    AtTheFloor          // too long for any size to show it whole: kept at the floor
};

// Texts of the register too long for their cells.
enum Overlong {
    CodeTooLong = 1,  // the sixth asset's code, fitted to its cell (printed smaller)
    ModelTooLong = 2, // the fourth asset's 规格型号, shrunk far
};

// Assets as the register holds them: a long name now and then (a row that
// grows), amounts, and the `overlong` texts.
std::shared_ptr<ListDataSource> register_(int rows, int overlong = CodeTooLong) {
    const QStringList fields = {QStringLiteral("zcbh"), QStringLiteral("zcmc"), QStringLiteral("ggxh"),
                                QStringLiteral("zcfl"), QStringLiteral("sybm"), QStringLiteral("bgry"),
                                QStringLiteral("cfdd"), QStringLiteral("gzrq"), QStringLiteral("zcsl"),
                                QStringLiteral("yz"),   QStringLiteral("ljzj")};
    QVector<QVector<QVariant>> data;
    for (int i = 0; i < rows; ++i)
        data.append({i == 5 && (overlong & CodeTooLong)
                         ? QStringLiteral("ZC-20261231-000000000001")
                         : QStringLiteral("ZC%1").arg(i, 5, 10, QLatin1Char('0')),
                     i % 9 == 4 ? QStringLiteral("资产名称很长很长很长很长很长%1").arg(i)
                                : QStringLiteral("电脑%1").arg(i),
                     i == 3 && (overlong & ModelTooLong) ? LongModel : QStringLiteral("型号%1").arg(i % 4),
                     QStringLiteral("办公设备"), QStringLiteral("财务部"), QStringLiteral("张三"),
                     QStringLiteral("三楼%1室").arg(300 + i % 20),
                     QStringLiteral("2024-03-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')), 1 + i % 3,
                     QVariant::fromValue(Money::fromText(QStringLiteral("%1.50").arg(1000 + i * 37))),
                     QVariant::fromValue(Money::fromText(QStringLiteral("%1.25").arg(100 + i)))});
    return std::make_shared<ListDataSource>(fields, data);
}

Report baseInfo(int rows, int overlong = CodeTooLong) {
    Report r = shipped(QStringLiteral("baseinfo"));
    r.setText(QStringLiteral("Meo_Name"), QStringLiteral("编制单位：测试单位"));
    r.setCountText(QStringLiteral("Meo_hj"), QStringLiteral("RMDBDataSet1"), AssetPrints::totalLine);
    r.setDataSource(QStringLiteral("RMDBDataSet1"), register_(rows, overlong));
    return r;
}

std::shared_ptr<ListDataSource> labels(int rows) {
    QVector<QVector<QVariant>> data;
    for (int i = 0; i < rows; ++i)
        data.append({QStringLiteral("ZC%1").arg(20240000 + i), QStringLiteral("资产%1").arg(i),
                     QStringLiteral("部门%1").arg(i % 5)});
    return std::make_shared<ListDataSource>(
        QStringList{QStringLiteral("zcbh"), QStringLiteral("zcmc"), QStringLiteral("sybm")}, data);
}

// Two attached items whose 规格型号 fit the 24 mm cell of the detail
// reports only below the floor (at about 3.8 pt).
const QStringList AttachedModels = {QStringLiteral("Dell P2422H 23.8英寸IPS液晶显示器"),
                                    QStringLiteral("ThinkPad USB-C Dock Gen2 40AS0090CN")};

// 当前固定资产详细报表① ("current_zc1") or ② of an asset with those items.
Report detail(const QString& name) {
    Report r = shipped(name);
    r.setText(QStringLiteral("Meo_Name"), QStringLiteral("制表单位：测试单位"));
    r.setDataSource(QStringLiteral("RMDBDataSet1"),
                    std::make_shared<ListDataSource>(
                        QStringList{QStringLiteral("zcbh"), QStringLiteral("zcmc"), QStringLiteral("ggxh")},
                        QVector<QVector<QVariant>>{{QStringLiteral("ZC00001"), QStringLiteral("办公电脑"),
                                                    QStringLiteral("台式机")}}));
    const QStringList fields = {QStringLiteral("szcbh"), QStringLiteral("szcmc"), QStringLiteral("sggxh"),
                                QStringLiteral("sjldw"), QStringLiteral("sdj"),   QStringLiteral("ssl"),
                                QStringLiteral("szje"),  QStringLiteral("sdjrq")};
    QVector<QVector<QVariant>> items;
    for (int i = 0; i < AttachedModels.size(); ++i)
        items.append({QStringLiteral("ZC00001-%1").arg(i + 1),
                      i == 0 ? QStringLiteral("显示器") : QStringLiteral("扩展坞"), AttachedModels[i],
                      QStringLiteral("台"), QVariant::fromValue(Money::fromText(QStringLiteral("1299.00"))),
                      1, QVariant::fromValue(Money::fromText(QStringLiteral("1299.00"))),
                      QStringLiteral("2024-03-01")});
    r.setDataSource(QStringLiteral("RMDBDataSet2"), std::make_shared<ListDataSource>(fields, items));
    return r;
}

// The paper turned as the preview's 横向 and 纵向 turn it.
PageSetup turned(const PageSetup& p) {
    PageSetup t = p;
    std::swap(t.width, t.height);
    t.landscape = !p.landscape;
    return t;
}

QPageLayout::Orientation orientation(const PageSetup& p) {
    return ReportPreview::layoutOf(p).orientation();
}

constexpr double PointsPerMm = 72 / 25.4;

// Every text and barcode value printed once (not on every page: page
// headers and footers, column headers), in print order; `perPage` gets the
// distinct texts of those that print on every page, page numbers aside.
QStringList words(const PreparedReport& r, QSet<QString>* perPage = nullptr) {
    QSet<const ReportObject*> repeated;
    for (const ReportBand& b : r.source->bands)
        if (b.type == BandType::PageHeader || b.type == BandType::PageFooter ||
            b.type == BandType::ColumnHeader)
            for (const ReportObject& o : b.objects)
                repeated << &o;
    QStringList out;
    for (int page = 0; page < r.pageCount(); ++page)
        for (const PreparedItem& it : r.page(page).items)
            for (const QString& s : {it.text, it.value}) {
                if (s.isEmpty()) continue;
                if (!repeated.contains(it.object))
                    out << s;
                else if (perPage && it.object->name != QLatin1String("Meo_Page"))
                    *perPage << s;
            }
    return out;
}

// What a page's painting covers, in mm of the paper (as recorded by a
// picture: strokes with their width, text by its glyphs).
QRectF painted(const PreparedReport& r, int page) {
    QPicture picture;
    QPainter p(&picture);
    ReportRender::paintPage(p, r, page);
    p.end();
    const double dpmm = picture.logicalDpiX() / 25.4;
    const QRectF b = picture.boundingRect();
    return QRectF(b.topLeft() / dpmm, b.size() / dpmm);
}

// Items, as laid out and as painted, outside the printable area of their
// page (a painted pixel's rounding allowed).
QStringList outside(const PreparedReport& r) {
    const QRectF area = r.pageSetup.printable();
    QStringList out;
    for (int page = 0; page < r.pageCount(); ++page) {
        for (const PreparedItem& it : r.page(page).items) {
            const QRectF box = r.onPaper(it.rect.normalized());
            if (!within(area, box))
                out << QStringLiteral("page %1 %2 \"%3\" at %4,%5 %6×%7")
                           .arg(page + 1)
                           .arg(it.object->name, it.text)
                           .arg(box.x())
                           .arg(box.y())
                           .arg(box.width())
                           .arg(box.height());
        }
        const QRectF ink = painted(r, page);
        if (!within(area, ink, 0.3))
            out << QStringLiteral("page %1 painted at %2,%3 %4×%5")
                       .arg(page + 1)
                       .arg(ink.x())
                       .arg(ink.y())
                       .arg(ink.width())
                       .arg(ink.height());
    }
    return out;
}

// The text layer of each page of a PDF, in the order it was painted,
// without white space.
QStringList pdfPages(const QString& pdf) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
            {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return {};
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    for (QString& page : pages)
        page.remove(space);
    return pages;
}

QString unspaced(QStringList texts) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return texts.join(QString()).remove(space);
}

// The smallest text a printout puts on paper, in points (0: none): every
// memo's and failed barcode's text and every barcode's human-readable line,
// at its size as laid out times the paper's scale.
double smallestPrinted(const PreparedReport& r) {
    double smallest = 0;
    for (int page = 0; page < r.pageCount(); ++page)
        for (const PreparedItem& it : r.page(page).items) {
            const ReportObject& o = *it.object;
            const bool text = o.kind == ObjectKind::Memo
                                  ? !it.text.isEmpty()
                                  : o.kind == ObjectKind::Barcode && (!it.text.isEmpty() || o.showText);
            const double points = (it.fontSize > 0 ? it.fontSize : o.font.size) * r.scale;
            if (text && (smallest == 0 || points < smallest)) smallest = points;
        }
    return smallest;
}

// A printout with text, none of it below the floor, and as the engine recorded it.
void checkFloor(const PreparedReport& p) {
    const double smallest = smallestPrinted(p);
    QVERIFY(!p.tooSmall);
    QVERIFY2(smallest >= PrintFloor::MinPoints - 1e-6, qPrintable(QString::number(smallest)));
    QVERIFY(qAbs(p.smallestText - smallest) < 1e-4);
}

// A4 portrait, 180 mm across its 15 mm margins: a caption, a 64 mm value
// cell (shrinking or not) and a remark; 100 × 150 mm with 10 mm margins
// prints it at 80 / 180, where its 10 pt print at 4.4 pt.
Report valueCell(const QString& attributes, const QStringList& values) {
    Report r;
    QString why;
    const QString xml =
        QStringLiteral(
            R"(<report><page paper="A4" left="15" top="15" right="15" bottom="15"/>)"
            R"(<band type="data" height="8" source="d">)"
            R"(<memo x="0" y="0" w="26" h="8" size="10" frame="all" align="center">规格型号</memo>)"
            R"(<memo name="Value" x="26" y="0" w="64" h="8" size="10" frame="all" %1>[t]</memo>)"
            R"(<memo x="90" y="0" w="90" h="8" size="10" frame="all">备注</memo>)"
            R"(</band></report>)")
            .arg(attributes);
    if (!r.loadData(xml.toUtf8(), &why)) qFatal("%s", qPrintable(why));
    QVector<QVector<QVariant>> rows;
    for (const QString& v : values)
        rows.append({v});
    r.setDataSource(QStringLiteral("d"),
                    std::make_shared<ListDataSource>(QStringList{QStringLiteral("t")}, rows));
    return r;
}

} // namespace

class TestPaperFit : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        initShippedTemplates();
        installReportFontSubstitutions();
    }
    // (A test's data folder puts its own recorder and clock back when it goes.)
    void init() {
        Clock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
        Msg::setService(&m_messages);
        m_messages.clear();
    }
    void cleanupTestCase() { Msg::setService(nullptr); }

    void wideReportOnSmallerPaper_data() {
        QTest::addColumn<PageSetup>("page");
        QTest::addColumn<bool>("scaled");
        // The code too long for its cell, fitted to it on the designed
        // paper, still prints at 4 pt or more (it does at the 30 mm margins'
        // 0.86, not at A4 portrait's 0.69).
        QTest::addColumn<bool>("codePrints");
        QTest::newRow("designed: A4 landscape") << paper(297, 210) << false << true;
        QTest::newRow("A4 portrait") << paper(210, 297) << true << false;
        QTest::newRow("A5 portrait") << paper(148, 210) << true << false;
        QTest::newRow("A4 landscape, 30 mm margins") << paper(297, 210, 30) << true << true;
    }
    void wideReportOnSmallerPaper() {
        QFETCH(PageSetup, page);
        QFETCH(bool, scaled);
        QFETCH(bool, codePrints);
        if (!codePrints) {
            // The template's sizes would print; the layout finds the code
            // below the floor and keeps nothing.
            Report overlong = baseInfo(150);
            overlong.setPageSetup(page);
            QVERIFY(!overlong.paperFit().tooSmall);
            const PreparedReport none = overlong.prepare();
            QVERIFY(none.tooSmall);
            QCOMPARE(none.pageCount(), 0);
        }
        Report r = baseInfo(150, codePrints ? CodeTooLong : 0);
        const PreparedReport designed = r.prepare();
        r.setPageSetup(page);
        const PreparedReport p = r.prepare();
        QVERIFY(p.pageCount() > 0);
        QCOMPARE(p.scale < 1, scaled);
        checkFloor(p);
        // Every word of the landscape printout, in its order.
        QSet<QString> headers, designedHeaders;
        QCOMPARE(words(p, &headers), words(designed, &designedHeaders));
        QCOMPARE(headers, designedHeaders);
        const QStringList out = outside(p);
        QVERIFY2(out.isEmpty(), qPrintable(out.join(QLatin1Char('\n'))));
        // The page count is the pages printed: a scaled page holds more rows.
        for (int i = 0; i < p.pageCount(); ++i) {
            const auto footer = p.items(i, QStringLiteral("Meo_Page"));
            QCOMPARE(footer.size(), size_t(1));
            QCOMPARE(footer.front().text, QStringLiteral("第%1页 共%2页").arg(i + 1).arg(p.pageCount()));
        }
        // The PDF holds the same pages with the same words.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("baseinfo.pdf"));
        QCOMPARE(ReportRender::exportPdf(p, pdf), PrintBeside::Result::Printed);
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), p.pageCount());
        for (int i = 0; i < p.pageCount(); ++i)
            QCOMPARE(pages[i], unspaced(p.texts(i)));
    }

    // The preview's 纵向 lays the landscape table out again on portrait A4,
    // scaled; its pages are those the engine prepares for the paper.
    void previewTurnedPortrait() {
        Report r = baseInfo(60, 0);
        ReportPreview preview(&r, r.prepare());
        QCOMPARE(preview.windowTitle(), QStringLiteral("打印预览: 固定资产基本信息表"));
        QCOMPARE(preview.prepared().scale, 1.0);
        preview.findChild<QPushButton*>(QStringLiteral("BtnPortrait"))->click();
        QCOMPARE(preview.pageLayout().orientation(), QPageLayout::Portrait);
        const PreparedReport& p = preview.prepared();
        QVERIFY(p.scale < 1);
        QCOMPARE(p.pageSetup.width, r.pageSetup().width);
        QVERIFY(p.pageSetup.width < p.pageSetup.height);
        QVERIFY(outside(p).isEmpty());
        QString why;
        QVERIFY2(samePages(p, r.prepare(), &why), qPrintable(why));
    }

    void labelsStayWhole_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<PageSetup>("page");
        QTest::addColumn<int>("across");    // labels side by side; 0: one at a time, scaled
        QTest::addColumn<QString>("label"); // an object every label has once
        PageSetup a5 = paper(148, 210);
        a5.margins = QMarginsF(8, 10, 8, 10); // the template's own
        PageSetup small = paper(100, 150);
        small.margins = a5.margins;
        QTest::newRow("labels on A5")
            << QStringLiteral("zcbq_barcode1") << a5 << 2 << QStringLiteral("Bar_Code");
        QTest::newRow("labels on 100 × 150")
            << QStringLiteral("zcbq_barcode1") << small << 1 << QStringLiteral("Bar_Code");
        QTest::newRow("wide labels on A5")
            << QStringLiteral("zcbq_wtm") << a5 << 1 << QStringLiteral("LabelFrame");
        QTest::newRow("labels wider than 100 × 150")
            << QStringLiteral("zcbq_barcode3") << paper(100, 150) << 0 << QStringLiteral("LabelFrame");
        // 80 mm across for 180 mm: its 10 pt print at 4.4 pt.
        QTest::newRow("card on 100 × 150")
            << QStringLiteral("zcdak1") << paper(100, 150) << 0 << QStringLiteral("Meo_Title");
    }
    void labelsStayWhole() {
        QFETCH(QString, name);
        QFETCH(PageSetup, page);
        QFETCH(int, across);
        QFETCH(QString, label);
        const int count = 40;
        Report r = shipped(name);
        QVERIFY(r.hasObject(label));
        r.setText(QStringLiteral("Meo_Name"), QStringLiteral("编制单位：测试单位"));
        r.setDataSource(QStringLiteral("RMDBDataSet1"), labels(count));
        const PreparedReport designed = r.prepare();
        r.setPageSetup(page);
        const PreparedReport p = r.prepare();
        QCOMPARE(words(p), words(designed));
        checkFloor(designed);
        checkFloor(p);
        const QStringList out = outside(p);
        QVERIFY2(out.isEmpty(), qPrintable(out.join(QLatin1Char('\n'))));
        // Every label, at its designed size unless a single one is too large.
        QCOMPARE(p.scale == 1, across > 0);
        int labels = 0;
        for (int i = 0; i < p.pageCount(); ++i) {
            QSet<double> columns;
            for (const PreparedItem& it : p.items(i, label)) {
                QVERIFY(qAbs(it.rect.width() - it.object->rect.width()) < 1e-4 &&
                        qAbs(it.rect.height() - it.object->rect.height()) < 1e-4);
                columns << it.rect.x();
                ++labels;
            }
            QVERIFY(columns.size() <= qMax(1, across));
            if (i == 0 && across > 0) QCOMPARE(columns.size(), across);
        }
        QCOMPARE(labels, count);
    }

    void paperTooSmall_data() {
        QTest::addColumn<PageSetup>("page");
        QTest::addColumn<QString>("message");
        // Turned, none of them prints the code fitted to its cell at 4 pt
        // (130 mm across for 277 mm), or even the 9 pt body.
        const QString portrait = PrintFloor::tooSmallMessage(QPageLayout::Portrait, false);
        // 80 mm across for 277 mm: the 9 pt body would print at 2.6 pt.
        QTest::newRow("100 × 150") << paper(100, 150) << portrait;
        QTest::newRow("95 × 150") << paper(95, 150) << portrait;
        QTest::newRow("label 60 × 40")
            << paper(60, 40, 5) << PrintFloor::tooSmallMessage(QPageLayout::Landscape, false);
        QTest::newRow("margins take the paper") << paper(100, 150, 50) << portrait;
    }
    // Nothing is laid out, the preview keeps its pages and says why.
    void paperTooSmall() {
        QFETCH(PageSetup, page);
        QFETCH(QString, message);
        Report r = baseInfo(60);
        ReportPreview preview(&r, r.prepare());
        const int pages = preview.pageCount();
        QVERIFY(!preview.applyPageLayout(ReportPreview::layoutOf(page)));
        QCOMPARE(m_messages.texts(), QStringList{message});
        QCOMPARE(preview.pageCount(), pages);
        QCOMPARE(preview.prepared().scale, 1.0);
        QCOMPARE(preview.pageLayout().orientation(), QPageLayout::Landscape);
        QCOMPARE(r.pageSetup().width, 297.0);
        // The engine itself lays out nothing on such a paper.
        r.setPageSetup(page);
        QVERIFY(r.paperFit().tooSmall);
        const PreparedReport none = r.prepare();
        QVERIFY(none.tooSmall);
        QCOMPARE(none.pageCount(), 0);
    }

    // The texts the layout makes smaller than the template's: a value
    // shrunk to its cell, a code fitted to it. The template's sizes print
    // on 100 × 150 mm; these would not. On the template's own paper neither
    // is ever cut: each gets the size at which it fits its cell, however
    // small that makes it (no paper can make it larger). Turned, 150 × 100
    // mm prints the template at 130 / 180: a value at 5.54 pt or more prints
    // (the shrunk one at 7.3 pt, the fitted code at 5.7 pt).
    void shrunkAndFittedTexts_data() {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("onA4"); // OnItsPaper
        QTest::addColumn<bool>("turnedPrints");
        const QString shrink = QStringLiteral(R"(shrink="true")");
        const QString wrap = QStringLiteral(R"(shrink="true" wrap="true")");
        const QString serial = QStringLiteral("SN-7F3A9C2E41B8D6057E9A3C1F24B8D6E0-5A7C9E1B3D5F7A9C");
        const QString longSerial = QStringLiteral("SN-") + QStringLiteral("7F3A9C2E41B8D605").repeated(6);
        QTest::newRow("shrunk") << shrink << QStringLiteral("联想ThinkPad X1 Carbon 第十一代 14英寸 i7-1365U")
                                << int(Smaller) << true;
        QTest::newRow("shrunk below the floor") << shrink << LongModel << int(WholeBelowTheFloor) << false;
        QTest::newRow("wrapped and shrunk below the floor")
            << wrap << LongModel.repeated(3) << int(WholeBelowTheFloor) << false;
        QTest::newRow("shrunk below 1 pt")
            << shrink << LongModel.repeated(8) << int(WholeBelowTheFloor) << false;
        // It would need less than a thousandth of the floor.
        QTest::newRow("too long for any size")
            << shrink << LongModel.repeated(1500) << int(AtTheFloor) << false;
        QTest::newRow("fitted code") << QString() << serial << int(Smaller) << true;
        QTest::newRow("fitted code below the floor")
            << QString() << longSerial << int(WholeBelowTheFloor) << false;
        QTest::newRow("shrunk code, fitted below the floor")
            << shrink << longSerial << int(WholeBelowTheFloor) << false;
    }
    void shrunkAndFittedTexts() {
        QFETCH(QString, attributes);
        QFETCH(QString, text);
        QFETCH(int, onA4);
        QFETCH(bool, turnedPrints);
        Report r = valueCell(attributes, {QStringLiteral("短"), text, QStringLiteral("短")});
        const PageSetup a4 = r.pageSetup();
        // On its own paper: printed, the value smaller than its 10 pt.
        const PreparedReport designed = r.prepare();
        QCOMPARE(designed.pageCount(), 1);
        QCOMPARE(designed.scale, 1.0);
        QVERIFY(!designed.tooSmall);
        const auto values = designed.items(0, QStringLiteral("Value"));
        QCOMPARE(values.size(), size_t(3));
        QCOMPARE(values[1].text, text);
        const double size = values[1].fontSize;
        QVERIFY2(size > 0 && size < 10, qPrintable(QString::number(size)));
        if (onA4 == Smaller) {
            checkFloor(designed);
            QVERIFY2(size > PrintFloor::MinPoints && size * 80 / 180 < PrintFloor::MinPoints,
                     qPrintable(QString::number(size)));
        } else if (onA4 == AtTheFloor) {
            QCOMPARE(size, PrintFloor::MinPoints);
        } else {
            // Whole in its cell (every line), at the size the cell allows.
            QVERIFY2(size < PrintFloor::MinPoints, qPrintable(QString::number(size)));
            const ReportObject& o = *values[1].object;
            QVERIFY(ReportRender::textFits(ReportRender::font(o.font, size), ReportRender::textFlags(o),
                                           values[1].rect.size() - QSizeF(2 * ReportRender::TextInset, 0),
                                           text));
            QCOMPARE(textsWiderThanTheirBox(designed, 0), QStringList());
            QVERIFY(qAbs(designed.smallestText - size) < 1e-4);
        }

        // The preview's page set-up to 100 × 150: refused with the message,
        // the pages and the paper they were made for kept.
        const PageSetup small = paper(100, 150);
        ReportPreview preview(&r, designed);
        QVERIFY(!preview.applyPageLayout(ReportPreview::layoutOf(small)));
        const QString message = PrintFloor::tooSmallMessage(QPageLayout::Portrait, turnedPrints);
        QCOMPARE(m_messages.texts(), QStringList{message});
        QString why;
        QVERIFY2(samePages(preview.prepared(), designed, &why), qPrintable(why));
        QCOMPARE(preview.prepared().pageSetup.height, a4.height);
        QCOMPARE(preview.pageLayout().pageSize().id(), QPageSize::A4);
        QCOMPARE(r.pageSetup().width, a4.width);
        QCOMPARE(r.pageSetup().height, a4.height);

        // The engine: the template's sizes would print, the layout finds the
        // value below the floor and keeps no page; preparing for printing
        // says so and gives nothing to print.
        r.setPageSetup(small);
        QVERIFY(!r.paperFit().tooSmall);
        const PreparedReport p = r.prepare();
        QVERIFY(p.tooSmall);
        QCOMPARE(p.pageCount(), 0);
        QVERIFY(p.smallestText > 0 && p.smallestText < PrintFloor::MinPoints);
        m_messages.clear();
        PreparedReport prepared;
        QVERIFY(!ReportPreview::prepare(r, nullptr, &prepared));
        QCOMPARE(m_messages.texts(), QStringList{message});
        QVERIFY(prepared.tooSmall);
        QCOMPARE(prepared.pageCount(), 0);
        // Without that value the paper serves.
        Report plain = valueCell(attributes, {QStringLiteral("短"), QStringLiteral("短")});
        plain.setPageSetup(small);
        const PreparedReport printed = plain.prepare();
        QCOMPARE(printed.pageCount(), 1);
        checkFloor(printed);
    }

    void printCommandOnTooSmallPaper_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("page");  // the template's page set-up
        QTest::addColumn<QByteArray>("small"); // ... replaced by this paper
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("laidOut"); // refused as the layout finds the text
        QTest::newRow("the template's sizes")
            << QStringLiteral("baseinfo")
            << QByteArray(R"(<page paper="A4" landscape="true" left="10" top="10" right="10" bottom="10"/>)")
            << QByteArray(R"(<page width="60" height="40" left="5" top="5" right="5" bottom="5"/>)")
            << PrintFloor::tooSmallMessage(QPageLayout::Landscape, false) << false;
        // 当前固定资产详细报表② prints its 9 and 10 pt on 100 × 150 mm, but
        // not a long 规格型号 shrunk to its cell; turned, not its 10 pt.
        QTest::newRow("a shrunk 规格型号")
            << QStringLiteral("current_zc2")
            << QByteArray(R"(<page paper="A4" left="15" top="15" right="15" bottom="15"/>)")
            << QByteArray(R"(<page width="100" height="150" left="10" top="10" right="10" bottom="10"/>)")
            << PrintFloor::tooSmallMessage(QPageLayout::Portrait, false) << true;
    }
    // A template on a paper too small: the print command says so, with the
    // default cursor, and shows no preview.
    void printCommandOnTooSmallPaper() {
        QFETCH(QString, name);
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, small);
        QFETCH(QString, message);
        QFETCH(bool, laidOut);
        TestDb t;
        struct : MessageRecorder {
            void show(const QString& caption, const QString& text, MsgIcon icon) override {
                const QCursor* cursor = QApplication::overrideCursor();
                busy << bool(cursor && cursor->shape() == Qt::WaitCursor);
                MessageRecorder::show(caption, text, icon);
            }
            QList<bool> busy;
        } messages;
        Msg::setService(&messages);
        PreviewKeeper previews;
        QFile f(TemplateRegistry::resourcePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray xml = f.readAll();
        QVERIFY(xml.contains(page));
        xml.replace(page, small);
        QVERIFY(putFile(PrintFromTemplate::templatePath(name), xml));
        PrintFromTemplate job(name);
        job.busyCursor().source(QStringLiteral("RMDBDataSet1"),
                                PrintFromTemplate::SourceFactory([] { return register_(5, ModelTooLong); }));
        QVERIFY(!job.run());
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(messages.busy, QList<bool>{false});
        QCOMPARE(previews.reports.size(), 0);
        if (!laidOut) return;
        // The same rows with every 规格型号 short print on that paper.
        PrintFromTemplate shortModels(name);
        shortModels.source(QStringLiteral("RMDBDataSet1"),
                           PrintFromTemplate::SourceFactory([] { return register_(5, 0); }));
        QVERIFY(shortModels.run());
        QCOMPARE(previews.reports.size(), 1);
        checkFloor(previews.reports.front());
    }

    // The detail report's attached items on its own A4: each 规格型号 is
    // printed whole in its cell below the floor, as the PDF's text layer
    // places its words (a text cut at its cell's edge runs past it there).
    void attachedModelsWholeOnTheirPaper() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        Report r = detail(QStringLiteral("current_zc1"));
        PreparedReport p;
        QVERIFY(ReportPreview::prepare(r, nullptr, &p));
        QCOMPARE(p.pageCount(), 1);
        QCOMPARE(p.scale, 1.0);
        QCOMPARE(textsWiderThanTheirBox(p, 0), QStringList());
        QList<QRectF> cells; // in points on the paper, within the insets
        for (const PreparedItem& it : p.page(0).items)
            if (AttachedModels.contains(it.text)) {
                QVERIFY2(it.fontSize > 3 && it.fontSize < PrintFloor::MinPoints,
                         qPrintable(QString::number(it.fontSize)));
                const QRectF box =
                    p.onPaper(it.rect).adjusted(ReportRender::TextInset, 0, -ReportRender::TextInset, 0);
                cells << QRectF(box.topLeft() * PointsPerMm, box.size() * PointsPerMm);
            }
        QCOMPARE(cells.size(), AttachedModels.size());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("detail.pdf"));
        QCOMPARE(ReportRender::exportPdf(p, pdf), PrintBeside::Result::Printed);
        const QList<PrintedWordsPage> pages = readPrintedWords(pdf);
        QCOMPARE(pages.size(), 1);
        for (int i = 0; i < AttachedModels.size(); ++i) {
            QString read;
            for (const PrintedWord& w : pages[0].words)
                if (cells[i].intersects(w.box)) {
                    QVERIFY2(within(cells[i], w.box, 0.1),
                             qPrintable(QStringLiteral("%1 past its cell: %2 against %3")
                                            .arg(w.text)
                                            .arg(w.box.right())
                                            .arg(cells[i].right())));
                    read += w.text;
                }
            QCOMPARE(read, unspaced({AttachedModels[i]}));
        }
    }

    // A text is in the PDF at the size it was laid out at: at the floor
    // when it is laid out there, below it only where its box allows no
    // more. (Qt gives a font whole device pixels, and 4 pt are 33⅓ of the
    // PDF's 600 dpi.) Read back against a text in the same font whose size
    // is whole pixels there (9 pt: 75): the words' boxes are as tall as
    // their sizes.
    void pdfSizesAsLaidOut_data() {
        QTest::addColumn<double>("paperWidth");
        QTest::addColumn<QString>("attributes"); // of the text's memo, 20 mm wide
        QTest::addColumn<double>("reference");   // the size of a text printing at 9 pt
        QTest::newRow("4 pt on its own paper") << 210.0 << QStringLiteral(R"(size="4")") << 9.0;
        // 72 mm printable for 180: scaled by 0.4.
        QTest::newRow("10 pt scaled to 4") << 92.0 << QStringLiteral(R"(size="10")") << 22.5;
        QTest::newRow("shrunk below the floor")
            << 210.0 << QStringLiteral(R"(size="9" shrink="true")") << 9.0;
    }
    void pdfSizesAsLaidOut() {
        QFETCH(double, paperWidth);
        QFETCH(QString, attributes);
        QFETCH(double, reference);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        const QString text = QStringLiteral("液晶显示器扩展坞配件套装型号");
        Report r;
        QString why;
        QVERIFY(r.loadData(
            QStringLiteral(R"(<report><page paper="A4" left="15" top="15" right="15" bottom="15"/>)"
                           R"(<band type="data" height="40">)"
                           R"(<memo x="0" y="0" w="180" h="12" size="%1">参照</memo>)"
                           R"(<memo name="Text" x="0" y="20" w="20" h="8" %2>%3</memo>)"
                           R"(</band></report>)")
                .arg(reference)
                .arg(attributes, text)
                .toUtf8(),
            &why));
        r.setPageSetup(paper(paperWidth, 297));
        const PreparedReport p = r.prepare();
        QCOMPARE(p.pageCount(), 1);
        const PreparedItem item = p.items(0, QStringLiteral("Text")).front();
        const double laidOut = (item.fontSize > 0 ? item.fontSize : item.object->font.size) * p.scale;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("sizes.pdf"));
        QCOMPARE(ReportRender::exportPdf(p, pdf), PrintBeside::Result::Printed);
        const QList<PrintedWordsPage> pages = readPrintedWords(pdf);
        QCOMPARE(pages.size(), 1);
        QHash<QString, double> heights;
        for (const PrintedWord& w : pages[0].words)
            heights.insert(w.text, w.box.height());
        QVERIFY(heights.value(QStringLiteral("参照")) > 0);
        const double printed = 9 * heights.value(text) / heights.value(QStringLiteral("参照"));
        QVERIFY2(qAbs(printed - laidOut) < 0.002,
                 qPrintable(QStringLiteral("%1 pt printed, %2 laid out").arg(printed).arg(laidOut)));
    }

    // A paper too small says to turn it only where the printout holds the
    // floor turned: the template's sizes and every text the layout shrinks
    // or fits at the turned paper's scale. Said by the call the print
    // commands and the preview lay out with; the other orientation then
    // prints, or is refused too.
    void refusalAdvice_data() {
        QTest::addColumn<QString>("report"); // baseinfo (24-character codes, or none), or a detail report
        QTest::addColumn<PageSetup>("page");
        QTest::addColumn<bool>("turn"); // the other orientation suggested
        const QString codes = QStringLiteral("baseinfo");
        const PageSetup a5 = paper(148, 210);
        // The code fitted to its cell prints at 4 pt at the scale of A4
        // landscape with 30 mm margins (0.86), not at A5 landscape's (0.69)
        // or less; A5 portrait is smaller still.
        QTest::newRow("基本信息表, A5 landscape") << codes << turned(a5) << false;
        QTest::newRow("基本信息表, A5 portrait") << codes << a5 << false;
        QTest::newRow("基本信息表, A4 portrait: its own paper turned") << codes << paper(210, 297) << true;
        QTest::newRow("基本信息表, A4 portrait, 30 mm margins") << codes << paper(210, 297, 30) << true;
        // The template's 9 pt below the floor (2.6 pt); turned, at 4.2 pt,
        // with the code fitted to its cell below it.
        QTest::newRow("基本信息表, 100 × 150") << codes << paper(100, 150) << false;
        QTest::newRow("基本信息表 without long codes, 100 × 150")
            << QStringLiteral("baseinfo, short codes") << paper(100, 150) << true;
        // The attached items' 规格型号 below the floor on A4 are below it on
        // A5 either way.
        for (const QString& name : {QStringLiteral("current_zc1"), QStringLiteral("current_zc2")}) {
            QTest::addRow("%s, A5 portrait", qPrintable(name)) << name << a5 << false;
            QTest::addRow("%s, A5 landscape", qPrintable(name)) << name << turned(a5) << false;
        }
    }
    void refusalAdvice() {
        QFETCH(QString, report);
        QFETCH(PageSetup, page);
        QFETCH(bool, turn);
        Report r = report.startsWith(QLatin1String("baseinfo"))
                       ? baseInfo(200, report == QLatin1String("baseinfo") ? CodeTooLong : 0)
                       : detail(report);
        r.setPageSetup(page);
        PreparedReport refused;
        QVERIFY(!ReportPreview::prepare(r, nullptr, &refused));
        QCOMPARE(m_messages.texts(), QStringList{PrintFloor::tooSmallMessage(orientation(page), turn)});
        QVERIFY(refused.tooSmall);
        QCOMPARE(refused.pageCount(), 0);
        m_messages.clear();
        r.setPageSetup(turned(page));
        PreparedReport turnedPages;
        QCOMPARE(ReportPreview::prepare(r, nullptr, &turnedPages), turn);
        QCOMPARE(m_messages.texts().isEmpty(), turn);
        if (turn) checkFloor(turnedPages);
    }

  private:
    MessageRecorder m_messages;
};

QTEST_MAIN(TestPaperFit)
#include "tst_paperfit.moc"
