// The statistics charts and the grouped report on a data folder made by the
// generator (100,000 assets):
//   build/tools/kvgdzc-gen --data-dir /tmp/kvbench --assets 100000
//   KV_BENCH_DATA=/tmp/kvbench QT_QPA_PLATFORM=offscreen build/bench/bench_statistics
// Charts: the register's totals, and per grouping the statement with its
// fill of both charts (form open, grouping chosen). Grouped report: all
// assets by 使用部门, read, laid out on pages and written to PDF.
#include "db/kvdata.h"
#include "reports/chartstats.h"
#include "reports/groupedreport.h"
#include "reports/report.h"
#include "reports/reportrender.h"
#include "reports/zcsltjfx.h"

#include <QApplication>
#include <QBarSeries>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include "benchutil.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ChartTotals(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ChartStats::readTotals(DM->ADOC1()));
}

// The form's list row of a grouping.
int rowOf(const QString& column) {
    const QList<ChartGrouping> g = ChartStats::groupings(DM->ADOC1());
    for (int i = 0; i < g.size(); ++i)
        if (g[i].column == column) return i;
    qFatal("no grouping %s", qPrintable(column));
}

// Choosing a grouping with a measure: the statement and both charts filled.
void BM_ChartFill(benchmark::State& state, const char* column, int measure) {
    Tfrmzcsltjfx form;
    auto* list = form.findChild<QListWidget*>(QStringLiteral("ListBox"));
    form.MeasureClick(ChartMeasure(measure));
    const int row = rowOf(QLatin1String(column));
    const int other = row == 0 ? 1 : 0;
    for (auto _ : state) {
        state.PauseTiming();
        list->setCurrentRow(other);
        state.ResumeTiming();
        list->setCurrentRow(row);
    }
    state.counters["groups"] = double(form.rows().size());
}

// The report's rows alone, ordered by 使用部门: every column, and the
// columns the shipped template reads.
void BM_GroupedRowsByDepartment(benchmark::State& state, bool templateColumns) {
    const Grouping& g = *GroupedReport::byColumn(QStringLiteral("sybm"));
    QStringList fields;
    if (templateColumns) {
        QFile f(QStringLiteral(":/reports/zcfz_sybm.rmf"));
        Report r;
        QString error;
        if (!f.open(QIODevice::ReadOnly) || !r.loadData(f.readAll(), &error)) qFatal("template missing");
        fields = r.fieldsRead(QStringLiteral("RMDBDataSet1"));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(GroupedReport::rows(g, g.allItem, true, fields)->rowCount());
    state.SetItemsProcessed(state.iterations() * 100000);
}

void BM_GroupedReportByDepartment(benchmark::State& state, bool pdf) {
    QTemporaryDir dir;
    QFile f(QStringLiteral(":/reports/zcfz_sybm.rmf"));
    if (!f.open(QIODevice::ReadOnly)) qFatal("template missing");
    const QByteArray xml = f.readAll();
    const Grouping& g = *GroupedReport::byColumn(QStringLiteral("sybm"));
    int pages = 0;
    for (auto _ : state) {
        Report r;
        QString error;
        if (!r.loadData(xml, &error)) qFatal("%s", qPrintable(error));
        r.setText(QStringLiteral("Meo_Name"), QStringLiteral("测试单位"));
        // As the print binds it: the columns the template reads.
        r.setDataSource(
            QStringLiteral("RMDBDataSet1"),
            GroupedReport::rows(g, g.allItem, true, r.fieldsRead(QStringLiteral("RMDBDataSet1"))));
        const PreparedReport p = r.prepare();
        pages = p.pageCount();
        if (pdf && ReportRender::exportPdf(p, dir.filePath(QStringLiteral("grouped.pdf"))) !=
                       PrintBeside::Result::Printed)
            qFatal("the PDF file could not be written");
    }
    state.SetItemsProcessed(state.iterations() * 100000);
    state.counters["pages"] = pages;
    state.counters["rss_MiB"] = double(rssKiB()) / 1024.0;
}

} // namespace

BENCHMARK(BM_ChartTotals)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChartFill, category_quantity, "zcfl", 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChartFill, department_cost, "sybm", 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChartFill, custodian_net, "bgry", 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChartFill, name_quantity, "zcmc", 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GroupedRowsByDepartment, every_column, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_GroupedRowsByDepartment, template_columns, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_GroupedReportByDepartment, prepare, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_GroupedReportByDepartment, to_pdf, true)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(templates);
    const QString dir = qEnvironmentVariable("KV_BENCH_DATA");
    if (dir.isEmpty()) qFatal("set KV_BENCH_DATA to a data folder made by kvgdzc-gen --assets 100000");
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
