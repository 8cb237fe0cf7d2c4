// The PDF text layer's repair (src/core/pdftext.h) and what it costs a list
// printout: reading which code points share a glyph from an installed font
// (once per font and process), and a printout of 20,000 rows of Chinese
// names, codes and amounts written to PDF bare (GridPrinter on a PDF
// printer) and as the program writes it (PrintBeside: the characters told
// while painting, the repair of the file, the file placed). The repair
// alone of rows whose characters share no glyph with another drawn, of
// rows where one name draws the radical ⼾ beside the 户 of the others, and
// where every 50th does (the glyphs' codes paired with the characters
// drawn, the pages showing a second code where ⼾ was drawn).
//   QT_QPA_PLATFORM=offscreen build/bench/bench_pdftext
#include "core/pdftext.h"
#include "widgets/gridprinter.h"
#include "widgets/printbeside.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QPrinter>
#include <QRawFont>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// `radicalEvery`: every so many rows' name (none for 0) begins with the
// radical ⼾, which shares its glyph with 户.
GridPrintJob rowsJob(int rows, int radicalEvery = 0) {
    GridPrintJob j;
    j.title = QStringLiteral("资产清理情况列表");
    j.columns = {{QStringLiteral("资产编号"), 100},
                 {QStringLiteral("资产名称"), 200},
                 {QStringLiteral("使用部门"), 120},
                 {QStringLiteral("原值"), 100}};
    const QStringList names{QStringLiteral("户外广告牌"), QStringLiteral("门禁系统"),
                            QStringLiteral("日用品柜"), QStringLiteral("食堂餐桌"), QStringLiteral("打印机")};
    for (int i = 0; i < rows; ++i)
        j.rows << QStringList{QStringLiteral("ZC%1").arg(i, 8, 10, QLatin1Char('0')),
                              radicalEvery && i % radicalEvery == 0 ? QStringLiteral("⼾外广告牌")
                                                                    : names[i % names.size()],
                              QStringLiteral("财务部门"), QStringLiteral("%1.00").arg(i * 37)};
    j.printedAt = QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3));
    return j;
}

// The first look-up of a font by its PostScript name: the installed
// families searched, then its code points read.
void BM_SharersFirstLookup(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(PdfText::GlyphSharers::ofFont(QStringLiteral("NotoSerifCJKsc-Bold")));
}

// Reading a font's code points and grouping those of one glyph.
void BM_SharersOfFont(benchmark::State& state) {
    const QRawFont font = QRawFont::fromFont(
        QFontDatabase::font(QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Regular"), 12));
    qsizetype groups = 0;
    for (auto _ : state)
        groups = PdfText::GlyphSharers(font).groups().size();
    state.counters["groups"] = double(groups);
}

void BM_PrintRows(benchmark::State& state, bool beside) {
    QTemporaryDir dir;
    GridPrintJob job = rowsJob(20000);
    int pages = 0;
    const auto print = [&] {
        const QString path = dir.filePath(QStringLiteral("rows.pdf"));
        QFile::remove(path);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        const auto paint = [&](QPrinter* device, const PrintBeside::Progress& progress) {
            return GridPrinter::print(job, device, [&](int done, int total) {
                pages = total;
                return !progress || progress(done, total);
            });
        };
        const bool done = beside ? PrintBeside::run(&printer, nullptr, QStringLiteral("打印"), paint) ==
                                       PrintBeside::Result::Printed
                                 : paint(&printer, {});
        if (!done) qFatal("the printout was not written");
    };
    print(); // the fonts' glyph sharers read, as after a process's first PDF
    for (auto _ : state)
        print();
    state.counters["pages"] = pages;
    state.SetItemsProcessed(state.iterations() * 20000);
}

// The repair alone, of the 20,000 rows' file written bare (a fresh copy
// each time, not timed), with the characters its painting told.
void BM_RepairRows(benchmark::State& state, int radicalEvery) {
    QTemporaryDir dir;
    const QString written = dir.filePath(QStringLiteral("written.pdf"));
    const QString path = dir.filePath(QStringLiteral("rows.pdf"));
    const GridPrintJob job = rowsJob(20000, radicalEvery);
    PdfText::DrawnText drawn;
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(written);
        const PdfText::Recording recording(&drawn);
        if (!GridPrinter::print(job, &printer, {})) qFatal("the printout was not written");
    }
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        QFile::copy(written, path);
        state.ResumeTiming();
        if (!PdfText::repairTextLayer(path, nullptr, drawn)) qFatal("the file was not repaired");
    }
    state.counters["MB"] = double(QFile(written).size()) / 1e6;
    state.counters["grown_kB"] = double(QFile(path).size() - QFile(written).size()) / 1e3;
}

// Telling the characters of the 20,000 rows, as the printout's painting does.
void BM_TellDrawn(benchmark::State& state) {
    const GridPrintJob job = rowsJob(20000);
    qint64 chars = 0;
    for (const QStringList& row : job.rows)
        for (const QString& text : row)
            chars += text.size();
    for (auto _ : state) {
        PdfText::DrawnText drawn;
        const PdfText::Recording recording(&drawn);
        for (const QStringList& row : job.rows)
            for (const QString& text : row)
                PdfText::noteDrawn(text);
        benchmark::DoNotOptimize(drawn.contains(0x6237));
    }
    state.SetItemsProcessed(state.iterations() * chars);
}

} // namespace

BENCHMARK(BM_SharersFirstLookup)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SharersOfFont)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_PrintRows, bare, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_PrintRows, as_written, true)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_RepairRows, one_code_point_a_glyph, 0)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_RepairRows, one_radical_beside_ideographs, 20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_RepairRows, radical_every_50_rows, 50)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TellDrawn)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
