// Depreciation of 100,000 generated assets: the computation with `zc_zj`
// written and the list shown (计提折旧), and the save of the listed rows into
// the register with the main asset list refreshed (保存数据). Both run beside
// the window's thread; longest_pause_ms is the longest gap between two ticks
// of a 10 ms timer on the window's thread meanwhile.
//
//   build/tools/kvgdzc-gen --data-dir /tmp/kvbench --assets 100000
//   KV_BENCH_DATA=/tmp/kvbench QT_QPA_PLATFORM=offscreen build/bench/bench_depreciation
//
// The folder is copied first (the benchmarks write to the register); without
// KV_BENCH_DATA the same generator fills a temporary folder.
#include "core/msg.h"
#include "core/share.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "movements/depreciation.h"
#include "movements/zcgl_zczjgl.h"
#include "register/assetlist.h"
#include "widgets/datagrid.h"
#include "widgets/gridmodel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QToolButton>

#include "benchutil.h"

#include <benchmark/benchmark.h>

namespace {
constexpr int Assets = 100000;

// A copy of the folder made by kvgdzc-gen, with `DM` pointed at it.
class CopiedDataFolder {
  public:
    explicit CopiedDataFolder(const QString& from) {
        const QString data = m_dir.path() + QStringLiteral("/data");
        QDir().mkpath(data);
        for (const char* file : {TDM::MainFile, TDM::ScratchFile})
            if (!QFile::copy(QDir(from).filePath(QLatin1String(file)),
                             QDir(data).filePath(QLatin1String(file))))
                qFatal("cannot copy %s from %s", file, qPrintable(from));
        m_dm = std::make_unique<TDM>(data);
        QString error;
        if (!m_dm->DataModuleCreate(&error)) qFatal("%s", qPrintable(error));
        DM = m_dm.get();
    }

  private:
    QTemporaryDir m_dir;
    std::unique_ptr<TDM> m_dm;
};

void data() {
    static const QString from = qEnvironmentVariable("KV_BENCH_DATA");
    if (!from.isEmpty()) {
        static CopiedDataFolder copied(from);
    } else {
        static BenchDataFolder generated(Assets);
    }
}

// Answers every question Yes and keeps no message box on screen.
class Silent : public MessageService {
  public:
    void show(const QString&, const QString& text, MsgIcon) override { last = text; }
    QMessageBox::StandardButton ask(const QString&, const QString&, MsgIcon, QMessageBox::StandardButtons,
                                    QMessageBox::StandardButton) override {
        return QMessageBox::Yes;
    }
    QString last;
};

void click(QWidget* form, const char* name) {
    form->findChild<QToolButton*>(QLatin1String(name))->click();
}

// The rules alone: read every card, compute, write zc_zj and the list's table.
void BM_RunDepreciation(benchmark::State& state) {
    data();
    int rows = 0;
    for (auto _ : state) {
        rows = Depreciation::run(2024, 6).rows;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["cards"] = rows;
}
BENCHMARK(BM_RunDepreciation)->Unit(benchmark::kMillisecond)->Iterations(5);

// 计提折旧 of the window: the run and the list's first screen with its count
// and footer sums.
// 计提折旧 clicked with the pause meter running, until the list's count and
// footer, read beside, are in: the time until the click returned.
qint64 computeAndList(Tfrmzcgl_zczjgl& form, PauseMeter& pauses) {
    QElapsedTimer computed;
    pauses.start();
    computed.start();
    click(&form, "TBtnJszj");
    const qint64 ms = computed.elapsed();
    while (form.grid()->model()->totalsPending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    pauses.stop();
    return ms;
}

void BM_ComputeInWindow(benchmark::State& state) {
    data();
    Silent messages;
    Msg::setService(&messages);
    Tfrmzcgl_zczjgl form;
    form.show();
    form.findChild<QLineEdit*>(QStringLiteral("Edtyear"))->setText(QStringLiteral("2024"));
    form.findChild<QLineEdit*>(QStringLiteral("Edtmonth"))->setText(QStringLiteral("6"));
    PauseMeter pauses;
    qint64 computedMs = 0;
    for (auto _ : state) {
        computedMs += computeAndList(form, pauses);
        benchmark::DoNotOptimize(form.grid()->footerText(QStringLiteral("ljzj")));
    }
    if (form.grid()->rowCount() == 0) state.SkipWithError("nothing computed");
    state.counters["computed_ms"] = double(computedMs) / double(state.iterations());
    state.counters["longest_pause_ms"] = double(pauses.longestMs());
    state.counters["rows"] = form.grid()->rowCount();
    Msg::setService(nullptr);
}
BENCHMARK(BM_ComputeInWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

// 保存数据 after a computation: the listed rows read, every card updated in
// one transaction, the main asset list refreshed.
void BM_SaveInWindow(benchmark::State& state) {
    data();
    Silent messages;
    Msg::setService(&messages);
    Session().CurrentCzy = QStringLiteral("系统管理员"); // holds the right to save
    DataGrid assets;
    AssetList::setup(&assets);
    AssetList::showAll(&assets);
    Tfrmzcgl_zczjgl form([&assets] { assets.refresh(); });
    form.show();
    click(&form, "TBtnJszj");
    PauseMeter pauses;
    for (auto _ : state) {
        pauses.start();
        click(&form, "TBtnSave");
        pauses.stop();
        benchmark::DoNotOptimize(assets.footerText(QStringLiteral("ljzj")));
    }
    if (!messages.last.endsWith(QStringLiteral("的折旧数据保存成功！")))
        state.SkipWithError(qPrintable(messages.last));
    state.counters["longest_pause_ms"] = double(pauses.longestMs());
    state.counters["rows"] = form.grid()->rowCount();
    Msg::setService(nullptr);
}
BENCHMARK(BM_SaveInWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

// The generator leaves a quarter of the cards undepreciated; here every card
// of the 100,000 is computed (last, as it changes the register).
void BM_ComputeEveryCard(benchmark::State& state) {
    data();
    Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE zcinfo SET zjff='平均年限法' WHERE zjff='不计提折旧'"));
    Silent messages;
    Msg::setService(&messages);
    Tfrmzcgl_zczjgl form;
    form.show();
    PauseMeter pauses;
    for (auto _ : state) {
        computeAndList(form, pauses);
        benchmark::DoNotOptimize(form.grid()->footerText(QStringLiteral("ljzj")));
    }
    state.counters["longest_pause_ms"] = double(pauses.longestMs());
    state.counters["rows"] = form.grid()->rowCount();
    Msg::setService(nullptr);
}
BENCHMARK(BM_ComputeEveryCard)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv); // the window and the lists are widgets
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
