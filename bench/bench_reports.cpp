// The report engine on 100,000 generated assets: 10,000 barcode labels to
// PDF (the example label sheet, Code 128, three across), and the grouped
// list with subtotals of all 100,000 assets, laid out and written to PDF,
// and prepared pages read back (a search over every page, a label page);
// the preview's PDF written beside the window's thread with its longest pause.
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

} // namespace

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
    BenchDataFolder data(qEnvironmentVariableIntValue("KV_BENCH_ASSETS") > 0
                             ? qEnvironmentVariableIntValue("KV_BENCH_ASSETS")
                             : 100000);
    g_dir = &data;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
