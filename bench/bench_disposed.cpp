// The disposed-assets history on 100,000 archived cards: the window opened
// on every card with its footer (count and four sums), and a search on
// 资产名称 (fuzzy and exact) through the search window. Run on a data folder
// made by kvgdzc-gen --disposed (see docs/performance.md), or on one it
// generates itself:
//   KV_BENCH_DATA=/tmp/kvdisposed build/bench/bench_disposed
#include "core/modal.h"
#include "core/msg.h"
#include "core/share.h"
#include "db/generator.h"
#include "db/kvdata.h"
#include "movements/recordlists.h"
#include "movements/zcgl_zcql_info_history.h"
#include "movements/zcgl_zcql_info_history_search.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>

#include "benchutil.h"

#include <benchmark/benchmark.h>

namespace {

void BM_DisposedHistoryAll(benchmark::State& state) {
    for (auto _ : state) {
        Tfrmzcgl_zcql_info_history history;
        history.resize(1280, 800);
        history.show();
        benchmark::DoNotOptimize(history.grab());
        benchmark::DoNotOptimize(history.grid()->footerText(QStringLiteral("yz")));
    }
    Tfrmzcgl_zcql_info_history history;
    state.counters["rows"] = history.grid()->rowCount();
}

// 查找 on 资产名称: fuzzy "电脑" (arg 0: 台式电脑 and 笔记本电脑, a tenth of
// the cards) or exact "投影仪" (arg 1), the list read again with its footer.
void BM_DisposedHistorySearchName(benchmark::State& state) {
    Tfrmzcgl_zcql_info_history history;
    history.resize(1280, 800);
    history.show();
    const bool exact = state.range(0) == 1;
    Modal::setInterceptor([exact](QDialog* d) {
        d->findChild<QRadioButton*>(exact ? QStringLiteral("Opt2") : QStringLiteral("Opt1"))
            ->setChecked(true);
        d->findChild<QComboBox*>(QStringLiteral("Cmbzcmc"))
            ->setEditText(exact ? QStringLiteral("投影仪") : QStringLiteral("电脑"));
        static_cast<Tfrmzcgl_zcql_info_history_search*>(d)->BtnSearchClick();
        return d->result();
    });
    for (auto _ : state) {
        history.TBtnSearchClick();
        benchmark::DoNotOptimize(history.grab());
    }
    Modal::setInterceptor({});
    state.counters["rows"] = history.grid()->rowCount();
}

// The disposal records list (one record per archived card) with its footer.
void BM_DisposalList(benchmark::State& state) {
    for (auto _ : state) {
        Tfrmzcgl_zcql_info list;
        list.resize(1280, 800);
        list.show();
        benchmark::DoNotOptimize(list.grab());
    }
}

BENCHMARK(BM_DisposedHistoryAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisposedHistorySearchName)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisposalList)->Unit(benchmark::kMillisecond);

class QuietService : public MessageService {
  public:
    void show(const QString&, const QString& text, MsgIcon) override { qWarning("%s", qPrintable(text)); }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    std::unique_ptr<BenchDataFolder> generated;
    std::unique_ptr<TDM> given;
    const QByteArray folder = qgetenv("KV_BENCH_DATA");
    if (folder.isEmpty()) {
        Generator::Options o;
        o.assets = 1000;
        o.disposed = 100000;
        generated = std::make_unique<BenchDataFolder>(o);
    } else {
        given = std::make_unique<TDM>(QString::fromLocal8Bit(folder));
        QString error;
        if (!given->DataModuleCreate(&error)) qFatal("%s", qPrintable(error));
        DM = given.get();
    }
    Session().CurrentCzy = QStringLiteral("系统管理员");
    QuietService quiet;
    Msg::setService(&quiet);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Msg::setService(nullptr);
    DM = nullptr;
    return 0;
}
