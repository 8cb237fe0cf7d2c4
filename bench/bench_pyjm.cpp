// Pinyin initials of 100,000 generated 20-character names (mostly Chinese,
// some ASCII and full-width characters), as the staff import and the
// category save compute them.
#include "basedata/pyjm.h"

#include <QRandomGenerator>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {
QStringList generatedNames(int count, int length) {
    const QString pool = QStringLiteral("张王李赵刘陈杨黄周吴财务部技术办公设备电子仪器车辆房屋建筑"
                                        "计算机网络打印复印空调沙发桌椅档案柜服务器交换机投影仪"
                                        "研发中心销售市场后勤保卫行政人事A1-（）ＡＢ１２");
    QRandomGenerator rng(20260101);
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString name;
        for (int k = 0; k < length; ++k)
            name += pool.at(rng.bounded(pool.size()));
        names << name;
    }
    return names;
}

void BM_GetPyjm100k(benchmark::State& state) {
    const QStringList names = generatedNames(100000, 20);
    GetPyjm(names.first()); // loads the table once, outside the timing
    for (auto _ : state) {
        qsizetype total = 0;
        for (const QString& n : names)
            total += GetPyjm(n).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(BM_GetPyjm100k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
