// Stocktaking on 100,000 assets: 初始化 from the main list (as shown, and
// sorted by a column), the count's list with its footer, and the import of a
// 100,000-row workbook (simple and full form) and text file, from the file to
// the committed count. Run on a data folder made by kvgdzc-gen (see
// docs/performance.md):
//   KV_BENCH_DATA=/tmp/kvbench build/bench/bench_stocktaking
#include "db/kvdata.h"
#include "db/sql.h"
#include "movements/zcpd.h"
#include "movements/zcpdrules.h"
#include "register/assetlist.h"
#include "register/gridlayout.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>
#include <xlsxwriter.h>

namespace {

QStringList assetCodes() {
    QStringList codes;
    QSqlQuery q = Sql::exec(DM->ADOC1(), QStringLiteral("SELECT zcbh FROM zcinfo ORDER BY id"));
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}

// One row per asset, as a handheld scanner's export would give it: codes as
// text, quantities as numbers, in the full form a date cell and a counter.
QString countWorkbook(const QString& dir, const QStringList& codes, bool full) {
    const QString path = dir + (full ? QStringLiteral("/full.xlsx") : QStringLiteral("/simple.xlsx"));
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    const QStringList titles{QStringLiteral("资产编号"), QStringLiteral("盘点数量"),
                             QStringLiteral("盘点日期"), QStringLiteral("盘点人")};
    for (int c = 0; c < (full ? 4 : 2); ++c)
        worksheet_write_string(ws, 0, c, titles[c].toUtf8().constData(), nullptr);
    const QByteArray counter = QStringLiteral("张三").toUtf8();
    for (int r = 1; r <= codes.size(); ++r) {
        worksheet_write_string(ws, r, 0, codes[r - 1].toUtf8().constData(), nullptr);
        worksheet_write_number(ws, r, 1, r % 6, nullptr);
        if (full) {
            lxw_datetime d{2024, 1 + r % 12, 1 + r % 28, 0, 0, 0};
            worksheet_write_datetime(ws, r, 2, &d, date);
            worksheet_write_string(ws, r, 3, counter.constData(), nullptr);
        }
    }
    workbook_close(wb);
    return path;
}

QString countText(const QString& dir, const QStringList& codes) {
    const QString path = dir + QStringLiteral("/simple.txt");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    for (int r = 1; r <= codes.size(); ++r)
        f.write(QStringLiteral("%1,%2\r\n").arg(codes[r - 1]).arg(r % 6).toUtf8());
    return path;
}

struct BenchData {
    QTemporaryDir dir;
    QStringList codes = assetCodes();
    QString simple = countWorkbook(dir.path(), codes, false);
    QString full = countWorkbook(dir.path(), codes, true);
    QString text = countText(dir.path(), codes);
    DataGrid mainList;
    BenchData() {
        AssetList::setup(&mainList);
        AssetList::showAll(&mainList);
    }
};

std::unique_ptr<BenchData> g_data; // made on first use, freed before the application

BenchData& data() {
    if (!g_data) g_data = std::make_unique<BenchData>();
    return *g_data;
}

void BM_Initialise(benchmark::State& state) {
    BenchData& d = data();
    for (auto _ : state)
        benchmark::DoNotOptimize(Stocktaking::initialise(MainAssetList()));
    state.SetItemsProcessed(state.iterations() * d.codes.size());
}
BENCHMARK(BM_Initialise)->Unit(benchmark::kMillisecond)->Iterations(5);

// The main list sorted by 原值: the count follows that order.
void BM_InitialiseSortedList(benchmark::State& state) {
    BenchData& d = data();
    d.mainList.sortByTitle(d.mainList.model()->columnOf(QStringLiteral("yz")));
    for (auto _ : state)
        benchmark::DoNotOptimize(Stocktaking::initialise(MainAssetList()));
    d.mainList.model()->setSort({}, Qt::AscendingOrder);
    state.SetItemsProcessed(state.iterations() * d.codes.size());
}
BENCHMARK(BM_InitialiseSortedList)->Unit(benchmark::kMillisecond)->Iterations(5);

// 刷新: the count's list with its layout and footer sums, first screen read.
void BM_RefreshList(benchmark::State& state) {
    data();
    Stocktaking::initialise(MainAssetList());
    DataGrid grid;
    LoadGridLayout(&grid, QStringLiteral("zcpd"));
    grid.model()->setKeyField(QStringLiteral("zcbh"));
    grid.resize(1100, 600);
    for (auto _ : state) {
        grid.setQuery(DM->ADOC1(), Stocktaking::listSql());
        grid.setCurrentRow(0);
        benchmark::DoNotOptimize(grid.footerText(QStringLiteral("pdsl")));
        benchmark::DoNotOptimize(grid.value(40, QStringLiteral("zcmc")));
    }
}
BENCHMARK(BM_RefreshList)->Unit(benchmark::kMillisecond)->Iterations(5);

void importFile(benchmark::State& state, StocktakingImport::Source source, const QString& path) {
    BenchData& d = data();
    for (auto _ : state) {
        const StocktakingImport::Outcome o = StocktakingImport::run(source, path, MainAssetList());
        if (!o.ok || o.imported != d.codes.size()) state.SkipWithError(qPrintable(o.text));
    }
    state.SetItemsProcessed(state.iterations() * d.codes.size());
}

void BM_ImportWorkbook(benchmark::State& state) {
    importFile(state, StocktakingImport::Source::ExcelSimple, data().simple);
}
BENCHMARK(BM_ImportWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportWorkbookFull(benchmark::State& state) {
    importFile(state, StocktakingImport::Source::ExcelFull, data().full);
}
BENCHMARK(BM_ImportWorkbookFull)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportText(benchmark::State& state) {
    importFile(state, StocktakingImport::Source::TextSimple, data().text);
}
BENCHMARK(BM_ImportText)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the main list is a widget
    const QString dir = qEnvironmentVariable("KV_BENCH_DATA");
    if (dir.isEmpty()) qFatal("set KV_BENCH_DATA to a data folder made by kvgdzc-gen");
    TDM dm(dir);
    QString error;
    if (!dm.DataModuleCreate(&error)) qFatal("%s", qPrintable(error));
    DM = &dm;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_data.reset();
    DM->AQR_Zcinfo = nullptr;
    DM = nullptr;
    return 0;
}
