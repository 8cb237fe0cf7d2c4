// Transfers and disposals on a large register: the transfer records list
// with its footer, a sort of that list, and a batch disposal of 1,000
// assets (staging from the asset list's selection, the form, the save with
// its archive copies). Run on a data folder made by kvgdzc-gen (see
// docs/performance.md), or on one it generates itself:
//   KV_BENCH_DATA=/tmp/kvmove build/bench/bench_movements
#include "core/msg.h"
#include "core/share.h"
#include "db/generator.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "movements/batchforms.h"
#include "movements/recordlists.h"
#include "register/assetlist.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include "benchutil.h"

#include <benchmark/benchmark.h>

namespace {

void BM_TransferListWithFooter(benchmark::State& state) {
    for (auto _ : state) {
        Tfrmzcgl_zcdb_info list;
        list.resize(1280, 800);
        list.show();
        benchmark::DoNotOptimize(list.grab());
        benchmark::DoNotOptimize(list.grid()->footerText(QStringLiteral("zcmc")));
    }
    Tfrmzcgl_zcdb_info list;
    state.counters["rows"] = list.grid()->rowCount();
}

// A title click on the transfer list: 调拨日期 (arg 0) or 调入部门 (arg 1, a
// text column compared without case).
void BM_TransferListSort(benchmark::State& state) {
    Tfrmzcgl_zcdb_info list;
    list.resize(1280, 800);
    list.show();
    const int column =
        list.grid()->model()->columnOf(state.range(0) == 0 ? QStringLiteral("dbrq") : QStringLiteral("drbm"));
    list.grid()->setCurrentRow(5000); // the current record is found again after each sort
    for (auto _ : state) {
        list.grid()->sortByTitle(column); // alternates ascending and descending
        benchmark::DoNotOptimize(list.grab());
    }
}

// Selects the first n rows of the asset list, as a Shift+click does.
void selectFirst(DataGrid& assets, int n) {
    assets.setCurrentRow(0);
    const QItemSelection range(assets.model()->index(0, 0), assets.model()->index(n - 1, 0));
    assets.view()->selectionModel()->select(range,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void BM_StageThousand(benchmark::State& state) {
    DataGrid assets;
    AssetList::setup(&assets);
    AssetList::showAll(&assets);
    for (auto _ : state) {
        selectFirst(assets, 1000);
        benchmark::DoNotOptimize(TBasketBatchForm::stage(
            Basket::disposal(), &assets, QStringLiteral("确实要批量清理表格中选中的这些资产吗？")));
    }
}

void BM_BatchDisposalThousand(benchmark::State& state) {
    DataGrid assets;
    AssetList::setup(&assets);
    AssetList::showAll(&assets);
    for (auto _ : state) {
        state.PauseTiming();
        selectFirst(assets, 1000);
        TBasketBatchForm::stage(Basket::disposal(), &assets, QStringLiteral("?"));
        Tfrmzcgl_zcql_batch form(&assets);
        form.findChild<QComboBox*>(QStringLiteral("Cmbqlfs"))->setEditText(QStringLiteral("报废"));
        form.findChild<QLineEdit*>(QStringLiteral("Edtqlr"))->setText(QStringLiteral("张三"));
        state.ResumeTiming();
        form.BtnSaveClick(); // records, archive copies, deletes; the asset list read again
        state.PauseTiming();
        form.reject();
        state.ResumeTiming();
    }
    state.counters["assets_left"] = assets.rowCount();
}

BENCHMARK(BM_TransferListWithFooter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransferListSort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageThousand)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BatchDisposalThousand)->Unit(benchmark::kMillisecond)->Iterations(10);

// Questions are answered Yes; messages are not shown.
class YesService : public MessageService {
  public:
    void show(const QString&, const QString& text, MsgIcon icon) override {
        if (icon == MsgIcon::Error || icon == MsgIcon::Warning) qWarning("%s", qPrintable(text));
    }
    QMessageBox::StandardButton ask(const QString&, const QString&, MsgIcon, QMessageBox::StandardButtons,
                                    QMessageBox::StandardButton) override {
        return QMessageBox::Yes;
    }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // A copy of the given folder, or 100,000 generated assets and transfers:
    // the disposals change the data.
    QTemporaryDir dir;
    const QString data = dir.path() + QStringLiteral("/data");
    QString error;
    const QByteArray given = qgetenv("KV_BENCH_DATA");
    if (!given.isEmpty()) {
        QDir().mkpath(data);
        for (const char* f : {TDM::MainFile, TDM::ScratchFile})
            if (!QFile::copy(QString::fromLocal8Bit(given) + QLatin1Char('/') + QLatin1String(f),
                             data + QLatin1Char('/') + QLatin1String(f)))
                qFatal("cannot copy %s from KV_BENCH_DATA", f);
    } else {
        Generator::Options o;
        o.assets = 100000;
        o.transfers = 100000;
        if (!Generator::fill(data, o, &error)) qFatal("%s", qPrintable(error));
    }
    TDM dm(data);
    if (!dm.DataModuleCreate(&error)) qFatal("%s", qPrintable(error));
    DM = &dm;
    Session().CurrentCzy = QStringLiteral("系统管理员");
    YesService yes;
    Msg::setService(&yes);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Msg::setService(nullptr);
    DM = nullptr;
    return 0;
}
