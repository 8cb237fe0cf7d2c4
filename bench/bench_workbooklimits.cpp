// The workbook reader at and beyond its limits, with the peak resident
// memory of the process: a sheet of 129,000 rows of 23 inline cells (2.97
// million cells, 29.7 million characters: just inside the budget) read alone
// and through the asset import (refused at row 2), elements nested four
// million deep, and a sheet that unpacks to 1 GiB.
#include "basedata/importfromexcel.h"
#include "basedata/workbook.h"
#include "generatedpackage.h"
#include "register/assetimport.h"

#include <QCoreApplication>

#include <memory>

#include "benchutil.h"

#include <benchmark/benchmark.h>

namespace {
struct Files {
    BenchDataFolder folder;
    QString wide = folder.scratchPath() + QStringLiteral("/wide.xlsx");
    QString deep = folder.scratchPath() + QStringLiteral("/deep.xlsx");
    QString gib = folder.scratchPath() + QStringLiteral("/gib.xlsx");
    Files() {
        QStringList titles = AssetImportRules().titles();
        writeInlineWorkbook(wide, titles, 129'000, 23, QStringLiteral("abcdefghij"));
        writeGeneratedWorkbook(deep, {{}, "<worksheet><sheetData>", "<x>", 4'000'000});
        writeGeneratedWorkbook(
            gib, {{}, "<worksheet><sheetData>", "<x/>", 256LL * 1024 * 1024, "</sheetData></worksheet>"});
    }
};

std::unique_ptr<Files> g_files;

Files& files() {
    if (!g_files) g_files = std::make_unique<Files>();
    return *g_files;
}

// The peak resident memory of the process while it ran (the high-water
// mark is reset when `peak` is made) and how far that is above where it
// started.
void recordPeak(benchmark::State& state, const PeakMemory& peak) {
    state.counters["peak_MiB"] = double(peak.peakKb()) / 1024.0;
    state.counters["growth_MiB"] = double(peak.growthKb()) / 1024.0;
}

// Reads the workbook; `accepted`: whether the reader must accept it.
void readWorkbook(benchmark::State& state, const QString& path, bool accepted) {
    const PeakMemory peak;
    for (auto _ : state) {
        WorkbookTable table;
        QString error;
        if (Workbook::read(path, &table, &error) != accepted)
            state.SkipWithError(qPrintable(accepted ? error : QStringLiteral("accepted")));
        benchmark::DoNotOptimize(table.rows.size());
    }
    recordPeak(state, peak);
}

void BM_ReadWideInlineWorkbook(benchmark::State& state) {
    files();
    readWorkbook(state, files().wide, true);
}
BENCHMARK(BM_ReadWideInlineWorkbook)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportWideInlineWorkbook(benchmark::State& state) {
    files();
    const PeakMemory peak;
    for (auto _ : state) {
        AssetImportRules rules;
        const ImportOutcome o = ImportFromExcel(files().wide, rules);
        if (o.ok || !o.text.startsWith(QStringLiteral("要导入的EXCEL数据中，第2行")))
            state.SkipWithError(qPrintable(o.text));
    }
    recordPeak(state, peak);
}
BENCHMARK(BM_ImportWideInlineWorkbook)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RefuseDeeplyNestedWorkbook(benchmark::State& state) {
    files();
    readWorkbook(state, files().deep, false);
}
BENCHMARK(BM_RefuseDeeplyNestedWorkbook)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RefuseGiBWorkbook(benchmark::State& state) {
    files();
    readWorkbook(state, files().gib, false);
}
BENCHMARK(BM_RefuseGiBWorkbook)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the import reads on a thread beside an event loop
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_files.reset();
    return 0;
}
