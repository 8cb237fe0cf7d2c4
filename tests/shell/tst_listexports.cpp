// Every list of every window, exported and printed as the list commands do
// and read back: the workbook holds the rows, order and cells the grid
// shows, the printout read again on its own connection prints what the
// grid's rows print, and its pages, rendered, show every cell whole inside
// its rules in portrait and landscape. A list whose database file was moved away while the
// program runs refuses in the system's words and creates nothing.
#include "allforms.h"
#include "basedata/workbook.h"
#include "printedtable.h"
#include "core/openfile.h"
#include "db/generator.h"
#include "db/kvdata.h"
#include "db/money.h"
#include "db/sql.h"
#include "widgets/datagrid.h"
#include "widgets/exportgrid.h"
#include "widgets/gridmodel.h"
#include "widgets/gridpreview.h"
#include "widgets/gridprinter.h"
#include "widgets/listroutines.h"
#include "widgets/printbeside.h"

#include <QDir>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include <memory>

namespace {

// The lists of a window that show rows, on every page of its tab controls
// (a list may get its rows only when its page is shown).
QList<DataGrid*> listsWithRows(QWidget* window) {
    QList<DataGrid*> out;
    const auto collect = [&] {
        for (DataGrid* g : window->findChildren<DataGrid*>()) {
            g->model()->waitForTotals();
            if (!out.contains(g) && g->model()->hasQuery() && g->rowCount() > 0 &&
                !g->visibleColumns().isEmpty())
                out << g;
        }
    };
    collect();
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            collect();
        }
    return out;
}

// The window's command button whose caption starts with `caption`.
QAbstractButton* commandButton(QWidget* window, const QString& caption) {
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->text().trimmed().startsWith(caption) && b->isVisible()) return b;
    return nullptr;
}

// Codes of 32 characters with hyphens, as organisations number things.
namespace LongCodes {
const QString asset = QStringLiteral("BJHQ-GDZC-0000000000001250-2026A");
const QString item = QStringLiteral("BJHQ-DZYH-0000000000000001-2026B");
const QString barcode = QStringLiteral("6901-2345-6789-2012-3456-7890-12");
const QString supplier = QStringLiteral("GYS-BJHQ-000000000000000001-2026");
const QString note = QStringLiteral("RK-2025-0101-0001-BJHQ-GDZC-0001");
} // namespace LongCodes

// A data set in which most lists have rows: the windows' own examples
// (consumable items and notes among them) and generated assets, staff,
// transfers and disposals.
FormEnvPtr richFormEnv() {
    FormEnvPtr env = makeFormEnv();
    Generator::Options o;
    o.assets = 40;
    o.departments = 4;
    o.staff = 12;
    o.categories = 6;
    o.transfers = 10;
    o.disposed = 4;
    QString error;
    if (!Generator::fill(DM->dataDir(), o, &error)) qWarning("sample data: %s", qPrintable(error));
    // Wide values a printout must keep whole: amounts of fifteen digits
    // (the most a workbook's numbers hold to the cent), long models without
    // a space, barcodes, telephone and account numbers.
    const QSqlDatabase db = DM->ADOC1();
    Sql::exec(db,
              QStringLiteral("UPDATE zcinfo SET yz=?, jz=?, ggxh=? WHERE id IN "
                             "(SELECT id FROM zcinfo ORDER BY id LIMIT 2)"),
              {Money::fromText(QStringLiteral("987654321098.76")).toDb(),
               Money::fromText(QStringLiteral("876543210987.65")).toDb(),
               QStringLiteral("ThinkPad-X1-Carbon-Gen11-21HMCTO1WW")});
    // A model number far longer than any code with no place to break, a
    // forty-character name, and a transfer whose remark runs over pages.
    Sql::exec(db, QStringLiteral("UPDATE zcinfo SET ggxh=?, zcmc=? WHERE id = (SELECT id FROM zcinfo ORDER BY id LIMIT 1 OFFSET 2)"),
              {QStringLiteral("SN2026121400ABCDEFGHJKLMNPQRSTUVWXYZ0123"),
               QStringLiteral("北京市海淀区中关村科技园区管理委员会信息中心机房精密空调系统主机")});
    QString remark;
    for (int i = 0; remark.size() < 3000; ++i)
        remark += QStringLiteral("第%1次调拨：随机附件齐全，交接单编号DB-%2已签收。").arg(i + 1).arg(i + 1001);
    Sql::exec(db, QStringLiteral("UPDATE zc_db SET bz=? WHERE rowid = (SELECT min(rowid) FROM zc_db)"), {remark});
    Sql::exec(db, QStringLiteral("UPDATE dzyhp SET txm=?, ggxh=?"),
              {QStringLiteral("69012345678920123456"), QStringLiteral("A4/80g-500张/包")});
    // Codes of 32 characters joined by hyphens, which a printout must keep
    // on one line: an asset's, an item's and its barcode, wherever they
    // stand.
    const auto recode = [&](const QString& column, const QString& table, const QString& code) {
        const QString old = Sql::scalar(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid LIMIT 1")
                                                .arg(Sql::ident(column), Sql::ident(table)))
                                .toString();
        QSqlQuery tables = Sql::exec(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
        QStringList names;
        while (tables.next())
            names << tables.value(0).toString();
        for (const QString& t : names)
            if (Sql::exists(db, QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name=?"), {t, column}))
                Sql::exec(db, QStringLiteral("UPDATE %1 SET %2=? WHERE %2=?").arg(Sql::ident(t), Sql::ident(column)),
                          {code, old});
    };
    recode(QStringLiteral("zcbh"), QStringLiteral("zcinfo"), LongCodes::asset);
    recode(QStringLiteral("wpbh"), QStringLiteral("dzyhp"), LongCodes::item);
    Sql::exec(db, QStringLiteral("UPDATE dzyhp SET txm=? WHERE rowid=(SELECT min(rowid) FROM dzyhp)"),
              {LongCodes::barcode});
    for (int i = 1; i <= 2; ++i)
        Sql::exec(db,
                  QStringLiteral("INSERT INTO gyszl(bh,mc,pyjm,lxr,lxdh,sj,lxdz,yhzh,bz) VALUES(?,?,?,?,?,?,?,?,?)"),
                  {i == 1 ? LongCodes::supplier : QStringLiteral("GYS%1").arg(i, 4, 10, QLatin1Char('0')),
                   QStringLiteral("深圳市华强电子有限公司%1").arg(i),
                   QStringLiteral("SZHQDZYXGS"), QStringLiteral("王经理"), QStringLiteral("0755-86013388-8001"),
                   QStringLiteral("13912345678"), QStringLiteral("深圳市福田区华强北路1002号赛格广场45楼"),
                   QStringLiteral("6222021001122334455667"), QString()});
    // An inbound note on credit with its line and three payments.
    Sql::exec(db,
              QStringLiteral("INSERT INTO rkd(rkdh,rkrq,gysbh,gysmc,fkfs,rklx,yfje,yf,wfje,jsr,czy,bz) "
                             "VALUES(?,?,?,?,?,?,?,?,?,?,?,?)"),
              {LongCodes::note, QStringLiteral("2025-01-01"), LongCodes::supplier,
               QStringLiteral("深圳市华强电子有限公司1"), QStringLiteral("挂帐"), QStringLiteral("采购入库"),
               Money::fromText(QStringLiteral("9876543210.98")).toDb(),
               Money::fromText(QStringLiteral("3703703670.36")).toDb(),
               Money::fromText(QStringLiteral("6172839540.62")).toDb(), QStringLiteral("王经理"),
               QStringLiteral("系统管理员"), QString()});
    Sql::exec(db,
              QStringLiteral("INSERT INTO rkinfo(rkdh,wpbh,wpmc,ggxh,dw,dj,sl,zje,rkid_bak) VALUES(?,?,?,?,?,?,?,?,?)"),
              {LongCodes::note, LongCodes::item, QStringLiteral("复印纸"),
               QStringLiteral("A4/80g-500张/包"), QStringLiteral("包"), Money::fromText(QStringLiteral("98765.43")).toDb(),
               100000, Money::fromText(QStringLiteral("9876543210.98")).toDb(), QString()});
    const QStringList notes{LongCodes::note};
    for (int i = 1; i <= 3 && !notes.isEmpty(); ++i)
        Sql::exec(db,
                  QStringLiteral("INSERT INTO gysyfkinfo(fkdh,fkrq,rklx,gysbh,gysmc,fkje,jsr,czy,bz,rkdh) "
                                 "VALUES(?,?,?,?,?,?,?,?,?,?)"),
                  {QStringLiteral("FK20250101%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("2025-01-0%1").arg(i),
                   QStringLiteral("采购入库"), LongCodes::supplier, QStringLiteral("深圳市华强电子有限公司1"),
                   Money::fromText(QStringLiteral("1234567890.12")).toDb(), QStringLiteral("王经理"),
                   QStringLiteral("系统管理员"), i == 2 ? remark.left(400) : QString(), notes.first()});
    return env;
}

// Prints a job to a PDF file through the list preview's 保存为PDF: laid
// out for the paper in the orientation given, written on a thread of its
// own (the text layer repaired). The pages whose first row goes on from the
// page before go to `continued`.
bool printThroughPreview(const GridPrintJob& job, const QString& path, QPageLayout::Orientation orientation,
                         QSet<int>* continued = nullptr, QPageSize::PageSizeId paper = QPageSize::A4) {
    GridPrintDocument document(job);
    QPageLayout page(QPageSize(paper), orientation, GridPrintDocument::defaultPageLayout().margins());
    if (!document.layOut(page, nullptr)) return false;
    if (continued)
        for (int p = 0; p < document.layout().pages.size(); ++p)
            if (document.layout().pages[p].firstLine > 0) *continued << p;
    PagePreview preview;
    preview.setDocument(&document);
    return preview.savePdf(path);
}

// A cell as the grid shows it, and as a number where its column is one.
QString shownText(DataGrid* g, int row, const GridColumn& c) {
    SqlGridModel* m = g->model();
    return m->data(m->index(row, m->columnOf(c.field))).toString();
}

bool numeric(GridFormat f) {
    return f == GridFormat::Money || f == GridFormat::Yuan || f == GridFormat::Percent ||
           f == GridFormat::Real || f == GridFormat::Integer;
}

// The amount a shown text or a workbook cell stands for, to the cent.
Money amountOf(QString text) {
    text.remove(QChar(0xFFE5)).remove(QLatin1Char('%'));
    bool ok = false;
    const Money m = Money::fromText(text, &ok);
    if (!ok) qWarning("not an amount: %s", qPrintable(text));
    return m.rounded(2);
}

QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
            {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Prints a job to a PDF on a thread of its own, as the preview's painting
// does; the job's own rows or its list read again through a connection of
// that thread.
bool printToPdf(const GridPrintJob& job, const QString& path) {
    bool printed = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        try {
            printed = GridPrinter::print(job, &printer, [](int, int) { return true; });
        } catch (const DbError& e) {
            qWarning("printout failed: %s", qPrintable(e.message()));
        }
    }));
    thread->start();
    return thread->wait(120000) && printed;
}

} // namespace

// A window over the shared data set, shown with its lists filled (the
// depreciation list computed, the stocktaking list started). The main
// window takes the data module's shared asset list over (the window goes
// first): the windows after it get a data set of their own.
struct SharedWindow {
    SharedWindow(FormEnvPtr& env, const QString& form)
        : m_env(env), m_main(form == QLatin1String("TfrmMain")),
          modal([](QDialog*) { return int(QDialog::Rejected); }) {
        if (!env) env = richFormEnv();
        window.reset(formNamed(form)->make(*env));
        window->show();
        for (const char* fill : {"TBtnJszj", "TBtnCsh"})
            if (auto* b = window->findChild<QAbstractButton*>(QLatin1String(fill))) b->click();
    }
    ~SharedWindow() {
        window.reset();
        if (m_main) m_env.reset();
    }
    FormEnvPtr& m_env;
    const bool m_main;
    ModalRecorder modal;
    std::unique_ptr<QWidget> window;
};

class TestListExports : public QObject {
    Q_OBJECT
    // One data set for every window: they only read it.
    FormEnvPtr m_env;

  private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
    }

    // The repair list of 41 records, at the grid's own column widths,
    // prints on one page of A4 in landscape with every text on one line:
    // the room beyond the least widths goes to the texts that would wrap
    // (names, models, reasons), none of it to the columns whose texts
    // already fit (codes, dates, amounts, an empty 备注) while one wraps.
    // Run before the shared data set is made: it has a data set of its own.
    void repairListPrintsOnOnePage() {
        FormEnvPtr env = makeFormEnv();
        const QSqlDatabase db = DM->ADOC1();
        const QStringList names{QStringLiteral("联想昭阳商用笔记本电脑及扩展坞"), QStringLiteral("激光打印机"),
                                QStringLiteral("惠普彩色激光多功能一体机"), QStringLiteral("投影仪"),
                                QStringLiteral("办公室立式空调"), QStringLiteral("台式电脑")};
        const QStringList models{QStringLiteral("ThinkPad-X1-Carbon-Gen11"), QStringLiteral("LaserJet-M1005"),
                                 QStringLiteral("MFP-M479fdw"), QStringLiteral("EB-C760X"),
                                 QStringLiteral("KFR-72LW"), QStringLiteral("启天M4650")};
        const QStringList reasons{QStringLiteral("硬盘故障，系统无法启动，数据需要恢复"), QStringLiteral("卡纸"),
                                  QStringLiteral("定影器损坏，打印有黑线"), QStringLiteral("灯泡老化，画面昏暗"),
                                  QStringLiteral("不制冷"), QStringLiteral("电源故障")};
        const QStringList repairs{QStringLiteral("已修复，更换固态硬盘并重装系统"), QStringLiteral("已修"),
                                  QStringLiteral("更换定影组件后正常"), QStringLiteral("已换灯泡"),
                                  QStringLiteral("加氟后正常"), QStringLiteral("更换电源")};
        const QStringList parts{QStringLiteral("500G固态硬盘一块及数据线"), QString(), QStringLiteral("定影组件一套"),
                                QStringLiteral("原装灯泡一只"), QStringLiteral("R22制冷剂"), QStringLiteral("电源一个")};
        for (int i = 0; i < 40; ++i) {
            const int k = i % names.size();
            const QString code = QStringLiteral("ZC2024%1").arg(i + 1, 6, 10, QLatin1Char('0'));
            Sql::exec(db,
                      QStringLiteral("INSERT INTO zcinfo(zcbh, zcmc, ggxh, sybm, syqk) VALUES(?,?,?,?,?)"),
                      {code, names[k], models[k], QStringLiteral("信息技术部"), QStringLiteral("在用")});
            Sql::exec(db,
                      QStringLiteral("INSERT INTO zc_wx(zcbh, xlrq, xlyy, wxqk, wxfy, pjsm, pzr, bz) "
                                     "VALUES(?,?,?,?,?,?,?,'')"),
                      {code, QStringLiteral("2024-%1-15").arg(i % 12 + 1, 2, 10, QLatin1Char('0')), reasons[k],
                       repairs[k], Money::fromInt(100 + 37 * i).toDb(), parts[k], QStringLiteral("王经理")});
        }
        std::unique_ptr<QWidget> window(formNamed(QStringLiteral("Tfrmzcwx_info"))->make(*env));
        window->show();
        const QList<DataGrid*> lists = listsWithRows(window.get());
        QCOMPARE(lists.size(), 1);
        DataGrid* g = lists.first();
        QCOMPARE(g->rowCount(), 41);
        QCOMPARE(g->visibleColumns().size(), 12);
        GridPrintJob job = GridPrintJob::forPrinting(g, QStringLiteral("资产维修情况列表"), false);
        QVERIFY(GridPrinter::measure(job));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                          GridPrintDocument::defaultPageLayout().margins()));
        const GridPrintLayout l =
            GridPrinter::layout(job, &printer, QRectF(0, 0, printer.width(), printer.height()));
        QStringList widths;
        for (int c = 0; c < l.columnW.size(); ++c)
            widths << QStringLiteral("%1 %2/%3em")
                          .arg(job.columns[c].caption)
                          .arg((l.columnW[c] - 2 * l.pad) / l.em, 0, 'f', 1)
                          .arg(job.wholeEm[c], 0, 'f', 1);
        const QString said = QStringLiteral("%1pt, %2 pages: %3")
                                 .arg(l.scale * 9)
                                 .arg(l.pages.size())
                                 .arg(widths.join(QStringLiteral(", ")));
        QVERIFY2(l.pages.size() == 1, qPrintable(said));
        for (int c = 0; c < l.columnW.size(); ++c)
            QVERIFY2((l.columnW[c] - 2 * l.pad) / l.em >= job.wholeEm[c] - 1e-6, qPrintable(said));
        for (qreal h : l.pages[0].rowHeights)
            QVERIFY2(qAbs(h - (l.lineHeight + 2 * l.pad)) < 0.01, qPrintable(said));
    }

    void everyListReadsBackAsShown_data() {
        QTest::addColumn<QString>("form");
        for (const FormCase& c : allForms())
            QTest::newRow(c.name) << QString::fromLatin1(c.name);
    }

    void everyListReadsBackAsShown() {
        QFETCH(QString, form);
        const SharedWindow shown(m_env, form);
        const QList<DataGrid*> lists = listsWithRows(shown.window.get());
        if (lists.isEmpty()) QSKIP("no list with rows");
        QTemporaryDir out;
        for (int n = 0; n < lists.size(); ++n) {
            DataGrid* g = lists[n];
            const QList<GridColumn> columns = g->visibleColumns();

            // The workbook: a header block, then the rows in the grid's order.
            TDBGridToExcel exporter;
            exporter.FileName = out.filePath(QStringLiteral("list%1.xlsx").arg(n));
            QCOMPARE(exporter.ExportGrid(g), g->rowCount());
            WorkbookTable table;
            QString error;
            QVERIFY2(Workbook::read(exporter.FileName, &table, &error), qPrintable(error));
            QStringList captions;
            for (const GridColumn& c : columns)
                captions << c.caption;
            const int headerRows = layoutHeader(captions).levels - 1; // below the title row
            QCOMPARE(table.rows.size(), headerRows + g->rowCount());
            for (int r = 0; r < g->rowCount(); ++r)
                for (int c = 0; c < columns.size(); ++c) {
                    const QString shown = shownText(g, r, columns[c]);
                    const QString cell = table.cell(table.rows[headerRows + r], c);
                    const QString where = QStringLiteral("%1 row %2 %3: shown \"%4\", workbook \"%5\"")
                                              .arg(g->objectName())
                                              .arg(r)
                                              .arg(columns[c].caption, shown, cell);
                    if (numeric(g->model()->format(columns[c].field)) && !shown.isEmpty())
                        QVERIFY2(amountOf(shown) == amountOf(cell), qPrintable(where));
                    else
                        QVERIFY2(shown.trimmed() == cell.trimmed(), qPrintable(where));
                }

            // The printout: the list read again on the printing thread's
            // own connection prints what the grid's own rows print.
            GridPrintJob beside = GridPrintJob::forPrinting(g, QStringLiteral("列表"), true);
            GridPrintJob here = GridPrintJob::fromGrid(g, QStringLiteral("列表"), true);
            beside.printedAt = here.printedAt = QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3));
            const QString a = out.filePath(QStringLiteral("here%1.pdf").arg(n));
            const QString b = out.filePath(QStringLiteral("beside%1.pdf").arg(n));
            QVERIFY(printToPdf(here, a));
            QVERIFY2(printToPdf(beside, b), qPrintable(g->objectName()));
            QCOMPARE(pdfText(b), pdfText(a));
        }
    }

    // Every list printout as a reader sees it, on A4 in portrait and
    // landscape and on A5 in landscape: each page rendered, every cell's text
    // whole inside its rules, lines broken only where the Unicode rules allow,
    // and the cells reading as the grid shows them, row for row (captions on
    // every page, a row too tall for a page read on over the next, the footer
    // row after the last row).
    void everyPrintoutShowsEachCellWhole_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QPageSize::PageSizeId>("paper");
        for (const FormCase& c : allForms()) {
            QTest::addRow("%s, portrait", c.name) << QString::fromLatin1(c.name) << false << QPageSize::A4;
            QTest::addRow("%s, landscape", c.name) << QString::fromLatin1(c.name) << true << QPageSize::A4;
            QTest::addRow("%s, A5 landscape", c.name) << QString::fromLatin1(c.name) << true << QPageSize::A5;
        }
    }

    void everyPrintoutShowsEachCellWhole() {
        QFETCH(QString, form);
        QFETCH(bool, landscape);
        QFETCH(QPageSize::PageSizeId, paper);
        const SharedWindow shown(m_env, form);
        const QList<DataGrid*> lists = listsWithRows(shown.window.get());
        if (lists.isEmpty()) QSKIP("no list with rows");
        QTemporaryDir out;
        for (int n = 0; n < lists.size(); ++n) {
            DataGrid* g = lists[n];
            GridPrintJob job = GridPrintJob::forPrinting(g, QStringLiteral("列表"), true);
            job.printedAt = QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3));
            const QString pdf = out.filePath(QStringLiteral("list%1.pdf").arg(n));
            QSet<int> continued;
            QVERIFY(printThroughPreview(job, pdf, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                        &continued, paper));
            const PrintedTable printed = readPrintedTable(pdf);
            QVERIFY2(printed.read, qPrintable(pdf));
            QVERIFY2(printed.faults.isEmpty(), qPrintable(g->objectName() + QLatin1Char('\n') +
                                                           printed.faults.mid(0, 10).join(QLatin1Char('\n'))));

            const QList<GridColumn> columns = g->visibleColumns();
            QStringList captions;
            for (const GridColumn& c : columns)
                captions << printedForm(c.caption);
            for (const PrintedPage& page : printed.pages) {
                QCOMPARE(page.columns, int(columns.size()));
                for (int c = 0; c < columns.size(); ++c) {
                    QCOMPARE(printedForm(page.rows[0][c]), captions[c]);
                    QVERIFY(breaksWhereAReaderBreaks(columns[c].caption, page.rows[0][c]));
                }
            }
            QList<QStringList> shown;
            for (int r = 0; r < g->rowCount(); ++r) {
                QStringList row;
                for (const GridColumn& c : columns)
                    row << shownText(g, r, c);
                shown << row;
            }
            if (!job.footer.isEmpty()) shown << job.footer;
            const QList<QStringList> body = printed.bodyRows(continued);
            QCOMPARE(body.size(), shown.size());
            for (int r = 0; r < body.size(); ++r)
                for (int c = 0; c < columns.size(); ++c) {
                    const QString where = QStringLiteral("%1 row %2 %3: printed \"%4\", shown \"%5\"")
                                              .arg(g->objectName())
                                              .arg(r)
                                              .arg(columns[c].caption, body[r][c], shown[r][c]);
                    QVERIFY2(printedForm(body[r][c]) == printedForm(shown[r][c]), qPrintable(where));
                    QVERIFY2(breaksWhereAReaderBreaks(shown[r][c], body[r][c]), qPrintable(where));
                    if (GridPrinter::isCodeCaption(columns[c].caption))
                        QVERIFY2(!body[r][c].contains(QLatin1Char('\n')), qPrintable(where));
                }
        }
    }

    // Every list prints at the size, of 9 pt down to 6.5 pt in quarter
    // points, that takes the fewest pages as its layout breaks them, a tie
    // going to the larger size: in both orientations and on A5.
    void everyPrintoutTakesTheFewestPages_data() {
        QTest::addColumn<QString>("form");
        for (const FormCase& c : allForms())
            QTest::addRow("%s", c.name) << QString::fromLatin1(c.name);
    }

    void everyPrintoutTakesTheFewestPages() {
        QFETCH(QString, form);
        const SharedWindow shown(m_env, form);
        const QList<DataGrid*> lists = listsWithRows(shown.window.get());
        if (lists.isEmpty()) QSKIP("no list with rows");
        QPrinter printer(QPrinter::HighResolution);
        const QMarginsF margins = GridPrintDocument::defaultPageLayout().margins();
        for (DataGrid* g : lists) {
            GridPrintJob job = GridPrintJob::forPrinting(g, QStringLiteral("列表"), true);
            job.printedAt = QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3));
            QVERIFY(GridPrinter::measure(job));
            for (const QPageSize::PageSizeId paper : {QPageSize::A4, QPageSize::A5})
                for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
                    printer.setPageLayout(QPageLayout(QPageSize(paper), orientation, margins));
                    const QRectF page(0, 0, printer.width(), printer.height());
                    const GridPrintLayout chosen = GridPrinter::layout(job, &printer, page);
                    const FewestPages fewest = fewestPagesOfEverySize(job, &printer, page);
                    QVERIFY2(chosen.pages.size() == fewest.pages && qAbs(chosen.scale - fewest.scale) < 1e-9,
                             qPrintable(QStringLiteral("%1 %2 %3: chose %4pt:%5;%6")
                                            .arg(g->objectName())
                                            .arg(paper == QPageSize::A4 ? "A4" : "A5")
                                            .arg(orientation == QPageLayout::Portrait ? "portrait" : "landscape")
                                            .arg(chosen.scale * 9)
                                            .arg(chosen.pages.size())
                                            .arg(fewest.counts)));
                }
        }
    }

    // The data folder moved away while the program runs: the list still
    // shows, but its export and printout, reading on connections of their
    // own, say so in the system's words and make no new database there.
    void movedDatabaseRefusesAndCreatesNothing_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("wholeFolder"); // else the database file alone
        for (const char* form : {"Tfrmbmygzl", "Tfrmdzyhpgl", "Tfrmzcgl_zcdb_info"}) {
            QTest::addRow("%s, database file", form) << QString::fromLatin1(form) << false;
            QTest::addRow("%s, data folder", form) << QString::fromLatin1(form) << true;
        }
    }

    void movedDatabaseRefusesAndCreatesNothing() {
        QFETCH(QString, form);
        QFETCH(bool, wholeFolder);
        m_env.reset(); // a data set of its own, moved away
        FormEnvPtr env = makeFormEnv();
        TestDb& t = formEnvDb(*env);
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("list.xlsx"));
        TDBGridToExcel::setFileChooser([&](QWidget*) { return target; });
        OpenFile::setOpener([](const QString&) { return true; });
        ModalRecorder modal([](QDialog*) { return int(QDialog::Rejected); });
        std::unique_ptr<QWidget> window(formNamed(form)->make(*env));
        window->show();
        const QList<DataGrid*> lists = listsWithRows(window.get());
        QVERIFY(!lists.isEmpty());

        const QString data = wholeFolder ? DM->dataDir() : DM->mainPath();
        const QString moved =
            wholeFolder ? data + QStringLiteral("-moved") : elsewhere.filePath(QStringLiteral("kvgdzc.db"));
        QVERIFY(QDir().rename(data, moved));
        t.messages().clear();
        // The window's own 导出, and the list printout its 打印 menu offers.
        QAbstractButton* exportButton = commandButton(window.get(), QStringLiteral("导出"));
        QVERIFY(exportButton);
        exportButton->click();
        // The printout says it once and opens no empty preview.
        const qsizetype said = t.messages().messages.size();
        QVERIFY(!PrintGridList(lists.first(), listTexts(form + QStringLiteral(".DBGridEh1"))));
        QCOMPARE(t.messages().messages.size(), said + 1);
        QVERIFY(!modal.opened.contains(QStringLiteral("GridPrintPreview")));
        TDBGridToExcel::setFileChooser({});
        OpenFile::setOpener({});

        const bool created = QFileInfo::exists(data);
        QVERIFY(QDir().rename(moved, data)); // the data goes back, for the fixture's clean-up
        QVERIFY2(!created, "a new database was made where the old one was");
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(!t.messages().messages.isEmpty());
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        for (const QString& text : t.messages().texts()) {
            QVERIFY2(text.startsWith(QStringLiteral("数据库文件已被移动或删除")), qPrintable(text));
            QVERIFY2(!text.contains(latin), qPrintable(text));
        }
    }
};

QTEST_MAIN(TestListExports)
#include "tst_listexports.moc"
