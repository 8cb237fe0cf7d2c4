// The asset prints on 100,000 generated assets: the due-date query (the
// expired assets read into the report's data source) and the base-information
// table of the whole register prepared in full through its print command
// (query, shipped template, memos, every page laid out, the preview built).
//   build/tools/kvgdzc-gen --data-dir /tmp/kvbench --assets 100000
//   KV_BENCH_DATA=/tmp/kvbench QT_QPA_PLATFORM=offscreen build/bench/bench_assetprints
// Without KV_BENCH_DATA it generates its own 100,000 assets the same way.
// The labels of the whole asset list (sorted by 原值 as a user would) are
// read and laid out on a thread of their own: the longest pause of the
// window's thread and the peak memory are measured (run it alone for the
// peak: --benchmark_filter=BM_ListLabelsPrepared).
#include "core/modal.h"
#include "core/share.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "register/assetlist.h"
#include "reports/assetprints.h"
#include "reports/report.h"
#include "reports/reportpreview.h"
#include "reports/templateregistry.h"
#include "widgets/datagrid.h"

#include <QApplication>

#include "benchutil.h"

#include <benchmark/benchmark.h>

namespace {

// What the due-date command reads before its preview: the no-row test
// (counted by the database) and the expired assets with the columns the
// shipped template shows.
void BM_DueDateQuery(benchmark::State& state) {
    Report r;
    QString error;
    if (!r.load(PrintFromTemplate::templatePath(QStringLiteral("zcdqinfo")), &error))
        qFatal("%s", qPrintable(error));
    const QStringList fields = r.fieldsRead(QStringLiteral("RMDBDataSet1"));
    int rows = 0;
    for (auto _ : state) {
        auto data = std::make_unique<AssetReportData>(nullptr);
        if (data->expiredCount() == 0) state.SkipWithError("nothing expired");
        rows = data->expiredAssets(fields)->rowCount();
        // The rows are freed when the preview has closed, not before it opens.
        state.PauseTiming();
        data.reset();
        state.ResumeTiming();
    }
    state.counters["expired"] = rows;
    state.counters["columns"] = fields.size();
    state.counters["rss_MiB"] = double(rssKiB()) / 1024.0;
}

// Only the statement, the rows counted by the database.
void BM_DueDateCount(benchmark::State& state) {
    int rows = 0;
    for (auto _ : state)
        rows = AssetReportData(nullptr).expiredCount();
    state.counters["expired"] = rows;
}

// A print command's preparation in full, up to the preview (not shown).
void prepared(benchmark::State& state, const QString& entry) {
    int pages = 0, rows = 0;
    Modal::setInterceptor([&](QDialog* d) {
        if (auto* p = qobject_cast<ReportPreview*>(d)) {
            pages = p->prepared().pageCount();
            rows = p->report()->dataSource(QStringLiteral("RMDBDataSet1"))->rowCount();
        }
        return int(QDialog::Rejected);
    });
    for (auto _ : state)
        if (!AssetPrints::run(entry, std::make_shared<AssetReportData>(nullptr)))
            state.SkipWithError("not printed");
    Modal::setInterceptor({});
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rows"] = rows;
    state.counters["pages"] = pages;
    state.counters["rss_MiB"] = double(rssKiB()) / 1024.0;
}

void BM_DueDateTablePrepared(benchmark::State& state) {
    prepared(state, QStringLiteral("Menu_tjbb_zcdq"));
}

// The base-information table needs a listed asset; the list is not read.
void BM_BaseInfoPrepared(benchmark::State& state) {
    int pages = 0, rows = 0;
    Modal::setInterceptor([&](QDialog* d) {
        if (auto* p = qobject_cast<ReportPreview*>(d)) {
            pages = p->prepared().pageCount();
            rows = p->report()->dataSource(QStringLiteral("RMDBDataSet1"))->rowCount();
        }
        return int(QDialog::Rejected);
    });
    for (auto _ : state) {
        auto data = std::make_shared<AssetReportData>(nullptr);
        PrintFromTemplate job(QStringLiteral("baseinfo"));
        AssetPrints::preparer(QStringLiteral("baseinfo"))(job, data);
        if (!job.run()) state.SkipWithError("not printed");
    }
    Modal::setInterceptor({});
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rows"] = rows;
    state.counters["pages"] = pages;
    state.counters["rss_MiB"] = double(rssKiB()) / 1024.0;
}

// The asset list's label print (资产标签, no barcode) over every listed
// asset, up to the preview (not shown).
void BM_ListLabelsPrepared(benchmark::State& state) {
    DataGrid grid;
    grid.resize(1280, 800);
    AssetList::setup(&grid);
    AssetList::showAll(&grid);
    grid.sortByTitle(grid.model()->columnOf(QStringLiteral("yz")));
    int pages = 0, rows = 0;
    qint64 pageBytes = 0;
    Modal::setInterceptor([&](QDialog* d) {
        if (auto* p = qobject_cast<ReportPreview*>(d)) {
            pages = p->prepared().pageCount();
            pageBytes = p->prepared().pageBytes();
            rows = p->report()->dataSource(QStringLiteral("RMDBDataSet1"))->rowCount();
        }
        return int(QDialog::Rejected);
    });
    PauseMeter pauses;
    for (auto _ : state) {
        pauses.start();
        if (!AssetPrints::run(QStringLiteral("Menu_tjbb_bq_all"), std::make_shared<AssetReportData>(&grid)))
            state.SkipWithError("not printed");
        pauses.stop();
    }
    Modal::setInterceptor({});
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rows"] = rows;
    state.counters["pages"] = pages;
    state.counters["longest_pause_ms"] = double(pauses.longestMs());
    state.counters["pages_MiB"] = double(pageBytes) / (1024.0 * 1024.0);
    state.counters["peak_MiB"] = peakMiB();
}

} // namespace

BENCHMARK(BM_DueDateQuery)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DueDateCount)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DueDateTablePrepared)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BaseInfoPrepared)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListLabelsPrepared)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::unique_ptr<BenchDataFolder> generated;
    std::unique_ptr<TDM> given;
    const QString dir = qEnvironmentVariable("KV_BENCH_DATA");
    if (dir.isEmpty()) {
        generated = std::make_unique<BenchDataFolder>(100000);
    } else {
        given = std::make_unique<TDM>(dir);
        QString error;
        if (!given->DataModuleCreate(&error)) qFatal("%s", qPrintable(error));
        DM = given.get();
    }
    QString error;
    if (!TemplateRegistry::layDown(DM->dataDir(), &error)) qFatal("%s", qPrintable(error));
    Session().CurrentCzy = QStringLiteral("系统管理员"); // holds every right
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DM = nullptr;
    return 0;
}
