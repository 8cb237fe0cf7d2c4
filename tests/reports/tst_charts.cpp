// The statistics charts: exact shares (no integer division, a zero total
// gives 0.00 %), the groupings with their own custom captions, the rows and
// percentages the charts and the table show, titles that change only after a
// successful fill, the table tab's footer, and the picture, print and export
// commands.
#include "basedata/workbook.h"
#include "core/openfile.h"
#include "db/sqlext.h"
#include "printedtable.h"
#include "register/assetlist.h"
#include "reports/zcsltjfx.h"
#include "reporttests.h"
#include "widgets/datagrid.h"
#include "widgets/exportgrid.h"
#include "widgets/pagepreview.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsSimpleTextItem>
#include <QListWidget>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>

#include <optional>

namespace {

QStringList listItems(Tfrmzcsltjfx& f) {
    auto* list = findWidget<QListWidget>(&f, QStringLiteral("ListBox"));
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

void chooseGrouping(Tfrmzcsltjfx& f, int row) {
    findWidget<QListWidget>(&f, QStringLiteral("ListBox"))->setCurrentRow(row);
}

void chooseMeasure(Tfrmzcsltjfx& f, const char* name) {
    findWidget<QRadioButton>(&f, QLatin1String(name))->setChecked(true);
}

void showTab(Tfrmzcsltjfx& f, int index) {
    findWidget<QTabWidget>(&f, QStringLiteral("PageControl1"))->setCurrentIndex(index);
}

// The table tab as shown: "label | sum | share" per row.
QStringList tableRows(Tfrmzcsltjfx& f) {
    SqlGridModel* m = f.grid()->model();
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->data(m->index(r, c)).toString();
        out << cells.join(QStringLiteral(" | "));
    }
    return out;
}

// The chart rows as label and shown share.
QStringList shownShares(const Tfrmzcsltjfx& f) {
    QStringList out;
    for (const ChartRow& r : f.rows())
        out << r.label + QLatin1Char(' ') + Money::formatUnits(r.share) + QLatin1Char('%');
    return out;
}

// The shown labels' texts and rectangles in chart coordinates.
struct ShownLabels {
    QStringList texts;
    QList<QRectF> rects;
};
ShownLabels shown(const QList<QGraphicsSimpleTextItem*>& items) {
    ShownLabels out;
    for (const QGraphicsSimpleTextItem* item : items)
        if (item->isVisible()) {
            out.texts << item->text();
            out.rects << item->mapRectToParent(item->boundingRect());
        }
    return out;
}

// The first pair of rectangles that overlap, or empty.
QString overlap(const QList<QRectF>& rects, const QStringList& texts) {
    for (int a = 0; a < rects.size(); ++a)
        for (int b = a + 1; b < rects.size(); ++b)
            if (rects[a].intersects(rects[b])) return texts[a] + QStringLiteral(" / ") + texts[b];
    return {};
}

QRectF r(double x, double y, double w, double h) {
    return QRectF(x, y, w, h);
}

} // namespace

class TestCharts : public QObject {
    Q_OBJECT
  private slots:
    // Part, total and share as SUM128 and KV_SHARE give them (digits past
    // 64 bits), the share in ten-thousandths of a percent; the function in
    // SQL gives the same with the total bound as the form binds it.
    void shares_data() {
        QTest::addColumn<QVariant>("part");
        QTest::addColumn<QVariant>("total");
        QTest::addColumn<QString>("share");
        const auto n = [](qint64 v) { return QVariant(v); };
        const QString max = QString::number(std::numeric_limits<qint64>::max());
        QTest::newRow("two of three") << n(2) << n(3) << "666700";
        QTest::newRow("one of three") << n(1) << n(3) << "333300";
        QTest::newRow("whole") << n(7) << n(7) << "1000000";
        QTest::newRow("zero total") << n(5) << n(0) << "0";
        QTest::newRow("nothing of nothing") << n(0) << n(0) << "0";
        QTest::newRow("no part") << QVariant() << n(3) << "0";
        QTest::newRow("half a hundredth rounds up") << n(1) << n(20000) << "100";
        QTest::newRow("just below half stays") << n(1) << n(20001) << "0";
        QTest::newRow("negative half rounds away") << n(-1) << n(20000) << "-100";
        QTest::newRow("near the 64-bit limit")
            << n(4000000000000000000LL) << n(5000000000000000000LL) << "800000";
        QTest::newRow("limit over limit") << QVariant(max) << QVariant(max) << "1000000";
        QTest::newRow("negative group") << n(-1) << n(3) << "-333300";
        // Twenty assets at the largest amount and one at minus that amount.
        QTest::newRow("past 64 bits over past 64 bits")
            << QVariant(QStringLiteral("184467440737095516000"))
            << QVariant(QStringLiteral("175244068700240740200")) << "1052600";
        QTest::newRow("within 64 bits over past 64 bits")
            << n(-9223372036854775800LL) << QVariant(QStringLiteral("175244068700240740200")) << "-52600";
        QTest::newRow("past 64 bits over almost nothing")
            << QVariant(QStringLiteral("184467440737095516000")) << n(-1) << "-184467440737095516000000000";
    }
    void shares() {
        QFETCH(QVariant, part);
        QFETCH(QVariant, total);
        QFETCH(QString, share);
        __int128 p = 0, t = 0;
        QVERIFY(SqlExt::wideWhole(part, &p));
        QVERIFY(SqlExt::wideWhole(total, &t));
        QCOMPARE(SqlExt::wideValue(SqlExt::share(p, t)).toString(), share);
        TestDb db;
        QCOMPARE(Sql::scalar(db.db(), QStringLiteral("SELECT KV_SHARE(?, ?)"), {part, total}).toString(),
                 share);
    }

    // Two of three assets of quantity 1 in category A: 66.67 % and 33.33 %,
    // in the charts and in the table; with every 净值 0 the net shares are
    // 0.00 % without an error.
    void sharesComeOutRight() {
        TestDb t;
        addAsset({QStringLiteral("ZC1"), QStringLiteral("办公室"), QStringLiteral("A"), 1,
                  Money::fromInt(100), Money()});
        addAsset({QStringLiteral("ZC2"), QStringLiteral("办公室"), QStringLiteral("A"), 1,
                  Money::fromInt(100), Money()});
        addAsset({QStringLiteral("ZC3"), QStringLiteral("仓库"), QStringLiteral("B"), 1, Money::fromInt(100),
                  Money()});
        Tfrmzcsltjfx f;
        QCOMPARE(qint64(f.totals().quantity), qint64(3));
        QCOMPARE(f.pieChart()->title(), QStringLiteral("按资产分类统计资产数量"));
        QCOMPARE(shownShares(f), (QStringList{"A 66.67%", "B 33.33%"}));
        QCOMPARE(f.pieSeries()->count(), 2);
        QCOMPARE(f.pieSeries()->slices()[0]->label(), QStringLiteral("A 2"));
        QCOMPARE(f.pieSeries()->slices()[0]->value(), 2.0);
        QCOMPARE(f.barSeries()->count(), 2);
        QCOMPARE(f.barSeries()->barSets()[1]->label(), QStringLiteral("B 1"));
        showTab(f, 2);
        QCOMPARE(tableRows(f), (QStringList{"A | 2 | 66.67%", "B | 1 | 33.33%"}));
        QCOMPARE(f.grid()->footerText(QStringLiteral("zcfl")), QStringLiteral("记录数合计：2"));
        QCOMPARE(f.grid()->footerText(QStringLiteral("sumzcsl")), QStringLiteral("3"));
        chooseMeasure(f, "Rdo_jzzyl");
        QCOMPARE(f.barChart()->title(), QStringLiteral("按资产分类统计资产净值"));
        QCOMPARE(shownShares(f), (QStringList{"A 0.00%", "B 0.00%"}));
        QCOMPARE(tableRows(f), (QStringList{"A | 0.00 | 0.00%", "B | 0.00 | 0.00%"}));
        chooseMeasure(f, "Rdo_yzzyl");
        QCOMPARE(tableRows(f), (QStringList{"A | 200.00 | 66.67%", "B | 100.00 | 33.33%"}));
        QCOMPARE(f.grid()->footerText(QStringLiteral("sumzcyz")), QStringLiteral("300.00"));
        chooseGrouping(f, 2); // 使用部门
        QCOMPARE(f.pieChart()->title(), QStringLiteral("按使用部门统计资产原值"));
        QCOMPARE(shownShares(f).size(), 2);
        QVERIFY(shownShares(f).contains(QStringLiteral("办公室 66.67%")));
        QCOMPARE(f.grid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("使用部门"));
        QVERIFY(t.messages().texts().isEmpty());
    }

    // Money sums far beyond what a double holds exactly.
    void largeAmountsAreExact() {
        TestDb t;
        addAsset({QStringLiteral("ZC1"), QStringLiteral("甲"), QStringLiteral("A"), 1,
                  Money::fromUnits(3000000000000000001LL), Money()});
        addAsset({QStringLiteral("ZC2"), QStringLiteral("乙"), QStringLiteral("B"), 1,
                  Money::fromUnits(6000000000000000002LL), Money()});
        Tfrmzcsltjfx f;
        chooseMeasure(f, "Rdo_yzzyl");
        QCOMPARE(qint64(f.totals().cost), 9000000000000000003LL);
        QCOMPARE(qint64(f.rows().value(0).sum), 3000000000000000001LL);
        QCOMPARE(shownShares(f), (QStringList{"A 33.33%", "B 66.67%"}));
        QVERIFY(t.messages().texts().isEmpty());
    }

    // Twenty assets at the largest amount, one at minus that amount and one
    // without amounts: the register's totals pass 64 bits (SQLite's SUM
    // stops there with "integer overflow"). The table's sums and its footer
    // read as the asset list's footer totals the same assets, in every
    // measure; the shares are exact; the charts draw and label the groups;
    // nothing is said; and the table exports and prints whole.
    void totalsPastSixtyFourBits() {
        TestDb t;
        const Money top = Money::fromUnits(Q_INT64_C(9223372036854775800)); // 922337203685477.58
        for (int i = 0; i < 20; ++i)
            addAsset({QStringLiteral("ZC%1").arg(i), QStringLiteral("甲"), QStringLiteral("A"), 1, top, top});
        addAsset({QStringLiteral("ZC-1"), QStringLiteral("乙"), QStringLiteral("B"), 1, -top, -top});
        Sql::exec(t.db(),
                  QStringLiteral("insert into zcinfo (zcbh, zcfl, zcsl, yz, jz) values ('ZCN', 'A', NULL, "
                                 "NULL, NULL)"));
        DataGrid list; // the asset list and its footer
        AssetList::setup(&list);
        QVERIFY(AssetList::showAll(&list));
        // One group's assets in a list of the same columns and footers.
        const auto groupFooter = [&](const QString& group, const QString& column) {
            DataGrid g;
            AssetList::setup(&g);
            g.setQuery(t.db(), QStringLiteral("select * from zcinfo where zcfl=?"), {group});
            return g.footerText(column);
        };

        Tfrmzcsltjfx f;
        f.resize(900, 600);
        f.show();
        showTab(f, 2);
        const struct {
            const char* button;
            const char* column;
            const char* alias;
            QStringList rows;
        } measures[] = {
            {"Rdo_zcsl", "zcsl", "sumzcsl", {"A | 20 | 95.24%", "B | 1 | 4.76%"}},
            {"Rdo_yzzyl",
             "yz",
             "sumzcyz",
             {"A | 18446744073709551.60 | 105.26%", "B | -922337203685477.58 | -5.26%"}},
            {"Rdo_jzzyl",
             "jz",
             "sumzcjz",
             {"A | 18446744073709551.60 | 105.26%", "B | -922337203685477.58 | -5.26%"}},
        };
        for (const auto& m : measures) {
            chooseMeasure(f, m.button);
            const QString column = QLatin1String(m.column);
            QCOMPARE(tableRows(f), m.rows);
            QCOMPARE(f.grid()->footerText(QLatin1String(m.alias)), list.footerText(column));
            for (int r = 0; r < 2; ++r) {
                const QString group = r == 0 ? QStringLiteral("A") : QStringLiteral("B");
                QCOMPARE(f.grid()->model()->data(f.grid()->model()->index(r, 1)).toString(),
                         groupFooter(group, column));
                QCOMPARE(f.valueText(f.rows()[r].sum), groupFooter(group, column));
            }
        }
        QCOMPARE(f.grid()->footerText(QStringLiteral("sumzcjz")), QStringLiteral("17524406870024074.02"));
        QCOMPARE(f.grid()->footerText(QStringLiteral("zcfl")), QStringLiteral("记录数合计：2"));

        // The charts: doubles near the sums, no slice for the negative
        // group (a pie has no room for it), the exact texts beside them.
        QCOMPARE(f.legend()->item(0)->text(), QStringLiteral("A 18446744073709551.60"));
        QCOMPARE(f.legend()->item(1)->text(), QStringLiteral("B -922337203685477.58"));
        QCOMPARE(f.pieSeries()->slices()[0]->value(), 18446744073709551.6);
        QCOMPARE(f.pieSeries()->slices()[1]->value(), 0.0);
        QCOMPARE(f.barSeries()->barSets()[0]->at(0), 18446744073709551.6);
        QCOMPARE(f.barSeries()->barSets()[1]->at(0), -922337203685477.58);
        showTab(f, 1);
        QTRY_VERIFY_WITH_TIMEOUT(shown(f.barLabels()).texts.contains(QStringLiteral("18446744073709551.60")),
                                 60000);
        showTab(f, 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            shown(f.pieLabels()).texts.contains(QStringLiteral("A 18446744073709551.60")), 60000);
        QCOMPARE(t.messages().texts(), QStringList());

        // 导出EXCEL: the table's rows, each sum as the table shows it (past
        // what a number cell holds to the cent, as its text).
        showTab(f, 2);
        QTemporaryDir dir;
        const QString workbook = dir.filePath(QStringLiteral("stats.xlsx"));
        TDBGridToExcel::setFileChooser([&](QWidget*) { return workbook; });
        OpenFile::setOpener([](const QString&) { return true; });
        t.messages().answer(QMessageBox::No); // not opened now
        findWidget<QPushButton>(&f, QStringLiteral("ExcelBtn"))->click();
        TDBGridToExcel::setFileChooser({});
        OpenFile::setOpener({});
        WorkbookTable read;
        QString error;
        QVERIFY2(Workbook::read(workbook, &read, &error), qPrintable(error));
        QCOMPARE(read.rows.size(), 2);
        QCOMPARE(read.cell(read.rows[0], 1), QStringLiteral("18446744073709551.60"));
        QCOMPARE(read.cell(read.rows[1], 1), QStringLiteral("-922337203685477.58"));
        QCOMPARE(read.cell(read.rows[0], 2).toDouble(), 105.26);

        // 打印 of the table: a reader finds the rows and the footer as shown.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("pdftoppm is not installed");
        const QString pdf = dir.filePath(QStringLiteral("stats.pdf"));
        ModalRecorder modal([&](QDialog* d) {
            if (auto* preview = qobject_cast<PagePreview*>(d)) preview->savePdf(pdf);
            return int(QDialog::Rejected);
        });
        findWidget<QPushButton>(&f, QStringLiteral("BtnPrint"))->click();
        QCOMPARE(modal.opened, QStringList{QStringLiteral("GridPrintPreview")});
        const PrintedTable printed = readPrintedTable(pdf);
        QVERIFY(printed.read);
        QVERIFY2(printed.faults.isEmpty(), qPrintable(printed.faults.join(QLatin1Char('\n'))));
        QList<QStringList> expected;
        for (const QString& row : tableRows(f))
            expected << row.split(QStringLiteral(" | "));
        expected << QStringList{QStringLiteral("记录数合计：2"), QStringLiteral("17524406870024074.02"),
                                QString()};
        QCOMPARE(printed.bodyRows().size(), expected.size());
        for (int r = 0; r < expected.size(); ++r)
            for (int c = 0; c < 3; ++c)
                QCOMPARE(printedForm(printed.bodyRows()[r][c]), printedForm(expected[r][c]));
        QCOMPARE(t.messages().texts().size(), 1); // the question after the export
    }

    void emptyRegister() {
        TestDb t;
        Tfrmzcsltjfx f;
        QVERIFY(f.rows().isEmpty());
        QCOMPARE(f.pieSeries()->count(), 0);
        showTab(f, 2);
        QCOMPARE(f.grid()->rowCount(), 0);
        QCOMPARE(f.grid()->footerText(QStringLiteral("zcfl")), QStringLiteral("记录数合计：0"));
        // Print and export of an empty table: their messages, nothing else.
        ModalRecorder modal;
        findWidget<QPushButton>(&f, QStringLiteral("BtnPrint"))->click();
        findWidget<QPushButton>(&f, QStringLiteral("ExcelBtn"))->click();
        QCOMPARE(t.messages().texts(),
                 (QStringList{"没有要打印的资产统计数据！", "没有要导出的资产统计数据！"}));
        QVERIFY(modal.opened.isEmpty());
    }

    // Items 9-12: each custom list under its own row's caption, whatever
    // order the rows are stored in; without those rows, eight items.
    void customCaptions() {
        TestDb t;
        Sql::exec(t.db(), QStringLiteral("delete from zdsz where zd like 'zdylb%'"));
        for (const char* zd : {"zdylb3", "zdylb1", "zdylb4", "zdylb2"})
            Sql::exec(t.db(), QStringLiteral("insert into zdsz (zd, old_name, new_name) values (?, ?, ?)"),
                      {QLatin1String(zd), QString(), QStringLiteral("标题") + QLatin1String(zd).right(1)});
        addAsset({QStringLiteral("ZC1"), QStringLiteral("甲")});
        Sql::exec(t.db(), QStringLiteral("update zcinfo set zdylb2=?"), {QStringLiteral("二号值")});
        {
            Tfrmzcsltjfx f;
            QCOMPARE(listItems(f),
                     (QStringList{"资产分类", "存放地点", "使用部门", "使用情况", "增加方式", "折旧方法",
                                  "保管人员", "资产名称", "标题1", "标题2", "标题3", "标题4"}));
            chooseGrouping(f, 9);
            QCOMPARE(f.pieChart()->title(), QStringLiteral("按标题2统计资产数量"));
            QCOMPARE(shownShares(f), QStringList{QStringLiteral("二号值 100.00%")});
        }
        Sql::exec(t.db(), QStringLiteral("delete from zdsz where zd like 'zdylb%'"));
        Tfrmzcsltjfx f;
        QCOMPARE(listItems(f).size(), 8);
    }

    // A fill that fails keeps the charts and their titles, shows the error
    // and leaves the form open.
    void failedFillKeepsTitles() {
        TestDb t;
        addAsset({QStringLiteral("ZC1"), QStringLiteral("甲"), QStringLiteral("A")});
        Tfrmzcsltjfx f;
        QCOMPARE(shownShares(f), QStringList{QStringLiteral("A 100.00%")});
        Sql::exec(t.db(), QStringLiteral("alter table zcinfo rename to zcinfo_gone"));
        chooseGrouping(f, 1); // 存放地点
        QCOMPARE(t.messages().texts().size(), 1);
        QCOMPARE(t.messages().last().icon, MsgIcon::Error);
        QCOMPARE(f.pieChart()->title(), QStringLiteral("按资产分类统计资产数量"));
        QCOMPARE(shownShares(f), QStringList{QStringLiteral("A 100.00%")});
        QCOMPARE(f.pieSeries()->count(), 1);
        QVERIFY(!QApplication::overrideCursor());
    }

    // A measure chosen on a chart tab does not query the table; entering the
    // table tab does, with the statement of the moment. The picture and the
    // Excel buttons follow the tab.
    void tableFollowsTheTab() {
        TestDb t;
        addAsset({QStringLiteral("ZC1"), QStringLiteral("甲"), QStringLiteral("A")});
        Tfrmzcsltjfx f;
        auto* excel = findWidget<QPushButton>(&f, QStringLiteral("ExcelBtn"));
        auto* picture = findWidget<QPushButton>(&f, QStringLiteral("CmdExport"));
        QVERIFY(!excel->isEnabled());
        QVERIFY(picture->isEnabled());
        chooseMeasure(f, "Rdo_yzzyl");
        QVERIFY(!f.grid()->model()->hasQuery());
        showTab(f, 2);
        QVERIFY(excel->isEnabled());
        QVERIFY(!picture->isEnabled());
        QCOMPARE(f.grid()->model()->sql(), f.currentStatement());
        QCOMPARE(f.grid()->model()->headerData(2, Qt::Horizontal).toString(),
                 QStringLiteral("占资产原值总额百分比(%)"));
        showTab(f, 1);
        QVERIFY(!excel->isEnabled());
        QVERIFY(picture->isEnabled());
    }

    // 打印 on a chart tab prints the chart; on the table tab the grid list.
    void printChartOrTable() {
        TestDb t;
        addAsset({QStringLiteral("ZC1"), QStringLiteral("甲"), QStringLiteral("A")});
        Tfrmzcsltjfx f;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
        ModalRecorder modal([&](QDialog* d) {
            if (auto* pd = qobject_cast<QPrintDialog*>(d)) {
                pd->printer()->setOutputFileName(pdf);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        showTab(f, 1);
        findWidget<QPushButton>(&f, QStringLiteral("BtnPrint"))->click();
        QFile out(pdf);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QVERIFY(out.read(5).startsWith("%PDF"));
        showTab(f, 2);
        findWidget<QPushButton>(&f, QStringLiteral("BtnPrint"))->click();
        QCOMPARE(modal.opened, (QStringList{"PrintDialog", "GridPrintPreview"}));
        QVERIFY(t.messages().texts().isEmpty());
    }

    // 打印 of a chart to a file is written as every printout to a file is:
    // beside the target, taking its name only when whole. A write cut short
    // (the file size limit reached, as on a full disk) leaves the user's
    // file as it was and nothing beside it, and names the file, never
    // blaming the printer; a link of the user's as the name is replaced,
    // never written through; a finished printout reads back.
    void printChartToFile_data() {
        QTest::addColumn<QString>("there"); // "", "file" or "link"
        QTest::addColumn<bool>("cutShort");
        QTest::newRow("new file") << "" << false;
        QTest::newRow("the user's file") << "file" << false;
        QTest::newRow("the user's file, write cut short") << "file" << true;
        QTest::newRow("the user's link") << "link" << false;
        QTest::newRow("the user's link, write cut short") << "link" << true;
    }
    void printChartToFile() {
        QFETCH(QString, there);
        QFETCH(bool, cutShort);
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty()) QSKIP("pdftotext is not installed");
        TestDb t;
        addAsset({QStringLiteral("ZC1"), QStringLiteral("甲"), QStringLiteral("在用")});
        addAsset({QStringLiteral("ZC2"), QStringLiteral("甲"), QStringLiteral("闲置")});
        Tfrmzcsltjfx f;
        f.resize(900, 600);
        f.show();
        showTab(f, 1);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("chart.pdf"));
        const QString pointedAt = dir.filePath(QStringLiteral("elsewhere.pdf"));
        const QByteArray users = "%PDF-1.4 the user's document";
        const QString usersFile = there == QLatin1String("link") ? pointedAt : target;
        if (!there.isEmpty()) {
            QFile file(usersFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(users);
        }
        if (there == QLatin1String("link")) QVERIFY(QFile::link(pointedAt, target));
        ModalRecorder modal([&](QDialog* d) {
            auto* pd = qobject_cast<QPrintDialog*>(d);
            if (!pd) return int(QDialog::Rejected);
            pd->printer()->setOutputFormat(QPrinter::PdfFormat);
            pd->printer()->setOutputFileName(target);
            return int(QDialog::Accepted);
        });
        {
            // No file of this process may grow past 4 KiB meanwhile: the
            // PDF's writes fail from there on.
            std::optional<FileSizeCut> cut;
            if (cutShort) cut.emplace();
            findWidget<QPushButton>(&f, QStringLiteral("BtnPrint"))->click();
        }
        QCOMPARE(t.messages().texts(),
                 cutShort
                     ? QStringList{QStringLiteral("无法写入文件“%1”").arg(QDir::toNativeSeparators(target))}
                     : QStringList());
        QStringList files{QStringLiteral("chart.pdf")};
        if (there == QLatin1String("link")) files.append(QStringLiteral("elsewhere.pdf"));
        QCOMPARE(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            files);
        if (!there.isEmpty()) {
            QFile file(usersFile);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll() == users, cutShort || there == QLatin1String("link"));
        }
        QCOMPARE(QFileInfo(target).isSymLink(), cutShort && there == QLatin1String("link"));
        if (cutShort) return;
        QProcess p;
        p.start(pdftotext, {target, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(60000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(f.barChart()->title()), qPrintable(text));
    }

    // Larger values are placed first, each at its first free candidate
    // inside the bounds; a label with no free candidate is left out.
    void labelPlacement_data() {
        QTest::addColumn<QList<QList<QRectF>>>("candidates");
        QTest::addColumn<QList<qint64>>("weights");
        QTest::addColumn<QList<int>>("chosen");
        const QList<QRectF> a = {r(0, 0, 10, 10), r(0, 20, 10, 10)};
        QTest::newRow("apart") << QList<QList<QRectF>>{{r(0, 0, 10, 10)}, {r(20, 0, 10, 10)}}
                               << QList<qint64>{1, 2} << QList<int>{0, 0};
        QTest::newRow("touching is not covering")
            << QList<QList<QRectF>>{{r(0, 0, 10, 10)}, {r(10, 0, 10, 10)}} << QList<qint64>{1, 1}
            << QList<int>{0, 0};
        QTest::newRow("the larger keeps its first place")
            << QList<QList<QRectF>>{a, a} << QList<qint64>{1, 5} << QList<int>{1, 0};
        QTest::newRow("equal weights: the earlier first")
            << QList<QList<QRectF>>{a, a} << QList<qint64>{3, 3} << QList<int>{0, 1};
        QTest::newRow("no room left")
            << QList<QList<QRectF>>{a, a, a} << QList<qint64>{3, 2, 1} << QList<int>{0, 1, -1};
        QTest::newRow("outside the bounds") << QList<QList<QRectF>>{{r(95, 0, 10, 10), r(50, 50, 10, 10)}}
                                            << QList<qint64>{1} << QList<int>{1};
        QTest::newRow("negative values last")
            << QList<QList<QRectF>>{a, a} << QList<qint64>{-7, 0} << QList<int>{1, 0};
    }
    void labelPlacement() {
        QFETCH(QList<QList<QRectF>>, candidates);
        QFETCH(QList<qint64>, weights);
        QFETCH(QList<int>, chosen);
        QCOMPARE(ChartStats::placeLabels(candidates, weights, QRectF(0, 0, 100, 100)), chosen);
    }

    // Values show in the list's format (two decimals, no exponent) over the
    // bars, beside the slices and in the legend; a printed chart keeps them
    // in its PDF text.
    void labelsInListFormat() {
        TestDb t;
        addAsset({QStringLiteral("ZC1"), QStringLiteral("甲"), QStringLiteral("在用"), 1,
                  Money::fromUnits(Q_INT64_C(345240783400)), Money()});
        addAsset({QStringLiteral("ZC2"), QStringLiteral("甲"), QStringLiteral("闲置"), 1,
                  Money::fromUnits(Q_INT64_C(12345000000)), Money()});
        addAsset({QStringLiteral("ZC3"), QStringLiteral("甲"), QStringLiteral("报废"), 1,
                  Money::fromUnits(Q_INT64_C(5000)), Money()});
        Tfrmzcsltjfx f;
        f.resize(900, 600);
        f.show();
        chooseMeasure(f, "Rdo_yzzyl");
        showTab(f, 1);
        const QStringList values{"34524078.34", "1234500.00", "0.50"};
        QTRY_COMPARE_WITH_TIMEOUT(shown(f.barLabels()).texts, values, 60000);
        for (const QString& text : shown(f.barLabels()).texts)
            QVERIFY2(!text.contains(QLatin1Char('e')), qPrintable(text));
        QCOMPARE(f.legend()->count(), 3);
        QCOMPARE(f.legend()->item(0)->text(), QStringLiteral("在用 34524078.34"));
        QCOMPARE(f.groupAxis()->categoriesLabels().size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(f.groupAxis()->categoriesLabels()[i], f.rows()[i].label);
        showTab(f, 0);
        QTRY_VERIFY_WITH_TIMEOUT(shown(f.pieLabels()).texts.contains(QStringLiteral("在用 34524078.34")),
                                 60000);

        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty()) QSKIP("pdftotext is not installed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
        ModalRecorder modal([&](QDialog* d) {
            auto* pd = qobject_cast<QPrintDialog*>(d);
            if (!pd) return int(QDialog::Rejected);
            pd->printer()->setOutputFormat(QPrinter::PdfFormat);
            pd->printer()->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        });
        showTab(f, 1);
        findWidget<QPushButton>(&f, QStringLiteral("BtnPrint"))->click();
        QProcess p;
        p.start(pdftotext, {pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(60000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("34524078.34")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("按资产分类统计资产原值")), qPrintable(text));
    }

    // Sixty groups: every group is in the legend, which scrolls, and on the
    // bar chart's axis; the value labels shown cover none of each other and
    // stay in the plot; the largest values are labelled.
    void manyGroupsStayReadable() {
        TestDb t;
        QStringList groups;
        for (int i = 0; i < 60; ++i) {
            groups << QStringLiteral("类别%1").arg(i, 2, 10, QLatin1Char('0'));
            addAsset({QStringLiteral("ZC%1").arg(i), QStringLiteral("甲"), groups.last(), 1,
                      Money::fromUnits(Q_INT64_C(345240783400) * (i % 7 + 1) + i), Money()});
        }
        Tfrmzcsltjfx f;
        f.resize(900, 600);
        f.show();
        chooseMeasure(f, "Rdo_yzzyl");
        QCOMPARE(f.rows().size(), 60);
        QListWidget* legend = f.legend();
        QCOMPARE(legend->count(), 60);
        for (int i = 0; i < 60; ++i)
            QVERIFY(legend->item(i)->text().startsWith(groups[i] + QLatin1Char(' ')));
        QTRY_VERIFY_WITH_TIMEOUT(legend->verticalScrollBar()->maximum() > 0, 60000);
        legend->scrollToItem(legend->item(59));
        const auto lastShown = [&] {
            const QRect item = legend->visualItemRect(legend->item(59));
            return item.top() >= 0 && item.bottom() < legend->viewport()->height();
        };
        QTRY_VERIFY_WITH_TIMEOUT(lastShown(), 60000);
        QCOMPARE(f.groupAxis()->categoriesLabels(), groups);

        for (int tab : {1, 0}) {
            showTab(f, tab);
            const auto& items = tab == 1 ? f.barLabels() : f.pieLabels();
            QChart* chart = tab == 1 ? f.barChart() : f.pieChart();
            QTRY_VERIFY_WITH_TIMEOUT(!shown(items).texts.isEmpty(), 60000);
            const ShownLabels s = shown(items);
            QVERIFY2(overlap(s.rects, s.texts).isEmpty(), qPrintable(overlap(s.rects, s.texts)));
            for (const QRectF& rect : s.rects)
                QVERIFY(chart->plotArea().contains(rect));
        }
        // The largest bar (the last of the sevens: 7 × the base + 55) has its label.
        const QString largest = f.valueText(Q_INT64_C(345240783400) * 7 + 55);
        QVERIFY2(shown(f.barLabels()).texts.contains(largest),
                 qPrintable(shown(f.barLabels()).texts.join(QLatin1Char(','))));
        // Shrunk, the labels are laid out again for the smaller plot.
        f.resize(500, 400);
        QTRY_VERIFY_WITH_TIMEOUT(f.pieChart()->plotArea().width() < 400, 60000);
        const ShownLabels s = shown(f.pieLabels());
        QVERIFY2(overlap(s.rects, s.texts).isEmpty(), qPrintable(overlap(s.rects, s.texts)));
    }

    // 保存图片: a bitmap on white, the suffix added when missing. A picture
    // already there under the final name is asked about: 否 keeps it and
    // brings the dialog back (cancelled here), 是 replaces it.
    void savePicture_data() {
        QTest::addColumn<QString>("there"); // "", or the answer: "yes", "no"
        QTest::newRow("new file") << "";
        QTest::newRow("there, 是") << "yes";
        QTest::newRow("there, 否") << "no";
    }
    void savePicture() {
        QFETCH(QString, there);
        TestDb t;
        addAsset({QStringLiteral("ZC1"), QStringLiteral("甲"), QStringLiteral("A")});
        addAsset({QStringLiteral("ZC2"), QStringLiteral("甲"), QStringLiteral("B")});
        Tfrmzcsltjfx f;
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("chart.bmp"));
        if (!there.isEmpty()) {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the user's picture");
            t.messages().answer(there == QLatin1String("yes") ? QMessageBox::Yes : QMessageBox::No);
        }
        ModalRecorder modal([&](QDialog* d) {
            auto* fd = qobject_cast<QFileDialog*>(d);
            if (!fd || (!fd->selectedFiles().isEmpty() && fd->selectedFiles().constFirst() == target))
                return int(QDialog::Rejected); // shown again after 否: cancelled
            fd->selectFile(dir.filePath(QStringLiteral("chart")));
            return int(QDialog::Accepted);
        });
        showTab(f, 1);
        const bool saved = f.CmdExportClick();
        QCOMPARE(saved, there != QLatin1String("no"));
        QCOMPARE(modal.opened.first(), QStringLiteral("SavePictureDialog1"));
        QCOMPARE(modal.opened.size(), there == QLatin1String("no") ? 2 : 1);
        QCOMPARE(t.messages().texts(),
                 there.isEmpty() ? QStringList()
                                 : QStringList{QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(target)});
        if (saved) {
            QImage picture(target, "BMP");
            QVERIFY(!picture.isNull());
            QCOMPARE(picture.pixelColor(1, 1), QColor(Qt::white));
        } else {
            QFile kept(target);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("the user's picture"));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("chart.bmp")});
    }
};

QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
