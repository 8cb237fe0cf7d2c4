// Data maintenance on 100,000 generated assets: backup, the check of a file
// before a restore, the restore through SQLite's copy, compact and repair of
// both databases, and clearing the asset table.
//   QT_QPA_PLATFORM=offscreen build/bench/bench_maintenance
#include "admin/backupdb.h"
#include "admin/compact.h"
#include "admin/dataclearall.h"
#include "admin/datarestore.h"
#include "core/share.h"
#include "db/generator.h"
#include "db/kvdata.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
QString g_backupFolder;
QString g_backupFile;

void BM_Backup(benchmark::State& state) {
    for (auto _ : state) {
        QString error;
        g_backupFile = BackupDb::backupTo(g_backupFolder, &error);
        if (g_backupFile.isEmpty()) state.SkipWithError(qPrintable(error));
    }
    state.counters["MiB"] = double(QFileInfo(g_backupFile).size()) / (1024.0 * 1024.0);
}

void BM_RestoreCheck(benchmark::State& state) {
    for (auto _ : state)
        if (!DataRestore::checkDatabase(g_backupFile).isEmpty()) state.SkipWithError("backup refused");
}

// The chosen file's bytes copied (its -wal included) beside the live one,
// the journal played into the copy, every check run on the copy.
void BM_RestoreCopyAndCheck(benchmark::State& state) {
    for (auto _ : state) {
        QString reason;
        if (!DataRestore::prepareCopy(g_backupFile, &reason)) state.SkipWithError(qPrintable(reason));
    }
    DataRestore::discardCopy();
}

// The whole restore after the question: the checked copy, the safety copy of
// the live data, the checked copy renamed into place, the database reopened.
void BM_Restore(benchmark::State& state) {
    for (auto _ : state) {
        QString error;
        if (!DataRestore::prepareCopy(g_backupFile, &error) ||
            !BackupDb::copyDatabaseTo(DataRestore::safetyCopyPath(g_backupFile, QDate::currentDate()),
                                      &error)) {
            state.SkipWithError(qPrintable(error));
            continue;
        }
        DM->CloseMain();
        if (!DataRestore::replaceMainDatabase(&error)) state.SkipWithError(qPrintable(error));
        DM->ReopenMain();
    }
}

void BM_CompactBoth(benchmark::State& state) {
    for (auto _ : state) {
        QString error;
        if (!Compact::compactBoth(&error)) state.SkipWithError(qPrintable(error));
    }
}

void BM_ClearAssets(benchmark::State& state) {
    for (auto _ : state) {
        QString error;
        if (!DataClear::run(DataClear::baseSteps(), {QStringLiteral("Chk_zcinfo")}, {}, {}, {}, &error))
            state.SkipWithError(qPrintable(error));
    }
}
} // namespace

BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RestoreCheck)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RestoreCopyAndCheck)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CompactBoth)->Unit(benchmark::kMillisecond)->Iterations(3);
// Destructive: one run, last.
BENCHMARK(BM_ClearAssets)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString data = dir.path() + QStringLiteral("/data");
    Generator::Options o;
    o.assets = 100000;
    QString error;
    if (!Generator::fill(data, o, &error)) qFatal("%s", qPrintable(error));
    TDM dm(data);
    if (!dm.DataModuleCreate(&error)) qFatal("%s", qPrintable(error));
    DM = &dm;
    Session().CurrentCzy = QStringLiteral("系统管理员");
    g_backupFolder = dir.path() + QStringLiteral("/backups");
    QDir().mkpath(g_backupFolder); // a backup goes only into a folder that exists
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DM = nullptr;
    return 0;
}
