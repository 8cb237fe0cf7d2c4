// Saving an outbound note (a return on account with a partial refund, so the
// refund record and the account row are written too) and a stock count note,
// each of 1,000 pending lines over every tenth of 10,000 generated items.
//   QT_QPA_PLATFORM=offscreen build/bench/bench_notes
#include "consumables/countnote.h"
#include "consumables/notelines.h"
#include "consumables/outboundnote.h"
#include "core/share.h"
#include "db/kvdata.h"
#include "db/sql.h"

#include <QApplication>
#include <QDate>
#include <QSqlQuery>

#include "benchutil.h"

#include <benchmark/benchmark.h>

namespace {
// Benchmarks the save of an outbound note and of a stock count note, each with 1,000 pending
// lines. Both benchmarks share one BenchData, built on the first call to data(): a generated
// folder with 10,000 items and no assets, plus the item codes in id order. In each iteration the
// clock is paused while a note number is taken from a new day and writeLines stores that note's
// pending lines in one transaction. Only the call to save is timed, and the items processed count
// the lines saved.
constexpr int Items = 10000;
constexpr int Lines = 1000;

struct BenchData {
    BenchDataFolder folder{[] {
        Generator::Options o;
        o.assets = 0;
        o.items = Items;
        return o;
    }()};
    // codes is declared after folder, so its query runs only once the folder has been built.
    QStringList codes = [] {
        QStringList out;
        QSqlQuery q = Sql::exec(DM->ADOC1(), QStringLiteral("SELECT wpbh FROM dzyhp ORDER BY id"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }();
};

BenchData& data() {
    // Built on the first call and kept for the rest of the process, so the folder is generated
    // once for both benchmarks.
    static BenchData d;
    return d;
}

// The pending lines of one note, written as the picker's move writes them.
void writeLines(LineKind kind, const PendingKey& key) {
    const QStringList& codes = data().codes;
    QString error;
    DM->transaction(
        [&] {
            for (int i = 0; i < Lines; ++i) {
                // With 10,000 codes, i from 0 to 999 picks codes 0, 10, …, 9990, which is every
                // tenth item, each used once.
                const QString wpbh = codes[(i * 10) % codes.size()];
                // Outbound lines have unit price 3 and quantity 2, so the total is 6. Count lines
                // have book stock 10 and counted 8, a difference of -2 at cost 3, which gives -6.
                if (kind == LineKind::Outbound)
                    Sql::exec(
                        DM->ADOC1(),
                        QStringLiteral(
                            "INSERT INTO ckinfo (ckdh, wpbh, wpmc, ggxh, dw, dj, sl, zje, ckid_bak) "
                            "VALUES (?, ?, '', '', '', ?, 2, ?, ?)"),
                        {key.number, wpbh, Money::fromInt(3).toDb(), Money::fromInt(6).toDb(), key.key()});
                else
                    Sql::exec(
                        DM->ADOC1(),
                        QStringLiteral(
                            "INSERT INTO pdinfo (pddh, wpbh, wpmc, ggxh, txm, wpfl, dw, cbj, kcsl, "
                            "pdsl, yksl, ykje, pdid_bak) VALUES (?, ?, '', '', '', '', '', ?, 10, 8, "
                            "-2, ?, ?)"),
                        {key.number, wpbh, Money::fromInt(3).toDb(), Money::fromInt(-6).toDb(), key.key()});
            }
        },
        &error);
    // Any failure stops the run, because a save measured on partly written lines would not be
    // comparable.
    if (!error.isEmpty()) qFatal("%s", qPrintable(error));
}

// For example, prefix CK on 2024-01-02 gives CK202401020001. The serial is always 0001, so numbers
// differ only by their day.
QString numberOf(const QString& prefix, const QDate& day) {
    return prefix + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0001");
}

void BM_SaveOutboundNote(benchmark::State& state) {
    data();
    // The header names supplier G01, so it is added once if absent.
    if (!Sql::exists(DM->ADOC1(), QStringLiteral("SELECT 1 FROM gyszl WHERE bh='G01'")))
        Sql::exec(DM->ADOC1(),
                  QStringLiteral("INSERT INTO gyszl (bh, mc, pyjm) VALUES ('G01', '甲公司', 'JGS')"));
    // Each note on a day of its own, also across repetitions.
    static QDate day(2024, 1, 1);
    for (auto _ : state) {
        state.PauseTiming();
        // Advanced before each note, so the first note falls on 2024-01-02. Being static, it keeps
        // moving across repetitions and no number is reused.
        day = day.addDays(1);
        Outbound::NoteHeader note;
        note.ckdh = numberOf(QStringLiteral("CK"), day);
        note.tkdh = numberOf(QStringLiteral("TK"), day);
        note.computerName = QStringLiteral("BENCH");
        note.ckrq = day;
        note.gysbh = QStringLiteral("G01");
        note.gysmc = QStringLiteral("甲公司");
        note.tkfs = Outbound::OnAccount;
        note.partial = Money::fromInt(100);
        note.cklx = QStringLiteral("退货");
        note.person = QStringLiteral("张三");
        // The lines are keyed by the same note number and computer name that the header passes to
        // save.
        writeLines(LineKind::Outbound, {note.ckdh, note.computerName});
        state.ResumeTiming();
        const Outbound::SaveResult r = Outbound::save(note);
        if (!r.ok) state.SkipWithError(qPrintable(r.error));
    }
    state.SetItemsProcessed(state.iterations() * Lines);
}
BENCHMARK(BM_SaveOutboundNote)->Unit(benchmark::kMillisecond);

void BM_SaveCountNote(benchmark::State& state) {
    data();
    // A counter separate from the outbound one; the PD prefix keeps its numbers apart.
    static QDate day(2024, 1, 1);
    for (auto _ : state) {
        state.PauseTiming();
        day = day.addDays(1);
        Count::NoteHeader note{numberOf(QStringLiteral("PD"), day),
                               QStringLiteral("BENCH"),
                               day,
                               QStringLiteral("李四"),
                               QString(),
                               QStringLiteral("系统管理员")};
        writeLines(LineKind::Count, {note.pddh, note.computerName});
        state.ResumeTiming();
        const Count::SaveResult r = Count::save(note);
        if (!r.ok) state.SkipWithError(qPrintable(r.error));
    }
    state.SetItemsProcessed(state.iterations() * Lines);
}
BENCHMARK(BM_SaveCountNote)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    // Falls back to the offscreen platform unless one is set, before QApplication reads it.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    Session().CurrentCzy = QStringLiteral("系统管理员");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
