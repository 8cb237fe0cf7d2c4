// A report on a paper smaller than the one its template was designed for:
// the landscape base-information table on portrait A4, A5, 100 × 150 mm and
// A4 with wide margins prints every word of its landscape printout, scaled
// into the printable area (checked as painted), with "共N页" true to the
// pages printed, and its PDF holds the same pages; label sheets print fewer
// labels across, every label whole; a card is scaled whole; a paper too
// small to print anything legible is refused with a message, before any
// page is laid out or printed.
#include "db/clock.h"
#include "reports/assetprints.h"
#include "reports/report.h"
#include "reports/reportpreview.h"
#include "reports/reportrender.h"
#include "reports/templateregistry.h"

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

// Assets as the register holds them: a long name now and then (a row that
// grows), a code too long for its cell (printed smaller), amounts.
std::shared_ptr<ListDataSource> register_(int rows) {
    const QStringList fields = {QStringLiteral("zcbh"), QStringLiteral("zcmc"), QStringLiteral("ggxh"),
                                QStringLiteral("zcfl"), QStringLiteral("sybm"), QStringLiteral("bgry"),
                                QStringLiteral("cfdd"), QStringLiteral("gzrq"), QStringLiteral("zcsl"),
                                QStringLiteral("yz"),   QStringLiteral("ljzj")};
    QVector<QVector<QVariant>> data;
    for (int i = 0; i < rows; ++i)
        data.append({i == 5 ? QStringLiteral("ZC-20261231-000000000001")
                            : QStringLiteral("ZC%1").arg(i, 5, 10, QLatin1Char('0')),
                     i % 9 == 4 ? QStringLiteral("资产名称很长很长很长很长很长%1").arg(i)
                                : QStringLiteral("电脑%1").arg(i),
                     QStringLiteral("型号%1").arg(i % 4), QStringLiteral("办公设备"),
                     QStringLiteral("财务部"), QStringLiteral("张三"),
                     QStringLiteral("三楼%1室").arg(300 + i % 20),
                     QStringLiteral("2024-03-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')), 1 + i % 3,
                     QVariant::fromValue(Money::fromText(QStringLiteral("%1.50").arg(1000 + i * 37))),
                     QVariant::fromValue(Money::fromText(QStringLiteral("%1.25").arg(100 + i)))});
    return std::make_shared<ListDataSource>(fields, data);
}

Report baseInfo(int rows) {
    Report r = shipped(QStringLiteral("baseinfo"));
    r.setText(QStringLiteral("Meo_Name"), QStringLiteral("编制单位：测试单位"));
    r.setCountText(QStringLiteral("Meo_hj"), QStringLiteral("RMDBDataSet1"), AssetPrints::totalLine);
    r.setDataSource(QStringLiteral("RMDBDataSet1"), register_(rows));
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

const QString TooSmall = QStringLiteral("纸张太小，无法打印此报表，请选择更大的纸张。");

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
        QTest::newRow("designed: A4 landscape") << paper(297, 210) << false;
        QTest::newRow("A4 portrait") << paper(210, 297) << true;
        QTest::newRow("A5 portrait") << paper(148, 210) << true;
        QTest::newRow("custom 100 × 150") << paper(100, 150) << true;
        QTest::newRow("A4 landscape, 30 mm margins") << paper(297, 210, 30) << true;
    }
    void wideReportOnSmallerPaper() {
        QFETCH(PageSetup, page);
        QFETCH(bool, scaled);
        Report r = baseInfo(150);
        const PreparedReport designed = r.prepare();
        r.setPageSetup(page);
        const PreparedReport p = r.prepare();
        QVERIFY(p.pageCount() > 0);
        QCOMPARE(p.scale < 1, scaled);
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
        Report r = baseInfo(60);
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
        QTest::newRow("card on 100 × 150")
            << QStringLiteral("zcdak1") << paper(100, 150, 15) << 0 << QStringLiteral("Meo_Title");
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
        // 75 mm across for 277 mm: 9 pt would print at 2.4 pt.
        QTest::newRow("95 × 150") << paper(95, 150);
        QTest::newRow("label 60 × 40") << paper(60, 40, 5);
        QTest::newRow("margins take the paper") << paper(100, 150, 50);
    }
    // Nothing is laid out, the preview keeps its pages and says why.
    void paperTooSmall() {
        QFETCH(PageSetup, page);
        Report r = baseInfo(60);
        ReportPreview preview(&r, r.prepare());
        const int pages = preview.pageCount();
        QVERIFY(!preview.applyPageLayout(ReportPreview::layoutOf(page)));
        QCOMPARE(m_messages.texts(), QStringList{TooSmall});
        QCOMPARE(preview.pageCount(), pages);
        QCOMPARE(preview.prepared().scale, 1.0);
        QCOMPARE(preview.pageLayout().orientation(), QPageLayout::Landscape);
        QCOMPARE(r.pageSetup().width, 297.0);
        // The engine itself lays out nothing on such a paper.
        r.setPageSetup(page);
        QVERIFY(r.paperFit().tooSmall);
        QCOMPARE(r.prepare().pageCount(), 0);
    }

    // A template designed on a paper too small: the print command says so,
    // with the default cursor, and shows no preview.
    void printCommandOnTooSmallPaper() {
        TestDb t;
        struct : MessageRecorder {
            void show(const QString& caption, const QString& text, MsgIcon icon) override {
                busy << bool(QApplication::overrideCursor());
                MessageRecorder::show(caption, text, icon);
            }
            QList<bool> busy;
        } messages;
        Msg::setService(&messages);
        PreviewKeeper previews;
        QFile f(TemplateRegistry::resourcePath(QStringLiteral("baseinfo")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray xml = f.readAll();
        const QByteArray page =
            R"(<page paper="A4" landscape="true" left="10" top="10" right="10" bottom="10"/>)";
        QVERIFY(xml.contains(page));
        xml.replace(page, R"(<page width="60" height="40" left="5" top="5" right="5" bottom="5"/>)");
        QVERIFY(putFile(PrintFromTemplate::templatePath(QStringLiteral("baseinfo")), xml));
        PrintFromTemplate job(QStringLiteral("baseinfo"));
        job.busyCursor().source(QStringLiteral("RMDBDataSet1"),
                                PrintFromTemplate::SourceFactory([] { return register_(5); }));
        QVERIFY(!job.run());
        QCOMPARE(messages.texts(), QStringList{TooSmall});
        QCOMPARE(messages.busy, QList<bool>{false});
        QCOMPARE(previews.reports.size(), 0);
    }

  private:
    MessageRecorder m_messages;
};

QTEST_MAIN(TestPaperFit)
#include "tst_paperfit.moc"
