// The list grid on a large register: first screen and the footer sums that
// follow it, sort by a money column, refresh keeping the current row, a
// modified row saved and shown, a new row located, the order of all keys by
// 资产名称 through the pinyin collation and through its sort keys, export of
// every row to .xlsx (with the longest pause of the window's thread), the
// same cells written with libxlsxwriter alone as the limit, and a screen
// reader's questions about the selection after Ctrl+A. Run on a
// data folder made by kvgdzc-gen (see docs/performance.md), one benchmark per
// run for its peak memory:
//   KV_BENCH_DATA=/tmp/kvbench build/bench/bench_grid --benchmark_filter=BM_FirstScreen
#include "core/printfloor.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "register/gridlayout.h"
#include "reports/report.h"
#include "reports/reportrender.h"
#include "widgets/datagrid.h"
#include "widgets/exportgrid.h"
#include "widgets/gridpreview.h"
#include "widgets/gridprinter.h"
#include "widgets/printbeside.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPageLayout>
#include <QPrinter>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <xlsxwriter.h>

#include <optional>
#include <variant>

namespace {

const QString AssetQuery = QStringLiteral("SELECT * FROM zcinfo");

// A folder of a benchmark's own for the files it writes, removed with it,
// and in it a name never used before for each file: nothing stands at the
// name, so no question about replacing a file waits for an answer.
class OutFolder {
  public:
    OutFolder() {
        if (!m_dir.isValid()) qFatal("no temporary folder for the benchmark's files");
    }
    QString fresh(const char* name) {
        return m_dir.filePath(QStringLiteral("%1-%2").arg(++m_files).arg(QString::fromLatin1(name)));
    }

  private:
    QTemporaryDir m_dir;
    int m_files = 0;
};

// The asset grid as the main window sets it up.
void setUpAssetGrid(DataGrid& g) {
    SqlGridModel* m = g.model();
    m->setSchemaTable(QStringLiteral("zcinfo"));
    m->setKeyField(QStringLiteral("id"));
    m->setFooter(QStringLiteral("zcbh"), {FooterKind::Text, QStringLiteral("数据记录："), Qt::AlignRight});
    m->setFooter(QStringLiteral("zcmc"), {FooterKind::Count, QStringLiteral("%1")});
    for (const char* f : {"zcsl", "yz", "ljzj", "jz"})
        m->setFooter(QString::fromLatin1(f), {FooterKind::Sum, {}});
    LoadGridLayout(&g, QStringLiteral("zcinfo"));
    g.resize(1280, 800);
    g.show();
}

// Peak resident memory of the process so far (run one benchmark per process).
void recordPeak(benchmark::State& state) {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_MiB"] = double(u.ru_maxrss) / 1024.0;
}

// Waits (events delivered) until the footer's figures and any row being
// located have arrived from the other thread.
void settle(DataGrid& g) {
    while (g.model()->totalsPending() || g.model()->locatePending())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents();
}

// New grid, layout, query, first screen painted (the footer may still be
// counting on the other thread).
void BM_FirstScreen(benchmark::State& state) {
    for (auto _ : state) {
        DataGrid g;
        setUpAssetGrid(g);
        g.setQuery(DM->ADOC1(), AssetQuery);
        benchmark::DoNotOptimize(g.grab());
        state.PauseTiming();
        settle(g);
        state.ResumeTiming();
    }
    recordPeak(state);
}

// The same until the footer shows the count and sums.
void BM_FirstScreenWithFooter(benchmark::State& state) {
    for (auto _ : state) {
        DataGrid g;
        setUpAssetGrid(g);
        g.setQuery(DM->ADOC1(), AssetQuery);
        benchmark::DoNotOptimize(g.grab());
        settle(g);
        benchmark::DoNotOptimize(g.footerText(QStringLiteral("yz")));
    }
    recordPeak(state);
}

// Title click on 原值 with a current row deep in the list: first screen
// painted, then (second figure) the current row found again.
void sortByMoney(benchmark::State& state, bool untilCurrent) {
    DataGrid g;
    setUpAssetGrid(g);
    g.setQuery(DM->ADOC1(), AssetQuery);
    settle(g);
    const int yz = g.model()->columnOf(QStringLiteral("yz"));
    g.setCurrentRow(5000); // the current asset stays current: located again after each sort
    const QVariant key = g.currentKey();
    for (auto _ : state) {
        g.sortByTitle(yz); // alternates ascending and descending
        benchmark::DoNotOptimize(g.grab());
        if (untilCurrent) settle(g);
        state.PauseTiming();
        settle(g);
        if (g.currentKey() != key) state.SkipWithError("current row lost");
        state.ResumeTiming();
    }
    recordPeak(state);
}
void BM_SortByMoneyColumn(benchmark::State& state) {
    sortByMoney(state, false);
}
void BM_SortByMoneyColumnUntilCurrent(benchmark::State& state) {
    sortByMoney(state, true);
}

// Refresh keeping the current row (deep in the list): until the footer and
// the current row are back.
void BM_RefreshKeepingCurrent(benchmark::State& state) {
    DataGrid g;
    setUpAssetGrid(g);
    g.setQuery(DM->ADOC1(), AssetQuery);
    settle(g);
    g.setCurrentRow(g.rowCount() / 2);
    const QVariant key = g.currentKey();
    for (auto _ : state) {
        g.refresh();
        settle(g);
        benchmark::DoNotOptimize(g.grab());
    }
    if (g.currentKey() != key) state.SkipWithError("current row lost");
    recordPeak(state);
}

// A modify saved and shown: the row's cost changes in the database, the
// grid reads it back by key and moves its footer by the difference.
void BM_ModifySaved(benchmark::State& state) {
    DataGrid g;
    setUpAssetGrid(g);
    g.setQuery(DM->ADOC1(), AssetQuery);
    settle(g);
    g.setCurrentRow(qMin(100, g.rowCount() - 1));
    const QVariant key = g.currentKey();
    qint64 cost = g.currentValue(QStringLiteral("yz")).toLongLong();
    for (auto _ : state) {
        cost += 10000;
        Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE zcinfo SET yz=?, jz=? WHERE id=?"), {cost, cost, key});
        g.updateRow(key);
        settle(g);
        g.view()->viewport()->repaint();
    }
    if (g.currentKey() != key) state.SkipWithError("current row lost");
    // The footer moved by the differences equals a fresh aggregate.
    DataGrid fresh;
    setUpAssetGrid(fresh);
    fresh.setQuery(DM->ADOC1(), AssetQuery);
    fresh.model()->waitForTotals();
    for (const char* f : {"zcmc", "zcsl", "yz", "ljzj", "jz"})
        if (g.footerText(QString::fromLatin1(f)) != fresh.footerText(QString::fromLatin1(f)))
            state.SkipWithError("footer differs from a fresh aggregate");
    recordPeak(state);
}

// Title sort on 资产编号 and on 资产名称 with no current row: first screen.
void sortBy(benchmark::State& state, const char* field) {
    DataGrid g;
    setUpAssetGrid(g);
    g.setQuery(DM->ADOC1(), AssetQuery);
    settle(g);
    const int column = g.model()->columnOf(QString::fromLatin1(field));
    for (auto _ : state) {
        g.clearSelection();
        g.view()->setCurrentIndex({});
        g.sortByTitle(column);
        benchmark::DoNotOptimize(g.grab());
    }
    recordPeak(state);
}
void BM_SortByCode(benchmark::State& state) {
    sortBy(state, "zcbh");
}
void BM_SortByName(benchmark::State& state) {
    sortBy(state, "zcmc");
}
void BM_SortByDate(benchmark::State& state) {
    sortBy(state, "gzrq");
}

// Every key of the register in pinyin order of 资产名称, as a sorted list with
// a current row reads them: by the collation (SQLite compares through ICU
// about n log n times) and by sort keys (one ICU key per row, then byte
// comparisons), which the grid uses.
void keysInNameOrder(benchmark::State& state, const char* order) {
    const QString sql =
        QStringLiteral("SELECT id FROM (%1) ORDER BY %2, id").arg(AssetQuery, QLatin1String(order));
    for (auto _ : state) {
        QSqlQuery q = Sql::exec(DM->ADOC1(), sql);
        qint64 n = 0;
        while (q.next())
            ++n;
        benchmark::DoNotOptimize(n);
    }
}
void BM_KeysByNameCollation(benchmark::State& state) {
    keysInNameOrder(state, "zcmc COLLATE PINYIN");
}
void BM_KeysByNameSortKeys(benchmark::State& state) {
    keysInNameOrder(state, "PINYIN_KEY(zcmc)");
}

// The export of every row; a timer on the window's thread measures the
// longest time between two of its ticks (the window's longest pause).
void BM_ExportGrid(benchmark::State& state) {
    DataGrid g;
    setUpAssetGrid(g);
    g.setQuery(DM->ADOC1(), AssetQuery);
    settle(g);
    int rows = 0;
    qint64 longest = 0;
    QElapsedTimer since;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = qMax(longest, since.restart()); });
    OutFolder out;
    for (auto _ : state) {
        TDBGridToExcel x;
        x.FileName = out.fresh("export.xlsx");
        since.start();
        tick.start(10);
        rows = x.ExportGrid(&g);
        tick.stop();
        longest = qMax(longest, since.elapsed());
    }
    state.counters["rows"] = rows;
    state.counters["columns"] = double(g.visibleColumns().size());
    state.counters["longest_pause_ms"] = double(longest);
    recordPeak(state);
}

// The printout of every row to a PDF printer, measured, read, laid out and
// painted on the other thread; the timer on the window's thread measures its
// longest pause as for the export. `orientation` unset: the orientation the
// list command opens on, the printer's own (portrait) unless its text would
// print below the floor there, the 41 columns then turned to landscape.
void printGrid(benchmark::State& state, std::optional<QPageLayout::Orientation> orientation) {
    DataGrid g;
    setUpAssetGrid(g);
    g.setQuery(DM->ADOC1(), AssetQuery);
    settle(g);
    int pages = 0;
    qreal points = 0;
    qint64 longest = 0;
    QElapsedTimer since;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = qMax(longest, since.restart()); });
    OutFolder out;
    for (auto _ : state) {
        const GridPrintJob job = GridPrintJob::forPrinting(&g, QStringLiteral("资产列表"), true);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.fresh("print.pdf"));
        if (orientation) printer.setPageOrientation(*orientation);
        since.start();
        tick.start(10);
        const PrintBeside::Result result = PrintBeside::run(
            &printer, &g, QStringLiteral("打印"), [&](QPrinter* device, const PrintBeside::Progress& progress) {
                GridPrintJob measured = job;
                if (!GridPrinter::measure(measured, progress)) return false;
                const auto largest = [&] {
                    return GridPrinter::largestPoints(measured, device, QRectF(0, 0, device->width(), device->height()));
                };
                if (!orientation && largest() < PrintFloor::MinPoints) {
                    device->setPageOrientation(QPageLayout::Landscape);
                    if (largest() < PrintFloor::MinPoints) device->setPageOrientation(QPageLayout::Portrait);
                }
                points = largest();
                return GridPrinter::print(measured, device, [&](int done, int total) {
                    pages = total;
                    return progress(done, total);
                });
            });
        tick.stop();
        longest = qMax(longest, since.elapsed());
        if (result != PrintBeside::Result::Printed) state.SkipWithError("the list was not printed");
    }
    state.counters["pages"] = pages;
    state.counters["largest_points"] = points;
    state.counters["longest_pause_ms"] = double(longest);
    recordPeak(state);
}
void BM_PrintGrid(benchmark::State& state) {
    printGrid(state, std::nullopt);
}
void BM_PrintGridLandscape(benchmark::State& state) {
    printGrid(state, QPageLayout::Landscape);
}

// The list preview of every row as the command opens it: the texts
// measured and the rows laid out on a thread of their own under the
// progress, then the first, the last and a middle page shown, each read
// (its rows alone) and painted beside the window. Counted: the pages, the
// preparation's time, the longest a page took from being asked for to
// showing, and the longest pause of the window's thread (the longest gap of
// a 5 ms timer) from the preparation to the last page shown.
void BM_PrintGridPreview(benchmark::State& state) {
    DataGrid g;
    setUpAssetGrid(g);
    g.setQuery(DM->ADOC1(), AssetQuery);
    settle(g);
    int pages = 0;
    qint64 prepared = 0;
    qint64 slowestPage = 0;
    qint64 longest = 0;
    QElapsedTimer since;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = qMax(longest, since.restart()); });
    for (auto _ : state) {
        GridPrintDocument document(GridPrintJob::forPrinting(&g, QStringLiteral("资产列表"), true));
        since.start();
        tick.start(5);
        QElapsedTimer preparing;
        preparing.start();
        if (!document.layOutFirst(GridPrintDocument::defaultPageLayout(), &g)) qFatal("the list was not laid out");
        prepared = preparing.elapsed();
        PagePreview preview(&g);
        preview.setDocument(&document);
        preview.show();
        pages = preview.pageCount();
        for (int page : {0, pages - 1, pages / 2}) {
            QElapsedTimer showing;
            showing.start();
            preview.setPage(page);
            if (!preview.isPageShown()) {
                QEventLoop loop;
                QObject::connect(&preview, &PagePreview::pageShown, &loop, &QEventLoop::quit);
                loop.exec();
            }
            slowestPage = qMax(slowestPage, showing.elapsed());
        }
        tick.stop();
        longest = qMax(longest, since.elapsed());
    }
    state.counters["pages"] = pages;
    state.counters["prepare_ms"] = double(prepared);
    state.counters["slowest_page_ms"] = double(slowestPage);
    state.counters["longest_pause_ms"] = double(longest);
    recordPeak(state);
}

// The choice of the printout's size: a list whose columns fit the page at
// 9 pt (ten of the asset grid's columns, every text on one line) is laid
// out at every size from 9 pt down to 6.5 pt and the one with the fewest
// pages kept (range(0) == 0), against one size laid out (range(0) == 1, the
// work a table that fits did before every size was tried). The texts are
// measured once, before the timing, as the preview measures them once.
void BM_PrintLayoutSizes(benchmark::State& state) {
    DataGrid g;
    setUpAssetGrid(g);
    g.setQuery(DM->ADOC1(), AssetQuery);
    settle(g);
    const QStringList shown{QStringLiteral("zcbh"), QStringLiteral("zcmc"), QStringLiteral("ggxh"),
                            QStringLiteral("zcfl"), QStringLiteral("sybm"), QStringLiteral("cfdd"),
                            QStringLiteral("bgry"), QStringLiteral("gzrq"), QStringLiteral("yz"),
                            QStringLiteral("zcsl")};
    QList<GridColumn> columns = g.columns();
    for (GridColumn& c : columns)
        c.visible = shown.contains(c.field);
    g.setColumns(columns);
    GridPrintJob job = GridPrintJob::forPrinting(&g, QStringLiteral("资产列表"), true);
    if (!GridPrinter::measure(job)) qFatal("the list was not measured");
    if (state.range(0) == 1) job.bodyPoints = 9;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    GridPrintLayout l;
    for (auto _ : state)
        l = GridPrinter::layout(job, &printer, QRectF(0, 0, printer.width(), printer.height()));
    state.counters["pages"] = double(l.pages.size());
    state.counters["points"] = l.scale * 9;
    recordPeak(state);
}

// The yardstick of the list printout: the same assets as the report
// engine's grouped list (code, name, department and 原值, subtotals per
// department), laid out and written to PDF in the same run. The list
// printout of every column is held to within three times its time.
void BM_GroupedReportToPdf(benchmark::State& state) {
    QFile f(QStringLiteral(":/examples/example_group.rmf"));
    if (!f.open(QIODevice::ReadOnly)) qFatal("example template missing");
    const QByteArray xml = f.readAll();
    int pages = 0;
    OutFolder out;
    for (auto _ : state) {
        Report r;
        QString error;
        if (!r.loadData(xml, &error)) qFatal("%s", qPrintable(error));
        r.setText(QStringLiteral("Meo_Name"), QStringLiteral("编制单位：测试单位"));
        r.setDataSource(QStringLiteral("RMDBDataSet1"),
                        std::make_shared<QueryDataSource>(
                            DM->ADOC1(), QStringLiteral("select zcbh, zcmc, sybm, yz from zcinfo order by sybm, zcbh"),
                            QVariantList{}, QStringList{"zcinfo"}));
        const PreparedReport p = r.prepare();
        pages = p.pageCount();
        if (ReportRender::exportPdf(p, out.fresh("grouped.pdf")) != PrintBeside::Result::Printed)
            qFatal("the PDF file could not be written");
    }
    state.counters["pages"] = pages;
    recordPeak(state);
}

// The limit: the same cells, already in memory, written by libxlsxwriter in
// constant-memory mode with the same formats per kind, no grid and no model.
void BM_RawLibxlsxwriter(benchmark::State& state) {
    DataGrid g;
    setUpAssetGrid(g);
    const QList<GridColumn> cols = g.visibleColumns();
    QStringList fields;
    for (const GridColumn& c : cols)
        fields << Sql::ident(c.field);
    using Cell = std::variant<std::monostate, double, QByteArray>;
    std::vector<std::vector<Cell>> cells;
    QSqlQuery q = Sql::exec(DM->ADOC1(), QStringLiteral("SELECT %1 FROM zcinfo").arg(fields.join(',')));
    std::vector<GridFormat> kinds;
    for (const GridColumn& c : cols)
        kinds.push_back(g.model()->format(c.field));
    while (q.next()) {
        std::vector<Cell> row(cols.size());
        for (int c = 0; c < cols.size(); ++c) {
            const QVariant v = q.value(c);
            if (v.isNull()) continue;
            if (kinds[c] == GridFormat::Text)
                row[c] = v.toString().toUtf8();
            else
                row[c] = kinds[c] == GridFormat::Integer ? v.toDouble() : v.toDouble() / 10000;
        }
        cells.push_back(std::move(row));
    }
    OutFolder out;
    for (auto _ : state) {
        lxw_workbook_options o{};
        o.constant_memory = LXW_TRUE;
        lxw_workbook* wb = workbook_new_opt(out.fresh("raw.xlsx").toUtf8().constData(), &o);
        lxw_format* text = workbook_add_format(wb);
        format_set_num_format(text, "@");
        format_set_border(text, LXW_BORDER_THIN);
        lxw_format* number = workbook_add_format(wb);
        format_set_num_format(number, "0.00");
        format_set_border(number, LXW_BORDER_THIN);
        lxw_worksheet* ws = nullptr;
        lxw_row_t r = 0;
        for (const auto& row : cells) {
            if (!ws || r == 65536) {
                ws = workbook_add_worksheet(wb, nullptr);
                for (int c = 0; c < cols.size(); ++c)
                    worksheet_write_string(ws, 0, lxw_col_t(c), cols[c].caption.toUtf8().constData(), text);
                r = 1;
            }
            for (size_t c = 0; c < row.size(); ++c) {
                if (const auto* d = std::get_if<double>(&row[c]))
                    worksheet_write_number(ws, r, lxw_col_t(c), *d, number);
                else if (const auto* s = std::get_if<QByteArray>(&row[c]))
                    worksheet_write_string(ws, r, lxw_col_t(c), s->constData(), text);
            }
            ++r;
        }
        workbook_close(wb);
    }
    state.counters["rows"] = double(cells.size());
}

// What a screen reader asks of the list after Ctrl+A (AT-SPI nSelectedRows,
// GetSelectedRows, nSelectedColumns), through the grid's table interface:
// one question an iteration, each a pause of the window's thread.
enum class SelectionQuestion { RowCount, Rows, CellCount, Columns };
void selectionAsRead(benchmark::State& state, SelectionQuestion question) {
    DataGrid g;
    setUpAssetGrid(g);
    g.setQuery(DM->ADOC1(), AssetQuery);
    settle(g);
    g.view()->setFocus();
    QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QApplication::sendEvent(g.view(), &ctrlA);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(g.view());
    QAccessibleTableInterface* table = iface ? iface->tableInterface() : nullptr;
    if (!table || table->selectedRowCount() != g.rowCount()) {
        state.SkipWithError("Ctrl+A did not select every row");
        return;
    }
    for (auto _ : state) {
        switch (question) {
        case SelectionQuestion::RowCount:
            benchmark::DoNotOptimize(table->selectedRowCount());
            break;
        case SelectionQuestion::Rows:
            benchmark::DoNotOptimize(table->selectedRows());
            break;
        case SelectionQuestion::CellCount:
            benchmark::DoNotOptimize(table->selectedCellCount());
            break;
        case SelectionQuestion::Columns:
            benchmark::DoNotOptimize(table->selectedColumns());
            break;
        }
    }
    state.counters["rows"] = g.rowCount();
    recordPeak(state);
}
void BM_SelectedRowCountAfterSelectAll(benchmark::State& state) {
    selectionAsRead(state, SelectionQuestion::RowCount);
}
void BM_SelectedRowsAfterSelectAll(benchmark::State& state) {
    selectionAsRead(state, SelectionQuestion::Rows);
}
void BM_SelectedCellCountAfterSelectAll(benchmark::State& state) {
    selectionAsRead(state, SelectionQuestion::CellCount);
}
void BM_SelectedColumnsAfterSelectAll(benchmark::State& state) {
    selectionAsRead(state, SelectionQuestion::Columns);
}

// The far case of many ranges: every other row selected (50,000 ranges, as
// many Ctrl+clicks), the selected rows asked for.
void BM_SelectedRowsEveryOtherRow(benchmark::State& state) {
    DataGrid g;
    setUpAssetGrid(g);
    g.setQuery(DM->ADOC1(), AssetQuery);
    settle(g);
    QItemSelection every;
    for (int row = 0; row < g.rowCount(); row += 2)
        every.select(g.model()->index(row, 0), g.model()->index(row, g.model()->columnCount() - 1));
    g.view()->selectionModel()->select(every, QItemSelectionModel::ClearAndSelect);
    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(g.view())->tableInterface();
    if (table->selectedRowCount() != (g.rowCount() + 1) / 2) {
        state.SkipWithError("not every other row selected");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(table->selectedRows());
    state.counters["ranges"] = double(every.size());
    recordPeak(state);
}

BENCHMARK(BM_FirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstScreenWithFooter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByMoneyColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByMoneyColumnUntilCurrent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshKeepingCurrent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModifySaved)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeysByNameCollation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeysByNameSortKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportGrid)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GroupedReportToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PrintGrid)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PrintGridLandscape)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PrintGridPreview)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PrintLayoutSizes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawLibxlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SelectedRowCountAfterSelectAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectedRowsAfterSelectAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectedCellCountAfterSelectAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectedColumnsAfterSelectAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectedRowsEveryOtherRow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(reports);
    const QString dir = qEnvironmentVariable("KV_BENCH_DATA");
    if (dir.isEmpty()) qFatal("set KV_BENCH_DATA to a data folder made by kvgdzc-gen");
    TDM dm(dir);
    QString error;
    if (!dm.DataModuleCreate(&error)) qFatal("%s", qPrintable(error));
    DM = &dm;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DM = nullptr;
    return 0;
}
