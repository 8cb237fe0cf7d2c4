// The perpetual calendar's month view: the lunar dates and the cell texts of
// the 42 cells of a month, as one repaint of the grid computes them.
#include "utilities/wnl.h"

#include <QDate>

#include <benchmark/benchmark.h>

namespace {

// The six weeks shown for a month, from the Sunday on or before its first day.
QList<QDate> monthCells(int year, int month) {
    const QDate first(year, month, 1);
    const QDate start = first.addDays(-(first.dayOfWeek() % 7));
    QList<QDate> cells;
    for (int i = 0; i < 42; ++i)
        cells << start.addDays(i);
    return cells;
}

void BM_LunarDates42(benchmark::State& state) {
    const QList<QDate> cells = monthCells(2027, 2);
    for (auto _ : state)
        for (const QDate& d : cells)
            benchmark::DoNotOptimize(Wnl::lunarDate(d));
    state.SetItemsProcessed(state.iterations() * cells.size());
}
BENCHMARK(BM_LunarDates42)->Unit(benchmark::kMicrosecond);

// What paintCell asks for each cell: the festivals (for the colour) and the
// cell's text.
void BM_MonthViewTexts42(benchmark::State& state) {
    const QList<QDate> cells = monthCells(2027, 2);
    for (auto _ : state)
        for (const QDate& d : cells) {
            benchmark::DoNotOptimize(Wnl::festivals(d));
            benchmark::DoNotOptimize(Wnl::cellText(d));
        }
    state.SetItemsProcessed(state.iterations() * cells.size());
}
BENCHMARK(BM_MonthViewTexts42)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
