// The asset import of a generated 50,000-row .xlsx workbook with all 23
// columns: from the file to committed rows with the asset list refreshed.
// A 10 ms timer on the window's thread measures the longest gap between two
// of its ticks while the import runs (longest_pause_ms).
#include "db/kvdata.h"
#include "db/sql.h"
#include "register/assetimport.h"
#include "register/assetlist.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "benchutil.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

namespace {
constexpr int AssetRows = 50000;

// An asset workbook as an organisation would fill it in: texts in the
// shared-string table, numbers as numbers, dates as date cells.
QString assetWorkbook(const QString& dir) {
    const QString path = dir + QStringLiteral("/assets.xlsx");
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    const QStringList titles = AssetImportRules().titles();
    for (int c = 0; c < titles.size(); ++c)
        worksheet_write_string(ws, 0, c, titles[c].toUtf8().constData(), nullptr);
    const QStringList names{QStringLiteral("台式电脑"), QStringLiteral("打印机"), QStringLiteral("办公桌"),
                            QStringLiteral("空调"), QStringLiteral("投影仪")};
    const QStringList depts{QStringLiteral("财务部"), QStringLiteral("技术部"), QStringLiteral("办公室")};
    for (int r = 1; r <= AssetRows; ++r) {
        const auto text = [&](int c, const QString& s) {
            worksheet_write_string(ws, r, c, s.toUtf8().constData(), nullptr);
        };
        const auto day = [&](int c, int year) {
            lxw_datetime d{year, 1 + r % 12, 1 + r % 28, 0, 0, 0};
            worksheet_write_datetime(ws, r, c, &d, date);
        };
        text(0, QStringLiteral("ZC%1").arg(r, 6, 10, QLatin1Char('0')));
        text(1, names[r % names.size()]);
        text(2, QStringLiteral("型号%1").arg(r % 50));
        text(3, QStringLiteral("电子设备"));
        text(4, QStringLiteral("配置说明%1").arg(r % 100));
        text(5, QStringLiteral("GB%1").arg(r % 300));
        text(6, QStringLiteral("厂家%1").arg(r % 40));
        day(7, 2015 + r % 8);
        text(8, QStringLiteral("购置"));
        text(9, depts[r % depts.size()]);
        text(10, QStringLiteral("在用"));
        text(11, QStringLiteral("%1室").arg(100 + r % 60));
        text(12, QStringLiteral("保管人%1").arg(r % 800));
        day(13, 2016 + r % 8);
        worksheet_write_number(ws, r, 14, 1 + r % 5, nullptr);
        text(15, QStringLiteral("台"));
        worksheet_write_number(ws, r, 16, 100 + (r % 9000) / 4.0, nullptr);
        worksheet_write_number(ws, r, 17, 5, nullptr);
        text(18, QStringLiteral("平均年限法"));
        worksheet_write_number(ws, r, 19, 5 + r % 10, nullptr);
        text(20, QStringLiteral("批量导入"));
        day(21, 2024);
        text(22, QStringLiteral("admin"));
    }
    workbook_close(wb);
    return path;
}

struct BenchData {
    BenchDataFolder folder;
    QString workbook = assetWorkbook(folder.scratchPath());
};

BenchData& data() {
    static BenchData d;
    return d;
}

void BM_ImportAssetWorkbook(benchmark::State& state) {
    data(); // the database and the workbook are made outside the timing
    DataGrid grid;
    AssetList::setup(&grid);
    AssetList::showAll(&grid);
    qint64 longest = 0;
    QElapsedTimer since;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = qMax(longest, since.restart()); });
    for (auto _ : state) {
        state.PauseTiming();
        Sql::exec(DM->ADOC1(), QStringLiteral("delete from zcinfo"));
        grid.refresh();
        state.ResumeTiming();
        AssetImportRules rules;
        since.start();
        tick.start(10);
        const ImportOutcome o = ImportFromExcel(data().workbook, rules);
        tick.stop();
        longest = qMax(longest, since.elapsed());
        if (!o.ok) state.SkipWithError(qPrintable(o.text));
        grid.refresh();
        benchmark::DoNotOptimize(grid.model()->rowCount());
    }
    state.SetItemsProcessed(state.iterations() * AssetRows);
    state.counters["longest_pause_ms"] = double(longest);
}
BENCHMARK(BM_ImportAssetWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv); // the asset list is a widget
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
