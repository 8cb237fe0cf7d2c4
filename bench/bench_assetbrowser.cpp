// The daily actions of the asset browser on 100,000 generated assets (or as
// many as KV_BENCH_ASSETS says):
// first screen of the list with its footer, a click on a tree node, a text
// search on 资产名称, a sort by 原值 and by 资产名称 (pinyin), deleting one
// asset.
//   QT_QPA_PLATFORM=offscreen build/bench/bench_assetbrowser
#include "core/modal.h"
#include "core/msg.h"
#include "core/share.h"
#include "db/generator.h"
#include "db/kvdata.h"
#include "db/password.h"
#include "db/sql.h"
#include "register/assetcommands.h"
#include "register/assetlist.h"
#include "register/navtree.h"
#include "shell/main.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "benchutil.h"

#include <benchmark/benchmark.h>

namespace {

// Shows the grid and paints its first screen (rows are read lazily).
void paintFirstScreen(DataGrid& grid) {
    grid.resize(1280, 700);
    grid.show();
    grid.view()->viewport()->repaint();
    QApplication::processEvents();
}

// Start-up after the log-in: the main window built, its first show (log row,
// navigation tree, the whole list with its footer, caption, layout) and the
// first screen painted.
void BM_StartUpToList(benchmark::State& state) {
    // The log-in dialog is answered at once with the administrator.
    Modal::setInterceptor([](QDialog*) {
        Session().CurrentCzy = QStringLiteral("系统管理员");
        return int(QDialog::Accepted);
    });
    for (auto _ : state) {
        TfrmMain w;
        w.resize(1280, 800);
        Session().MainUnlocked = true; // the first show is run by hand below
        w.show();
        Session().MainUnlocked = false;
        w.FormShow();
        w.repaint();
        QApplication::processEvents();
        benchmark::DoNotOptimize(w.assetGrid()->footerText(QStringLiteral("yz")));
    }
    Modal::setInterceptor({});
    state.counters["rss_MiB"] = double(rssKiB()) / 1024.0;
}

// One password check (Argon2id), as the log-in dialog runs it to decide on
// its hint and again for the password typed: deliberately slow to guess.
void BM_PasswordVerify(benchmark::State& state) {
    const QString stored = Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT pass FROM operator")).toString();
    for (auto _ : state)
        benchmark::DoNotOptimize(Password::verify(QStringLiteral("888"), stored));
}

void BM_OpenListWithFooter(benchmark::State& state) {
    for (auto _ : state) {
        DataGrid grid;
        AssetList::setup(&grid);
        AssetList::showAll(&grid);
        paintFirstScreen(grid);
        benchmark::DoNotOptimize(grid.footerText(QStringLiteral("yz")));
    }
    state.counters["rss_MiB"] = double(rssKiB()) / 1024.0;
}

void BM_TreeBuild(benchmark::State& state) {
    QTreeWidget tree;
    for (auto _ : state)
        NavTree::LoadNavTree(&tree);
}

void BM_TreeNodeClick(benchmark::State& state) {
    DataGrid grid;
    AssetList::setup(&grid);
    paintFirstScreen(grid);
    const QString dept =
        Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT bm_name FROM bmfl WHERE pid>=0 LIMIT 1")).toString();
    for (auto _ : state) {
        AssetCondition c;
        AssetFilter::treeCondition(2, QStringLiteral("使用部门"), dept, &c);
        AssetList::apply(&grid, c);
        grid.view()->viewport()->repaint();
    }
}

void BM_TextSearchName(benchmark::State& state) {
    DataGrid grid;
    AssetList::setup(&grid);
    paintFirstScreen(grid);
    for (auto _ : state) {
        AssetList::apply(&grid, AssetFilter::textCondition(QStringLiteral("zcmc"), QStringLiteral("电脑")));
        grid.view()->viewport()->repaint();
    }
}

void BM_SortByCost(benchmark::State& state) {
    DataGrid grid;
    AssetList::setup(&grid);
    AssetList::showAll(&grid);
    paintFirstScreen(grid);
    const int column = grid.model()->columnOf(QStringLiteral("yz"));
    for (auto _ : state) {
        grid.sortByTitle(column);
        grid.view()->viewport()->repaint();
    }
}

// A title click on 资产名称: the names sort by pinyin (ICU sort keys, one per
// row), the first screen is painted. Without a current row only the first
// block is sorted out (top-N); with one, every key is read in order to find
// its row again.
void sortByName(benchmark::State& state, bool keepCurrent) {
    DataGrid grid;
    AssetList::setup(&grid);
    AssetList::showAll(&grid);
    paintFirstScreen(grid);
    const int column = grid.model()->columnOf(QStringLiteral("zcmc"));
    for (auto _ : state) {
        state.PauseTiming();
        AssetList::showAll(&grid);
        if (keepCurrent) grid.setCurrentRow(5000);
        state.ResumeTiming();
        grid.sortByTitle(column);
        grid.view()->viewport()->repaint();
    }
    if (keepCurrent && grid.currentRow() < 0) state.SkipWithError("current row lost");
}
void BM_SortByName(benchmark::State& state) {
    sortByName(state, false);
}
void BM_SortByNameKeepingCurrent(benchmark::State& state) {
    sortByName(state, true);
}

void BM_DeleteOneAsset(benchmark::State& state) {
    DataGrid grid;
    AssetList::setup(&grid);
    AssetList::showAll(&grid);
    paintFirstScreen(grid);
    for (auto _ : state) {
        grid.setCurrentRow(0);
        AssetCommands::deleteAssets(&grid);
    }
}

} // namespace

BENCHMARK(BM_StartUpToList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasswordVerify)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenListWithFooter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeNodeClick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextSearchName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByCost)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByNameKeepingCurrent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteOneAsset)->Unit(benchmark::kMillisecond)->Iterations(20);

// The delete benchmark answers its question with Yes.
class YesService : public MessageService {
  public:
    void show(const QString&, const QString&, MsgIcon) override {}
    QMessageBox::StandardButton ask(const QString&, const QString&, MsgIcon, QMessageBox::StandardButtons,
                                    QMessageBox::StandardButton) override {
        return QMessageBox::Yes;
    }
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // KV_BENCH_ASSETS=1000000 for a larger register, or KV_BENCH_DATA=<folder>
    // for one made by kvgdzc-gen (used in place: BM_DeleteOneAsset deletes
    // 20 of its assets).
    const QString folder = qEnvironmentVariable("KV_BENCH_DATA");
    const int assets = qEnvironmentVariableIsSet("KV_BENCH_ASSETS")
                           ? qEnvironmentVariableIntValue("KV_BENCH_ASSETS")
                           : 100000;
    std::unique_ptr<BenchDataFolder> generated;
    std::unique_ptr<TDM> given;
    if (folder.isEmpty()) {
        generated = std::make_unique<BenchDataFolder>(assets);
    } else {
        given = std::make_unique<TDM>(folder);
        QString error;
        if (!given->DataModuleCreate(&error)) qFatal("%s", qPrintable(error));
        DM = given.get();
    }
    Session().CurrentCzy = QStringLiteral("系统管理员");
    YesService yes;
    Msg::setService(&yes);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Msg::setService(nullptr);
    if (given) DM = nullptr;
    return 0;
}
