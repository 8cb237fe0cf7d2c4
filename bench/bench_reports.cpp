// The report engine on 100,000 generated assets: 10,000 barcode labels to
// PDF (the example label sheet, Code 128, three across), and the grouped
// list with subtotals of all 100,000 assets, laid out and written to PDF,
// and prepared pages read back (a search over every page, a label page);
// the preview's PDF written beside the window's thread with its longest
// pause; the base-information table laid out, and refused on papers too small.
//   QT_QPA_PLATFORM=offscreen build/bench/bench_reports
#include "db/generator.h"
#include "db/kvdata.h"
#include "reports/report.h"
#include "reports/reportpreview.h"
#include "reports/reportrender.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "benchutil.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {
BenchDataFolder* g_dir = nullptr;

Report exampleReport(const char* name, const QString& sql) {
    QFile f(QStringLiteral(":/examples/%1").arg(QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly)) qFatal("example template missing");
    Report r;
    QString error;
    if (!r.loadData(f.readAll(), &error)) qFatal("%s", qPrintable(error));
    r.setText(QStringLiteral("Meo_Name"), QStringLiteral("编制单位：测试单位"));
    r.setDataSource(
        QStringLiteral("RMDBDataSet1"),
        std::make_shared<QueryDataSource>(DM->ADOC1(), sql, QVariantList{}, QStringList{"zcinfo"}));
    return r;
}

// Peak resident memory of the process so far (run the benchmark alone to
// read it for that benchmark).
double peakMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

void toPdf(const PreparedReport& p) {
    if (ReportRender::exportPdf(p, g_dir->scratchPath() + QStringLiteral("/out.pdf")) !=
        PrintBeside::Result::Printed)
        qFatal("the PDF file could not be written");
}

const QString labelQuery = QStringLiteral("select zcbh, zcmc, sybm from zcinfo order by zcbh limit 10000");
const QString listQuery = QStringLiteral("select zcbh, zcmc, sybm, yz from zcinfo order by sybm, zcbh");

void BM_Labels10000ToPdf(benchmark::State& state) {
    int pages = 0;
    for (auto _ : state) {
        const PreparedReport p = exampleReport("example_labels.rmf", labelQuery).prepare();
        toPdf(p);
        pages = p.pageCount();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    state.counters["pages"] = pages;
    state.counters["rss_MiB"] = double(rssKiB()) / 1024.0;
}

void BM_GroupedList100000Prepare(benchmark::State& state) {
    int pages = 0;
    for (auto _ : state)
        pages = exampleReport("example_group.rmf", listQuery).prepare().pageCount();
    state.SetItemsProcessed(state.iterations() * 100000);
    state.counters["pages"] = pages;
    state.counters["rss_MiB"] = double(rssKiB()) / 1024.0;
}

void BM_GroupedList100000ToPdf(benchmark::State& state) {
    for (auto _ : state)
        toPdf(exampleReport("example_group.rmf", listQuery).prepare());
    state.SetItemsProcessed(state.iterations() * 100000);
    state.counters["rss_MiB"] = double(rssKiB()) / 1024.0;
}

// The preview's layout of the grouped list on its own thread
// (ReportPreview::prepare) while a 10 ms timer on the window's thread
// measures the longest gap between its ticks. The rows are read before,
// on the window's thread (read_ms). pages_MiB is what the pages hold,
// peak_MiB the process's peak so far (run this benchmark alone to read it
// for the preview).
void BM_GroupedListPreviewBeside(benchmark::State& state) {
    int pages = 0;
    qint64 longest = 0, read = 0, held = 0;
    QWidget owner;
    QElapsedTimer since;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = qMax(longest, since.restart()); });
    for (auto _ : state) {
        state.PauseTiming();
        QElapsedTimer r;
        r.start();
        const Report report = exampleReport("example_group.rmf", listQuery);
        read = r.elapsed();
        state.ResumeTiming();
        PreparedReport prepared;
        since.start();
        tick.start(10);
        ReportPreview::prepare(report, &owner, &prepared);
        tick.stop();
        longest = qMax(longest, since.elapsed());
        pages = prepared.pageCount();
        held = prepared.pageBytes();
    }
    state.counters["pages"] = pages;
    state.counters["pages_MiB"] = double(held) / (1024.0 * 1024.0);
    state.counters["read_ms"] = double(read);
    state.counters["longest_pause_ms"] = double(longest);
    state.counters["rss_MiB"] = double(rssKiB()) / 1024.0;
    state.counters["peak_MiB"] = peakMiB();
}

// Reading prepared pages back: a search for a text that is on no page
// decodes every page of the grouped list; a label sheet's pages decoded as
// the preview shows them (barcodes encoded again), per page.
void BM_GroupedListFindMissing(benchmark::State& state) {
    const PreparedReport p = exampleReport("example_group.rmf", listQuery).prepare();
    for (auto _ : state)
        benchmark::DoNotOptimize(p.findText(QStringLiteral("不在任何一页"), 0));
    state.counters["pages"] = p.pageCount();
}

void BM_LabelPageDecode(benchmark::State& state) {
    const PreparedReport p = exampleReport("example_labels.rmf", labelQuery).prepare();
    int page = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.page(page).items.size());
        page = (page + 1) % p.pageCount();
    }
}

// The preview's 保存为PDF of the grouped list, written on its own thread
// (ReportPreview::savePdf) while the 10 ms timer measures the window's
// longest pause; the layout before it is not timed.
void BM_GroupedListPdfBeside(benchmark::State& state) {
    QWidget owner;
    Report report = exampleReport("example_group.rmf", listQuery);
    PreparedReport prepared;
    ReportPreview::prepare(report, &owner, &prepared);
    ReportPreview preview(&report, std::move(prepared), &owner);
    PauseMeter pauses;
    const QString path = g_dir->scratchPath() + QStringLiteral("/beside.pdf");
    for (auto _ : state) {
        pauses.start();
        if (!preview.savePdf(path)) state.SkipWithError("not saved");
        pauses.stop();
    }
    state.SetItemsProcessed(state.iterations() *
                            report.dataSource(QStringLiteral("RMDBDataSet1"))->rowCount());
    state.counters["pages"] = preview.prepared().pageCount();
    state.counters["longest_pause_ms"] = double(pauses.longestMs());
    state.counters["peak_MiB"] = peakMiB();
}

// 固定资产基本信息表 (the shipped landscape template) over every asset, the
// first with a 24-character code, fitted to its cell on A4 landscape (its
// own paper, laid out: `laid_out`) below 4 pt on smaller ones. On A4
// portrait with 30 mm margins that code refuses the printout at the first
// row, and landscape with those margins prints it: the layout goes on to
// the last row, keeping no page, to know that the advice may name 横向. On
// A5 landscape portrait is smaller still: refused at once.
void BM_BaseInfoRefused(benchmark::State& state) {
    const QString query = QStringLiteral(
        "select case when zcbh = (select min(zcbh) from zcinfo) then 'ZC-20261231-000000000001' "
        "else zcbh end as zcbh, zcmc, ggxh, zcfl, sybm, bgry, cfdd, gzrq, zcsl, yz, ljzj "
        "from zcinfo order by zcbh");
    PageSetup page;
    page.width = 297;
    page.height = 210;
    page.landscape = true;
    if (state.range(0) == 1) {
        page = PageSetup{210, 297, QMarginsF(30, 30, 30, 30), false};
    } else if (state.range(0) == 2) {
        page.width = 210;
        page.height = 148;
    }
    PreparedReport p;
    for (auto _ : state) {
        state.PauseTiming();
        Report r;
        QString error;
        if (!r.load(QStringLiteral(":/reports/baseinfo.rmf"), &error)) qFatal("%s", qPrintable(error));
        r.setPageSetup(page);
        r.setDataSource(
            QStringLiteral("RMDBDataSet1"),
            std::make_shared<QueryDataSource>(DM->ADOC1(), query, QVariantList{}, QStringList{"zcinfo"}));
        state.ResumeTiming();
        p = r.prepare();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
    state.counters["laid_out"] = !p.tooSmall;
    state.counters["turn_advised"] = p.otherOrientationFits;
    state.counters["pages"] = p.pageCount();
}

} // namespace

BENCHMARK(BM_BaseInfoRefused)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Labels10000ToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GroupedList100000Prepare)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GroupedListPreviewBeside)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GroupedList100000ToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GroupedListPdfBeside)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GroupedListFindMissing)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LabelPageDecode)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(reports);
    Q_INIT_RESOURCE(templates);
    BenchDataFolder data(qEnvironmentVariableIntValue("KV_BENCH_ASSETS") > 0
                             ? qEnvironmentVariableIntValue("KV_BENCH_ASSETS")
                             : 100000);
    g_dir = &data;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
