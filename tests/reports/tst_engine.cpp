// The report engine: template loading, memo filling, data sources, layout on
// pages (groups, totals, page numbers, label columns, stretch), barcodes and
// PDF output. Prepared pages are checked (texts, boxes, barcode values), and
// one label sheet is scanned back from its PDF.
#include "db/clock.h"
#include "reports/report.h"
#include "reports/reportpreview.h"
#include "reports/reportrender.h"

#include "reporttests.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QPainter>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// Reads a file from the Qt resource directory :/examples/, which initTestCase registers. When the
// file can't be opened it returns an empty QByteArray, so a missing example reaches loadData as an
// empty template; templateErrors expects loadData to refuse exactly that input.
QByteArray resource(const char* name) {
    QFile f(QStringLiteral(":/examples/%1").arg(QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A template of one page set-up and the given bands.
QByteArray templ(const QString& bands, const QString& page = QStringLiteral("paper=\"A4\"")) {
    // Places the page set-up before the bands, e.g. templ("<band/>") gives <report><page
    // paper="A4"/><band/></report>. Tests that need an exact page size pass their own attributes
    // in place of the A4 default.
    return QStringLiteral("<report><page %1/>%2</report>").arg(page, bands).toUtf8();
}

// Returns the report even when loadData refuses the template, only logging the error. A broken
// template then shows up as failed checks on the prepared pages rather than as an abort here.
Report load(const QByteArray& xml) {
    Report r;
    QString error;
    if (!r.loadData(xml, &error)) qWarning("template refused: %s", qPrintable(error));
    return r;
}

// Every source built here has the same four column names, zcbh, zcmc, sybm and yz. Each row's
// strings become QVariants in column order. Rows with fewer than four strings are passed on as
// they are; labelColumns, for one, gives only zcbh.
std::shared_ptr<ListDataSource> assets(const QVector<QStringList>& rows) {
    QVector<QVector<QVariant>> data;
    for (const QStringList& r : rows) {
        QVector<QVariant> row;
        for (const QString& v : r)
            row << v;
        data << row;
    }
    return std::make_shared<ListDataSource>(QStringList{QStringLiteral("zcbh"), QStringLiteral("zcmc"),
                                                        QStringLiteral("sybm"), QStringLiteral("yz")},
                                            data);
}

} // namespace

// QTest runs the private slots in declaration order. Each slot ending in _data supplies the rows
// for the slot of the same name, which then runs once per row and reads its values with QFETCH.
class TestEngine : public QObject {
    Q_OBJECT
  private slots:
    // Registers the reports resource before any test calls resource(); without it every :/examples
    // path fails to open.
    void initTestCase() { Q_INIT_RESOURCE(reports); }

    void memoTextIsLiteral() {
        Report r =
            load(templ(QStringLiteral("<band type=\"title\" height=\"10\">"
                                      "<memo name=\"Meo_Name\" x=\"0\" y=\"0\" w=\"100\" h=\"8\">[dw]</memo>"
                                      "<memo name=\"Meo_Other\" x=\"0\" y=\"0\" w=\"10\" h=\"8\">其它</memo>"
                                      "</band>")));
        // Object lookup ignores case: "meo_name" finds the memo declared as Meo_Name.
        QVERIFY(r.hasObject(QStringLiteral("meo_name")));
        QVERIFY(!r.hasObject(QStringLiteral("Meo_Missing")));
        // Text set from code is kept literally, so [单位] is printed as written and not evaluated as
        // a field. The name given in upper case still finds the memo.
        r.setText(QStringLiteral("MEO_NAME"), QStringLiteral("测试[单位]"));
        // Setting text on an unknown object is silently ignored and must not fail or add an item.
        r.setText(QStringLiteral("Meo_Missing"), QStringLiteral("ignored"));
        // A hidden memo drops out of the prepared texts, which is why page 0 holds a single
        // string.
        r.setVisible(QStringLiteral("Meo_Other"), false);
        const PreparedReport p = r.prepare();
        QCOMPARE(p.texts(0), QStringList{QStringLiteral("测试[单位]")});
        // The band's (0, 0) lands at (10, 10) on the default A4 page, so every template coordinate
        // is offset by the page's left and top margins.
        QCOMPARE(p.items(0, QStringLiteral("Meo_Name")).front().rect, QRectF(10, 10, 100, 8));
    }

    void groupsSubtotalsAndPageCount() {
        Report r = load(resource("example_group.rmf"));
        r.setText(QStringLiteral("Meo_Name"), QStringLiteral("编制单位：测试[单位]"));
        QVector<QStringList> rows;
        const QStringList depts = {QStringLiteral("财务部"), QStringLiteral("技术部"),
                                   QStringLiteral("总务部")};
        // The groups hold 30, 45 and 2 rows, 77 in all, matching 共77项 below. Codes join the group
        // number and i padded to four digits (g=1, i=7 gives 10007). The yz value "(i+1).25"
        // equals i + 1.25.
        const int perGroup[] = {30, 45, 2};
        for (int g = 0; g < 3; ++g)
            for (int i = 0; i < perGroup[g]; ++i)
                rows << QStringList{QStringLiteral("%1%2").arg(g).arg(i, 4, 10, QLatin1Char('0')),
                                    QStringLiteral("资产%1").arg(i), depts[g],
                                    QStringLiteral("%1.25").arg(i + 1)};
        // The source is registered under a lowercase name; fieldsAndVariables likewise registers
        // D2 but reads it as d2.
        r.setDataSource(QStringLiteral("rmdbdataset1"), assets(rows));
        const PreparedReport p = r.prepare();
        // At least two pages are needed so the footer and repeated header checks below cross a
        // page break.
        QVERIFY(p.pageCount() >= 2);
        const QStringList texts = allTexts(p);
        // Subtotal of group g: sum of (i + 1.25) for i < n = n(n-1)/2 + 1.25n.
        QStringList expectedTotals;
        double grand = 0;
        for (int g = 0; g < 3; ++g) {
            const int n = perGroup[g];
            // Worked values: n=30 gives 435 + 37.5 = 472.50, n=45 gives 990 + 56.25 = 1046.25, and
            // n=2 gives 1 + 2.5 = 3.50, so the grand total is 1522.25.
            const double sum = n * (n - 1) / 2.0 + 1.25 * n;
            grand += sum;
            QVERIFY2(texts.contains(QStringLiteral("%1 小计：%2项").arg(depts[g]).arg(n)),
                     qPrintable(depts[g]));
            expectedTotals << QString::number(sum, 'f', 2);
            // Each group header is printed exactly once, even though the 45-row group may span a
            // page break.
            QCOMPARE(texts.count(QStringLiteral("使用部门：%1").arg(depts[g])), 1);
        }
        for (const QString& t : expectedTotals)
            QVERIFY2(texts.contains(t), qPrintable(t));
        QVERIFY(texts.contains(QStringLiteral("合    计：共77项")));
        QVERIFY(texts.contains(QString::number(grand, 'f', 2)));
        QVERIFY(texts.contains(QStringLiteral("编制单位：测试[单位]")));
        for (int i = 0; i < p.pageCount(); ++i) {
            const auto footer = p.items(i, QStringLiteral("Meo_Page"));
            QCOMPARE(footer.size(), size_t(1));
            // Every footer, including the first page's, already carries the final page count, so
            // the total is known before any footer text is filled in.
            QCOMPARE(footer.front().text, QStringLiteral("第%1页 共%2页").arg(i + 1).arg(p.pageCount()));
            // The column header repeats on every page, above the rows.
            QVERIFY(p.texts(i).contains(QStringLiteral("资产名称")));
        }
        // Rows never run into the page footer.
        for (int i = 0; i < p.pageCount(); ++i)
            for (const PreparedItem& row : p.items(i, QStringLiteral("Meo_zcbh")))
                QVERIFY(row.rect.bottom() <= 297 - 12 - 8 + 1e-6);
    }

    // Worked layout: the page is 110 x 55 with margins of 5, and columns are 30 wide with a gap of
    // 5, so x = 5, 40 and 75. Rows are 20 high with a row gap of 5, so y = 5 and 30. A third row
    // would start at 55, past the 50 limit, giving six labels a page; the seventh opens page 2 at
    // (5, 5). "across" fills a row before moving down, while "down" fills a column first.
    void labelColumns_data() {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QList<QPointF>>("positions");
        // Page of 2 label rows: 3 columns x 2 rows per page, 7 labels.
        QTest::newRow("across") << "across" << QList<QPointF>{{5, 5},   {40, 5},  {75, 5}, {5, 30},
                                                              {40, 30}, {75, 30}, {5, 5}};
        QTest::newRow("down") << "down" << QList<QPointF>{{5, 5},  {5, 30},  {40, 5}, {40, 30},
                                                          {75, 5}, {75, 30}, {5, 5}};
    }
    void labelColumns() {
        QFETCH(QString, order);
        QFETCH(QList<QPointF>, positions);
        // The order attribute is the only thing that differs between the two data rows.
        Report r = load(
            templ(QStringLiteral("<band type=\"data\" source=\"d\" height=\"20\" columns=\"3\" "
                                 "columnWidth=\"30\" columnGap=\"5\" rowGap=\"5\" order=\"%1\">"
                                 "<barcode name=\"Bar\" x=\"0\" y=\"0\" w=\"30\" h=\"20\">[zcbh]</barcode>"
                                 "</band>")
                      .arg(order),
                  QStringLiteral("width=\"110\" height=\"55\" left=\"5\" top=\"5\" right=\"5\" "
                                 "bottom=\"5\"")));
        QVector<QStringList> rows;
        for (int i = 0; i < 7; ++i)
            rows << QStringList{QStringLiteral("A%1").arg(i)};
        r.setDataSource(QStringLiteral("d"), assets(rows));
        const PreparedReport p = r.prepare();
        // Seven labels at six per page need two pages.
        QCOMPARE(p.pageCount(), 2);
        int label = 0;
        for (int page = 0; page < 2; ++page) {
            // Labels are counted across both pages in order, so label k must carry the value Ak
            // and sit at positions[k].
            for (const PreparedItem& it : p.items(page, QStringLiteral("Bar"))) {
                QCOMPARE(it.value, QStringLiteral("A%1").arg(label));
                QCOMPARE(it.rect.topLeft(), positions[label]);
                QVERIFY(it.barcode);
                ++label;
            }
        }
        QCOMPARE(label, 7);
    }

    void emptySource_data() {
        QTest::addColumn<bool>("printIfEmpty");
        QTest::addColumn<QStringList>("texts");
        // With zero rows and printIfEmpty off, the column header and data band are left out
        // entirely; only the summary prints, with a count of 0.
        QTest::newRow("skipped") << false << QStringList{QStringLiteral("合计0")};
        // With printIfEmpty on, the data band appears once with an empty [zcmc], leaving just 行.
        // The summary still counts 0, so the placeholder row isn't counted as data.
        QTest::newRow("printed once with empty fields")
            << true << QStringList{QStringLiteral("栏头"), QStringLiteral("行"), QStringLiteral("合计0")};
    }
    void emptySource() {
        QFETCH(bool, printIfEmpty);
        QFETCH(QStringList, texts);
        Report r =
            load(templ(QStringLiteral("<band type=\"columnHeader\" height=\"5\"><memo x=\"0\" y=\"0\" "
                                      "w=\"20\" h=\"5\">栏头</memo></band>"
                                      "<band type=\"data\" source=\"d\" height=\"5\" printIfEmpty=\"%1\">"
                                      "<memo x=\"0\" y=\"0\" w=\"20\" h=\"5\">行[zcmc]</memo></band>"
                                      "<band type=\"summary\" height=\"5\"><memo x=\"0\" y=\"0\" w=\"20\" "
                                      "h=\"5\">合计[count()]</memo></band>")
                           .arg(printIfEmpty ? QStringLiteral("true") : QStringLiteral("false"))));
        // Passing no rows gives a source with columns but no records.
        r.setDataSource(QStringLiteral("d"), assets({}));
        QCOMPARE(r.prepare().texts(0), texts);
    }

    void fieldsAndVariables() {
        // Fixing the clock makes [Date] and [Time] predictable. The expected text shows their
        // formats, yyyy-MM-dd and HH:mm:ss.
        Clock::setFixed(QDateTime(QDate(2025, 6, 30), QTime(9, 8, 7)));
        Report r = load(templ(QStringLiteral("<band type=\"title\" height=\"5\"><memo name=\"T\" x=\"0\" "
                                             "y=\"0\" w=\"90\" h=\"5\">[Date] [Time] [zcmc]</memo></band>"
                                             "<band type=\"data\" source=\"d\" height=\"5\">"
                                             "<memo name=\"L\" x=\"0\" y=\"0\" w=\"90\" "
                                             "h=\"5\">[Line]:[zcmc]/[nosuch]/[d2.zcmc]</memo></band>")));
        r.setDataSource(QStringLiteral("d"), assets({{QStringLiteral("1"), QStringLiteral("桌子")},
                                                     {QStringLiteral("2"), QStringLiteral("椅子")}}));
        r.setDataSource(QStringLiteral("D2"), assets({{QStringLiteral("9"), QStringLiteral("柜子")}}));
        // The title's [zcmc] takes the first row, 桌子. [Line] numbers data rows from 1. The unknown
        // field [nosuch] prints nothing. [d2.zcmc] reads the other source's current, and only, row
        // on every line.
        QCOMPARE(r.prepare().texts(0),
                 (QStringList{QStringLiteral("2025-06-30 09:08:07 桌子"), QStringLiteral("1:桌子//柜子"),
                              QStringLiteral("2:椅子//柜子")}));
        // A null QDateTime releases the fixed clock, so later tests see real time.
        Clock::setFixed(QDateTime());
    }

    void stretchingRowsPushTheNextDown() {
        // The band and the Name memo both stretch and Name wraps; Code neither wraps nor
        // stretches.
        Report r = load(templ(QStringLiteral(
            "<band type=\"data\" source=\"d\" height=\"6\" stretch=\"true\">"
            "<memo name=\"Name\" x=\"0\" y=\"0\" w=\"30\" h=\"6\" wrap=\"true\" stretch=\"true\" "
            "frame=\"all\">[zcmc]</memo>"
            "<memo name=\"Code\" x=\"30\" y=\"0\" w=\"20\" h=\"6\" frame=\"all\">[zcbh]</memo></band>")));
        r.setDataSource(
            QStringLiteral("d"),
            assets({{QStringLiteral("1"), QStringLiteral("很长的资产名称，需要折成好几行才能完整地显示出来")},
                    {QStringLiteral("2"), QStringLiteral("短")}}));
        const PreparedReport p = r.prepare();
        const auto names = p.items(0, QStringLiteral("Name"));
        const auto codes = p.items(0, QStringLiteral("Code"));
        // The wrapped name needs several lines, so its cell must grow well past the declared 6.
        QVERIFY(names[0].rect.height() > 10);
        QCOMPARE(codes[0].rect.height(), names[0].rect.height()); // framed cells stay joined
        // The next row starts exactly where the stretched row ends, without overlap or gap, and
        // the short row keeps its declared height.
        QCOMPARE(names[1].rect.top(), names[0].rect.bottom());
        QCOMPARE(names[1].rect.height(), 6.0);
    }

    void windowsFontsMapToCjk_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("installed");
        // Windows family names are mapped to installed CJK families: 宋体 to the serif and 黑体 to the
        // sans. Names that are already real families pass through unchanged.
        QTest::newRow("宋体") << "宋体"
                              << "Noto Serif CJK SC";
        QTest::newRow("黑体") << "黑体"
                              << "Noto Sans CJK SC";
        QTest::newRow("other names stay") << "Noto Sans CJK SC"
                                          << "Noto Sans CJK SC";
    }
    void windowsFontsMapToCjk() {
        QFETCH(QString, family);
        QFETCH(QString, installed);
        ReportFont f;
        f.family = family;
        // QFontInfo reports the family the font system actually matched, so this passes only when
        // the mapped family is installed.
        QCOMPARE(QFontInfo(ReportRender::font(f, 10)).family(), installed);
    }

    void shrinkToFit() {
        Report r = load(templ(QStringLiteral("<band type=\"data\" source=\"d\" height=\"6\">"
                                             "<memo name=\"M\" x=\"0\" y=\"0\" w=\"20\" h=\"8\" size=\"12\" "
                                             "shrink=\"true\">[zcmc]</memo></band>")));
        r.setDataSource(QStringLiteral("d"),
                        assets({{QStringLiteral("1"), QStringLiteral("短")},
                                {QStringLiteral("2"), QStringLiteral("一个很长很长的资产名称")}}));
        const PreparedReport p = r.prepare();
        const auto items = p.items(0, QStringLiteral("M"));
        // Short text keeps the declared size 12, because shrinking applies only to text that would
        // not fit.
        QCOMPARE(items[0].fontSize, 12.0);
        QVERIFY(items[1].fontSize < 12.0);
        // The reduced size must make the long name fit in the memo's width less TextInset on each
        // side and its full height of 8.
        QVERIFY(ReportRender::textFits(ReportRender::font(ReportFont(), items[1].fontSize), Qt::AlignLeft,
                                       QSizeF(20 - 2 * ReportRender::TextInset, 8), items[1].text));
    }

    void independentDataBandsAndShapes() {
        // A 4 x 4 red PNG is encoded in memory and embedded as base64 in the picture element.
        QImage dot(4, 4, QImage::Format_RGB32);
        dot.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        dot.save(&buffer, "PNG");
        Report r = load(templ(
            QStringLiteral(
                "<band type=\"title\" height=\"10\"><picture name=\"Logo\" x=\"0\" y=\"0\" w=\"10\" "
                "h=\"10\">%1</picture><line name=\"Rule\" x1=\"0\" y1=\"10\" x2=\"190\" y2=\"10\"/></band>"
                "<band type=\"data\" source=\"a\" height=\"5\"><memo x=\"0\" y=\"0\" w=\"50\" "
                "h=\"5\">甲[zcmc]</memo></band>"
                "<band type=\"data\" source=\"b\" height=\"5\"><rect name=\"Box\" x=\"0\" y=\"0\" "
                "w=\"50\" h=\"5\"/><memo x=\"0\" y=\"0\" w=\"50\" h=\"5\">乙[zcmc]</memo></band>"
                "<band type=\"summary\" source=\"b\" height=\"5\"><memo x=\"0\" y=\"0\" w=\"50\" "
                "h=\"5\">[count()]</memo></band>")
                .arg(QString::fromLatin1(png.toBase64()))));
        r.setDataSource(QStringLiteral("a"), assets({{QStringLiteral("1"), QStringLiteral("桌")}}));
        r.setDataSource(QStringLiteral("b"), assets({{QStringLiteral("2"), QStringLiteral("椅")},
                                                     {QStringLiteral("3"), QStringLiteral("柜")}}));
        const PreparedReport p = r.prepare();
        // Two data bands with different sources print one after the other: a's row, then b's two
        // rows. The summary tied to source b counts b's rows, giving 2.
        QCOMPARE(p.texts(0), (QStringList{QStringLiteral("甲桌"), QStringLiteral("乙椅"),
                                          QStringLiteral("乙柜"), QStringLiteral("2")}));
        // Sampling a pixel proves the embedded base64 was decoded back into the image.
        QCOMPARE(p.items(0, QStringLiteral("Logo")).front().object->picture.pixelColor(1, 1),
                 QColor(Qt::red));
        // The line from (0, 10) to (190, 10) in the title band becomes a zero-height rect offset
        // by the (10, 10) page margin.
        QCOMPARE(p.items(0, QStringLiteral("Rule")).front().rect, QRectF(10, 20, 190, 0));
        const auto boxes = p.items(0, QStringLiteral("Box"));
        QCOMPARE(boxes.size(), size_t(2));
        // Worked position: the title spans page y 10 to 20, a's row 20 to 25, and b's first row 25
        // to 30, so b's second Box starts at y = 30.
        QCOMPARE(boxes[1].rect, QRectF(10, 30, 50, 5));
    }

    void cardPerPage() {
        // newPageAfter ends the page after each record, so every card gets a page of its own.
        Report r =
            load(templ(QStringLiteral("<band type=\"data\" source=\"d\" height=\"50\" newPageAfter=\"true\">"
                                      "<memo x=\"0\" y=\"0\" w=\"90\" h=\"5\">[zcmc]</memo></band>")));
        r.setDataSource(QStringLiteral("d"), assets({{QStringLiteral("1"), QStringLiteral("甲")},
                                                     {QStringLiteral("2"), QStringLiteral("乙")}}));
        const PreparedReport p = r.prepare();
        QCOMPARE(p.pageCount(), 2);
        QCOMPARE(p.texts(1), QStringList{QStringLiteral("乙")});
    }

    void modelSourceFollowsGridOrder() {
        QStandardItemModel model(0, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("资产编号"), QStringLiteral("名称")});
        // Column 0 is named zcbh through its Qt::UserRole header, while column 1 has only its
        // display label 名称. The expected texts show that both ways of naming a column resolve as
        // fields.
        model.setHeaderData(0, Qt::Horizontal, QStringLiteral("zcbh"), Qt::UserRole);
        for (const char* code : {"B", "C", "A"})
            model.appendRow({new QStandardItem(QLatin1String(code)),
                             new QStandardItem(QStringLiteral("名称") + QLatin1String(code))});
        QSortFilterProxyModel sorted;
        sorted.setSourceModel(&model);
        // The proxy sorts descending, so rows must come out C, B, A, the grid's order, not the
        // source model's B, C, A.
        sorted.sort(0, Qt::DescendingOrder);
        Report r =
            load(templ(QStringLiteral("<band type=\"data\" source=\"RMDBDataSet1\" height=\"5\">"
                                      "<memo x=\"0\" y=\"0\" w=\"90\" h=\"5\">[zcbh]-[名称]</memo></band>")));
        r.setDataSource(QStringLiteral("RMDBDataSet1"), std::make_shared<ModelDataSource>(&sorted));
        QCOMPARE(r.prepare().texts(0), (QStringList{QStringLiteral("C-名称C"), QStringLiteral("B-名称B"),
                                                    QStringLiteral("A-名称A")}));
    }

    void badBarcodePrintsErrorInItsPlace() {
        Report r = load(
            templ(QStringLiteral("<band type=\"data\" source=\"d\" height=\"20\">"
                                 "<barcode name=\"Bar\" x=\"0\" y=\"0\" w=\"50\" h=\"15\" type=\"ean13\">"
                                 "[zcbh]</barcode></band>")));
        // EAN-13 check: twelve digits get their check digit computed. 6901234567892 carries the
        // correct one, since the weighted sum 26 + 3 x 34 = 128 gives 10 - 8 = 2. The X makes the
        // middle value unencodable.
        r.setDataSource(QStringLiteral("d"), assets({{QStringLiteral("690123456789")},
                                                     {QStringLiteral("69012345678X")},
                                                     {QStringLiteral("6901234567892")}}));
        const PreparedReport p = r.prepare();
        const auto bars = p.items(0, QStringLiteral("Bar"));
        QCOMPARE(bars.size(), size_t(3));
        QVERIFY(bars[0].barcode);
        QVERIFY(!bars[1].barcode);
        // A failed barcode keeps its place as an item with no symbol and an error text naming the
        // value.
        QCOMPARE(bars[1].text, QStringLiteral("条码无法生成：69012345678X"));
        QVERIFY(bars[2].barcode);
        // The error is painted framed, and the page still renders.
        QVERIFY(!ReportRender::pageImage(p, 0, 72).isNull());
    }

    void barcodeEncodings_data() {
        // The type is stored as int and cast back to BarcodeType in the test slot.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("ok");
        QTest::newRow("code128") << int(BarcodeType::Code128) << "ZC-2024-0001" << true;
        // Code 128 can't encode the Chinese characters and Code 39 rejects lower case and '#'. An
        // eight-digit value isn't accepted as EAN-13, and an empty value fails for every type; QR
        // does take Chinese text.
        QTest::newRow("code128 chinese") << int(BarcodeType::Code128) << "资产" << false;
        QTest::newRow("code39") << int(BarcodeType::Code39) << "ZC2024" << true;
        QTest::newRow("code39 lower case") << int(BarcodeType::Code39) << "zc#1" << false;
        QTest::newRow("ean13 twelve digits") << int(BarcodeType::Ean13) << "690123456789" << true;
        QTest::newRow("ean13 wrong check digit") << int(BarcodeType::Ean13) << "6901234567890" << false;
        QTest::newRow("ean13 eight digits") << int(BarcodeType::Ean13) << "12345678" << false;
        QTest::newRow("qr chinese") << int(BarcodeType::Qr) << "资产编号ZC001" << true;
        QTest::newRow("empty") << int(BarcodeType::Code128) << "" << false;
    }
    void barcodeEncodings() {
        QFETCH(int, type);
        QFETCH(QString, value);
        QFETCH(bool, ok);
        QString error;
        const auto sym = encodeBarcode(BarcodeType(type), value, &error);
        QCOMPARE(bool(sym), ok);
        // A refusal must also explain itself in the error string.
        if (!ok) QVERIFY(!error.isEmpty());
        if (ok) {
            QVERIFY(sym->width > 0);
            QVERIFY(sym->rows.front().testBit(0)); // every symbol starts with a bar or finder module
        }
    }

    void barcodeModulesAreWholeDots() {
        QString error;
        const auto sym = encodeBarcode(BarcodeType::Code128, QStringLiteral("ZC0001"), &error);
        QVERIFY(sym);
        // 40 mm at 203 dpi: every bar edge falls on a whole dot of the printer.
        QImage img(320, 120, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        paintBarcode(p, QRect(0, 0, 320, 120), *sym, false, QFont());
        p.end();
        int module = 0;
        int run = 0;
        QList<int> runs;
        for (int x = 0; x < img.width(); ++x) {
            // Only the pixel row at y = 10 is scanned, and only dark runs, the bars, are
            // collected; spaces aren't measured.
            const bool black = qGray(img.pixel(x, 10)) < 128;
            QVERIFY(qGray(img.pixel(x, 10)) == 0 || qGray(img.pixel(x, 10)) == 255); // no partial dots
            if (black)
                ++run;
            else if (run) {
                runs << run;
                run = 0;
            }
        }
        QVERIFY(!runs.isEmpty());
        // The narrowest bar is taken as one module. Every bar width must be a whole multiple of
        // it, so modules map to whole pixels.
        module = *std::min_element(runs.begin(), runs.end());
        QVERIFY(module >= 1);
        for (int w : runs)
            QCOMPARE(w % module, 0);
    }

    void templateErrors_data() {
        QTest::addColumn<QByteArray>("xml");
        const QByteArray good = resource("example_group.rmf");
        // Each row here is a template loadData must refuse: cut in half, empty, the wrong root
        // element, an unknown element, band type or number, and an incomplete expression.
        QTest::newRow("truncated") << good.left(good.size() / 2);
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("not a template") << QByteArray("<html><body/></html>");
        QTest::newRow("unknown element") << templ(QStringLiteral("<band type=\"data\"><script/></band>"));
        QTest::newRow("unknown band type") << templ(QStringLiteral("<band type=\"child\"/>"));
        QTest::newRow("bad number") << templ(QStringLiteral("<band type=\"data\" height=\"abc\"/>"));
        QTest::newRow("bad expression") << templ(
            QStringLiteral("<band type=\"data\"><memo x=\"0\" y=\"0\" w=\"1\" h=\"1\">[1 +]</memo></band>"));
        // The last three rows break band structure: a group header with no condition, a group
        // footer with no header before it, and a header placed after the data band.
        QTest::newRow("group header without condition")
            << templ(QStringLiteral("<band type=\"groupHeader\"/><band type=\"data\"/>"));
        QTest::newRow("footer without header")
            << templ(QStringLiteral("<band type=\"data\"/><band type=\"groupFooter\"/>"));
        QTest::newRow("header without data")
            << templ(QStringLiteral("<band type=\"data\"/><band type=\"groupHeader\" condition=\"[a]\"/>"));
    }
    void templateErrors() {
        QFETCH(QByteArray, xml);
        Report r;
        QString error;
        // A good template is loaded first so the test can check what a failed load leaves behind.
        QVERIFY(r.loadData(resource("example_labels.rmf"), &error));
        QVERIFY(!r.loadData(xml, &error));
        QVERIFY(!error.isEmpty());
        // A refused template must leave the previous one in place, so its Bar_zcbh object can
        // still be found.
        QVERIFY(r.hasObject(QStringLiteral("Bar_zcbh"))); // the previous template is kept
    }

    // A PDF cancelled part way leaves no file, nor anything beside it; a file
    // that was there stays as it was. Written on a thread of its own.
    // The preview's pages laid out on the other thread equal those laid out
    // here; 取消 of its progress gives no pages at all.
    void previewLayoutBeside() {
        Report r = load(resource("example_group.rmf"));
        QVector<QStringList> rows;
        const QStringList depts = {QStringLiteral("财务部"), QStringLiteral("技术部"),
                                   QStringLiteral("总务部")};
        // Worked rows: codes run ZC00000 to ZC02999. i * 3 / 3000 puts 1000 rows in each
        // department in order. Every seventh name (i % 7 == 0) holds quotes, 他说"好".
        for (int i = 0; i < 3000; ++i)
            rows << QStringList{QStringLiteral("ZC%1").arg(i, 5, 10, QLatin1Char('0')),
                                i % 7 ? QStringLiteral("资产%1").arg(i) : QStringLiteral("他说\"好\""),
                                depts[i * 3 / 3000], QStringLiteral("%1.25").arg(i)};
        r.setDataSource(QStringLiteral("RMDBDataSet1"), assets(rows));
        // The list source must report true here before the preview is asked to lay it out on
        // another thread.
        QVERIFY(r.anyThreadSources());
        const PreparedReport here = r.prepare();
        QVERIFY(here.pageCount() > 10);
        QWidget owner;
        PreparedReport beside;
        // The owner widget parents the preview's progress dialog, which is how the timer below can
        // find it by name.
        QVERIFY(ReportPreview::prepare(r, &owner, &beside));
        QCOMPARE(beside.pageCount(), here.pageCount());
        // Laid out beside this thread, the pages must match the direct prepare() text for text.
        QCOMPARE(allTexts(beside), allTexts(here));

        // A larger list, cancelled from its progress while it is laid out.
        for (int k = 0; k < 40; ++k)
            rows += rows.mid(0, 3000);
        r.setDataSource(QStringLiteral("RMDBDataSet1"), assets(rows));
        QTimer click;
        bool clicked = false;
        // Every 5 ms the timer looks for the PrepareProgress dialog and cancels it. Because the
        // timer runs on this thread, clicked can only become true if prepare lets this thread's
        // events run while it waits.
        connect(&click, &QTimer::timeout, [&] {
            if (auto* p = owner.findChild<QProgressDialog*>(QStringLiteral("PrepareProgress"))) {
                p->cancel();
                clicked = true;
            }
        });
        click.start(5);
        PreparedReport cancelled;
        // A cancelled layout returns false and hands back no pages.
        QVERIFY(!ReportPreview::prepare(r, &owner, &cancelled));
        QVERIFY(clicked);
        QCOMPARE(cancelled.pageCount(), 0);
    }

    void cancelledPdfLeavesNoFile_data() {
        QTest::addColumn<bool>("fileWasThere");
        QTest::newRow("new file") << false;
        QTest::newRow("existing file") << true;
    }
    void cancelledPdfLeavesNoFile() {
        QFETCH(bool, fileWasThere);
        Report r = load(resource("example_labels.rmf"));
        QVector<QStringList> rows;
        // Sixty labels span more than two pages, so a stop after the second page leaves pages
        // unwritten.
        for (int i = 0; i < 60; ++i)
            rows << QStringList{QStringLiteral("ZC%1").arg(i), QStringLiteral("资产%1").arg(i), QString()};
        r.setDataSource(QStringLiteral("RMDBDataSet1"), assets(rows));
        const PreparedReport p = r.prepare();
        QVERIFY(p.pageCount() > 2);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
        if (fileWasThere) {
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("before");
        }
        // A file of somebody else's named as a half-written one would be (a
        // browser's download, say) is never touched.
        const QString othersPart = pdf + QStringLiteral(".part");
        {
            QFile f(othersPart);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("a download");
        }
        // Hidden entries are listed too, so any temporary file left beside the target would show
        // up.
        const auto files = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); };
        PrintBeside::Result written = PrintBeside::Result::Printed;
        int asked = 0;
        // The callback receives the pages done so far and returns whether to continue. It returns
        // false once done reaches 2, so the export stops there and asked records 2.
        QScopedPointer<QThread> thread(QThread::create([&] {
            written =
                ReportRender::exportPdf(p, pdf, nullptr, std::nullopt, nullptr, 300, [&](int done, int) {
                    asked = done;
                    return done < 2;
                });
        }));
        thread->start();
        // A 60-second limit keeps a hung export from blocking the whole run.
        QVERIFY(thread->wait(60000));
        QCOMPARE(written, PrintBeside::Result::Cancelled);
        QCOMPARE(asked, 2);
        // After the cancel, the directory holds only what was there before: the other program's
        // .part file, plus the old PDF when one existed.
        QCOMPARE(files(),
                 (fileWasThere ? QStringList{QStringLiteral("labels.pdf"), QStringLiteral("labels.pdf.part")}
                               : QStringList{QStringLiteral("labels.pdf.part")}));
        if (fileWasThere) {
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("before"));
        }
        // Not cancelled, the file takes the old one's place.
        QCOMPARE(ReportRender::exportPdf(p, pdf), PrintBeside::Result::Printed);
        QCOMPARE(files(), (QStringList{QStringLiteral("labels.pdf"), QStringLiteral("labels.pdf.part")}));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "%PDF-");
        QFile others(othersPart);
        QVERIFY(others.open(QIODevice::ReadOnly));
        QCOMPARE(others.readAll(), QByteArray("a download"));
    }

    void labelSheetScansFromPdf() {
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        // The test is skipped, not failed, when either external tool is missing from PATH.
        if (pdftoppm.isEmpty() || zbarimg.isEmpty()) QSKIP("pdftoppm or zbarimg is not installed");
        Report r = load(resource("example_labels.rmf"));
        QVector<QStringList> rows;
        QSet<QString> expected;
        for (int i = 0; i < 30; ++i) {
            // Codes step by 37 from ZC20240000, giving 30 distinct values.
            const QString code = QStringLiteral("ZC%1").arg(20240000 + i * 37);
            rows << QStringList{code, QStringLiteral("资产%1").arg(i), QStringLiteral("财务部")};
            expected << code;
        }
        r.setDataSource(QStringLiteral("RMDBDataSet1"), assets(rows));
        const PreparedReport p = r.prepare();
        QCOMPARE(p.pageCount(), 2); // 8 rows of 3 on the first page
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
        QCOMPARE(ReportRender::exportPdf(p, pdf), PrintBeside::Result::Printed);
        QCOMPARE(
            QProcess::execute(pdftoppm, {QStringLiteral("-r"), QStringLiteral("203"), QStringLiteral("-gray"),
                                         QStringLiteral("-png"), pdf, dir.filePath(QStringLiteral("page"))}),
            0);
        QSet<QString> decoded;
        for (const QString& png : QDir(dir.path()).entryList({QStringLiteral("page*.png")})) {
            QProcess zbar;
            // With --raw, zbarimg prints only the decoded data, one symbol per line.
            zbar.start(zbarimg, {QStringLiteral("--quiet"), QStringLiteral("--raw"), dir.filePath(png)});
            QVERIFY(zbar.waitForFinished(60000));
            for (const QString& line :
                 QString::fromUtf8(zbar.readAllStandardOutput()).split(QLatin1Char('\n')))
                if (!line.isEmpty()) decoded << line;
        }
        // Comparing sets requires that every code is read back and nothing else; order and
        // duplicates don't matter.
        QCOMPARE(decoded, expected);
    }
};

// QTEST_MAIN creates the application and runs every slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestEngine)
#include "tst_engine.moc"
