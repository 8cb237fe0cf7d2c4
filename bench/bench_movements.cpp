// Transfers and disposals on a large register: the transfer records list
// with its footer, a sort of that list, its printout to a PDF file as the
// window's preview prints it, and a batch disposal of 1,000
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
#include "movements/loanlists.h"
#include "movements/loanreturn.h"
#include "movements/recordlists.h"
#include "register/assetlist.h"
#include "widgets/datagrid.h"
#include "widgets/gridpreview.h"
#include "widgets/gridprinter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSqlQuery>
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

// The transfer list printed to a PDF file as its preview prints it: the
// texts measured and the rows laid out on the printer's default page (the
// preview's first layout), then every page painted. Counted: the pages, the
// size chosen, and the process's CPU time (the layout runs on a thread of
// its own), which a loaded machine changes less than the wall clock.
void BM_TransferListPdf(benchmark::State& state) {
    Tfrmzcgl_zcdb_info list;
    list.resize(1280, 800);
    list.show();
    QTemporaryDir out;
    int pages = 0;
    qreal points = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double cpuBefore = cpuSeconds();
        GridPrintDocument document(
            GridPrintJob::forPrinting(list.grid(), QStringLiteral("资产调拨情况查询"), true));
        if (!document.layOutFirst(GridPrintDocument::defaultPageLayout(), &list))
            state.SkipWithError("the list was not laid out");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath(QStringLiteral("transfers.pdf")));
        printer.setPageLayout(document.pageLayout());
        if (!document.paint(&printer, 0, 0, [](int, int) { return true; }))
            state.SkipWithError("the list was not printed");
        cpu += cpuSeconds() - cpuBefore;
        pages = document.pageCount();
        points = document.layout().scale * 9;
    }
    state.counters["pages"] = pages;
    state.counters["points"] = points;
    state.counters["cpu_s"] = cpu / double(state.iterations());
}

// A title click on the transfer list: 调拨日期 (arg 0, served by an index) or
// 调入部门 (arg 1, a department name sorted by pinyin, which no index holds).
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

// The lending list (20,000 open loans) opened, its 过期 filter and a title
// click on 借用部门; a return of 500 loans from the basket.
void BM_LendingList(benchmark::State& state) {
    for (auto _ : state) {
        Tfrmzcgl_zcjc_info list;
        list.resize(1280, 800);
        list.show();
        benchmark::DoNotOptimize(list.grab());
    }
}

void BM_LendingOverdue(benchmark::State& state) {
    Tfrmzcgl_zcjc_info list;
    list.resize(1280, 800);
    list.show();
    for (auto _ : state) {
        list.TBtnGuoqiClick();
        benchmark::DoNotOptimize(list.grab());
    }
    state.counters["rows"] = list.grid()->rowCount();
}

void BM_LendingListSort(benchmark::State& state) {
    Tfrmzcgl_zcjc_info list;
    list.resize(1280, 800);
    list.show();
    const int column = list.grid()->model()->columnOf(QStringLiteral("jybm"));
    list.grid()->setCurrentRow(5000);
    for (auto _ : state) {
        list.grid()->sortByTitle(column);
        benchmark::DoNotOptimize(list.grab());
    }
}

void BM_ReturnFiveHundred(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        LoanReturn::clear();
        QSqlQuery q = Sql::exec(DM->ADOC1(), QStringLiteral("SELECT id FROM zc_jc ORDER BY id LIMIT 500"));
        QList<qint64> ids;
        while (q.next())
            ids << q.value(0).toLongLong();
        state.ResumeTiming();
        for (qint64 id : ids)
            LoanReturn::add(id, QStringLiteral("GH202612120001"));
        const SaveOutcome out =
            LoanReturn::save({QDate(2026, 12, 12), QStringLiteral("赵六"), QString(), QString()},
                             QStringLiteral("GH202612120001"));
        if (!out) state.SkipWithError("return refused");
    }
}

BENCHMARK(BM_LendingList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LendingOverdue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LendingListSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReturnFiveHundred)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TransferListWithFooter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransferListSort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransferListPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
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
    // 20,000 open loans of the first assets, a third of them overdue.
    {
        QSqlDatabase db = DM->ADOC1();
        db.transaction();
        QSqlQuery assets = Sql::exec(db, QStringLiteral("SELECT zcbh FROM zcinfo ORDER BY id LIMIT 20000"));
        QStringList codes;
        while (assets.next())
            codes << assets.value(0).toString();
        for (int i = 0; i < codes.size(); ++i)
            Sql::exec(
                db,
                QStringLiteral("INSERT INTO zc_jc (jc_id, zcbh, jcrq, jcr, jybm, jyr, jysl, pzr, nhrq, bz) "
                               "VALUES (?,?,?,?,?,?,1,'',?,'')"),
                {QStringLiteral("JC2026%1").arg(i + 1, 8, 10, QLatin1Char('0')), codes[i],
                 QStringLiteral("2026-01-01"), QStringLiteral("张三"), QStringLiteral("部门%1").arg(i % 37),
                 QStringLiteral("李四"),
                 i % 3 == 0 ? QStringLiteral("2026-02-01") : QStringLiteral("2099-01-01")});
        db.commit();
    }
    YesService yes;
    Msg::setService(&yes);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Msg::setService(nullptr);
    DM = nullptr;
    return 0;
}
