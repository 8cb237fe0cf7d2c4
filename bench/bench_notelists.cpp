// The note lists on 10,000 generated inbound notes with 100,000 lines over
// 10,000 items: opening the inbound notes list (the notes with their
// footers, the first note's lines, first screen painted), moving through
// the notes (the lower grid read again for each), and deleting a note of
// 500 lines (stock and cost price of each line, payments, account, header
// in one transaction).
//   QT_QPA_PLATFORM=offscreen build/bench/bench_notelists
#include "consumables/dzyhp_rkinfo.h"
#include "consumables/noteremoval.h"
#include "core/share.h"
#include "db/kvdata.h"
#include "db/sql.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTableView>

#include "benchutil.h"

#include <benchmark/benchmark.h>

namespace {
constexpr int Notes = 10000;
constexpr int Lines = 100000;

void paint(QWidget& w) {
    w.show();
    w.repaint();
    QApplication::processEvents();
}

BenchDataFolder& data() {
    static BenchDataFolder folder{[] {
        Generator::Options o;
        o.assets = 0;
        o.items = 10000;
        o.inboundNotes = Notes;
        o.inboundLines = Lines;
        return o;
    }()};
    return folder;
}

void BM_OpenInboundList(benchmark::State& state) {
    data();
    for (auto _ : state) {
        Tfrmdzyhp_rkinfo form;
        paint(form);
        if (form.master()->rowCount() != Notes || form.detail()->rowCount() != Lines / Notes)
            state.SkipWithError("the generated notes are not all listed");
        benchmark::DoNotOptimize(form.master()->footerText(QStringLiteral("wfje")));
    }
    state.counters["rss_MiB"] = double(rssKiB()) / 1024.0;
}
BENCHMARK(BM_OpenInboundList)->Unit(benchmark::kMillisecond);

// One step down the list per iteration (wrapping round), painted.
void BM_MoveThroughNotes(benchmark::State& state) {
    data();
    Tfrmdzyhp_rkinfo form;
    paint(form);
    int row = 0;
    for (auto _ : state) {
        row = (row + 97) % form.master()->rowCount();
        form.master()->setCurrentRow(row);
        form.detail()->view()->viewport()->repaint();
        benchmark::DoNotOptimize(form.detail()->footerText(QStringLiteral("zje")));
    }
}
BENCHMARK(BM_MoveThroughNotes)->Unit(benchmark::kMillisecond);

// Each run deletes a note of 500 lines over 500 items written beforehand.
void BM_DeleteNoteOf500Lines(benchmark::State& state) {
    data();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString rkdh = QStringLiteral("RK2099010%1").arg(++n, 5, 10, QLatin1Char('0'));
        qint64 id = 0;
        QString error;
        DM->transaction(
            [&] {
                for (int i = 0; i < 500; ++i)
                    Sql::exec(DM->ADOC1(),
                              QStringLiteral("insert into rkinfo (rkdh, wpbh, wpmc, ggxh, dw, dj, sl, zje, "
                                             "rkid_bak) values (?, ?, '', '', '', 30000, 2, 60000, '')"),
                              {rkdh, QString::number(i * 20 + 1).rightJustified(5, QLatin1Char('0'))});
                id = Sql::exec(
                         DM->ADOC1(),
                         QStringLiteral("insert into rkd (rkdh, rkrq, gysbh, gysmc, fkfs, rklx, yfje, yf, "
                                        "wfje, jsr, czy, bz) values (?, '2099-01-01', 'G001', '', '挂帐', "
                                        "'', 30000000, 0, 30000000, '', '', '')"),
                         {rkdh})
                         .lastInsertId()
                         .toLongLong();
            },
            &error);
        state.ResumeTiming();
        const NoteRemoval::Result r = NoteRemoval::remove(NoteRemoval::Kind::Inbound, id);
        if (!r.ok) state.SkipWithError(qPrintable(r.error));
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_DeleteNoteOf500Lines)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    Session().CurrentCzy = QStringLiteral("系统管理员");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
