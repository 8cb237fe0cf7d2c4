// The staff import of a generated 20,000-row .xlsx workbook: reading alone,
// and reading, checking and writing together into an empty staff table.
#include "basedata/importfromexcel.h"
#include "basedata/staffimport.h"
#include "db/kvdata.h"
#include "db/sql.h"

#include <QFile>
#include <QTemporaryDir>

#include "benchutil.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

namespace {
// Used both to size the generated sheet and to scale the items-processed counters, so changing it
// changes both.
constexpr int StaffRows = 20000;

// A staff workbook as an organisation would fill it in: text cells in the
// shared-string table, employment dates as date cells.
QString staffWorkbook(const QString& dir) {
    const QString path = dir + QStringLiteral("/staff.xlsx");
    // libxlsxwriter takes a path in the local 8-bit encoding, and it writes nothing to disk until
    // workbook_close.
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    // The twelve titles fill row 0, so data rows run from 1 to StaffRows.
    const char* titles[] = {"编号",     "姓名", "性别",     "工作部门", "录用时间", "身份证号",
                            "联系电话", "手机", "联系地址", "离职时间", "备注",     "是否离职"};
    for (int c = 0; c < 12; ++c)
        worksheet_write_string(ws, 0, c, titles[c], nullptr);
    const QStringList names{QStringLiteral("张伟"), QStringLiteral("王芳"), QStringLiteral("李娜"),
                            QStringLiteral("刘洋"), QStringLiteral("陈静")};
    const QStringList depts{QStringLiteral("财务部"), QStringLiteral("技术部"), QStringLiteral("办公室")};
    for (int r = 1; r <= StaffRows; ++r) {
        // Captures r by reference, so each call writes into the current row; libxlsxwriter expects
        // UTF-8 text.
        const auto text = [&](int c, const QString& s) {
            worksheet_write_string(ws, r, c, s.toUtf8().constData(), nullptr);
        };
        // Six-digit zero-padded code, e.g. row 42 gives "000042".
        text(0, QStringLiteral("%1").arg(r, 6, 10, QLatin1Char('0')));
        text(1, names[r % names.size()] + QString::number(r));
        text(2, r % 2 ? QStringLiteral("男") : QStringLiteral("女"));
        text(3, depts[r % depts.size()]);
        // For row 30 this gives 2006-07-03; capping the day at 28 keeps every month valid.
        lxw_datetime hired{2000 + r % 24, 1 + r % 12, 1 + r % 28, 0, 0, 0};
        worksheet_write_datetime(ws, r, 4, &hired, date);
        text(5, QStringLiteral("5001011990%1").arg(r, 8, 10, QLatin1Char('0')));
        text(6, QStringLiteral("023-6%1").arg(r, 7, 10, QLatin1Char('0')));
        text(7, QStringLiteral("138%1").arg(r, 8, 10, QLatin1Char('0')));
        text(8, QStringLiteral("重庆市渝中区解放碑%1号").arg(r));
        // Column 9, the leaving date, stays empty on every row.
        text(10, QStringLiteral("批量导入"));
        text(11, QStringLiteral("否"));
    }
    workbook_close(wb);
    return path;
}

struct BenchData {
    BenchDataFolder folder;
    // Member order matters: folder is built first, so its scratch path exists before the workbook
    // is written into it.
    QString workbook = staffWorkbook(folder.scratchPath());
};

BenchData& data() {
    // Built once on first call, so setup stays out of every timed loop.
    static BenchData d;
    return d;
}

void BM_ReadStaffWorkbook(benchmark::State& state) {
    data(); // the database and the workbook are made outside the timing
    for (auto _ : state) {
        WorkbookTable table;
        QString error;
        if (!Workbook::read(data().workbook, &table, &error)) state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(table.rows.size());
    }
    // Counting rows makes the reported rate rows per second.
    state.SetItemsProcessed(state.iterations() * StaffRows);
}
BENCHMARK(BM_ReadStaffWorkbook)->Unit(benchmark::kMillisecond);

void BM_ImportStaffWorkbook(benchmark::State& state) {
    data();
    for (auto _ : state) {
        // Emptying the staff table with the timer paused lets each timed import start from an
        // empty table.
        state.PauseTiming();
        Sql::exec(DM->ADOC1(), QStringLiteral("delete from bgry"));
        state.ResumeTiming();
        StaffImportRules rules;
        const ImportOutcome o = ImportFromExcel(data().workbook, rules);
        if (!o.ok) state.SkipWithError(qPrintable(o.text));
    }
    state.SetItemsProcessed(state.iterations() * StaffRows);
}
BENCHMARK(BM_ImportStaffWorkbook)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
