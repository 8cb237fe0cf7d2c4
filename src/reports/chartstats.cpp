#include "reports/chartstats.h"

#include "db/sql.h"

#include <QSqlDriver>

#include <algorithm>
#include <numeric>

#include <sqlite3.h>

namespace {

void shareFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const qint64 part = sqlite3_value_int64(argv[0]); // NULL reads as 0
    const qint64 total = sqlite3_value_int64(argv[1]);
    sqlite3_result_int64(ctx, ChartStats::share(part, total));
}

sqlite3* handleOf(const QSqlDatabase& db) {
    if (!db.isOpen()) return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

} // namespace

namespace ChartStats {

qint64 share(qint64 part, qint64 total) {
    if (total == 0) return 0;
    // Hundredths of a percent first, rounded once; then ten-thousandths.
    __int128 n = static_cast<__int128>(part) * 10000;
    __int128 d = total;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    __int128 q = n / d;
    const __int128 r = n % d;
    if (2 * (r < 0 ? -r : r) >= d) q += n < 0 ? -1 : 1;
    return static_cast<qint64>(q * 100);
}

void installShareFunction(QSqlDatabase db) {
    if (sqlite3* h = handleOf(db))
        sqlite3_create_function_v2(h, "kv_share", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   shareFunction, nullptr, nullptr, nullptr);
}

ChartTotals readTotals(QSqlDatabase db) {
    QSqlQuery q = Sql::exec(db, QStringLiteral("select sum(zcsl) as zczsl,sum(yz) as zczyz,sum(jz) as zczjz "
                                               "from zcinfo"));
    ChartTotals t;
    if (q.next()) {
        t.quantity = q.value(0).toLongLong();
        t.cost = Money::fromDb(q.value(1));
        t.net = Money::fromDb(q.value(2));
    }
    return t;
}

QList<ChartGrouping> groupings(QSqlDatabase db) {
    QList<ChartGrouping> g = {{QStringLiteral("资产分类"), QStringLiteral("zcfl")},
                              {QStringLiteral("存放地点"), QStringLiteral("cfdd")},
                              {QStringLiteral("使用部门"), QStringLiteral("sybm")},
                              {QStringLiteral("使用情况"), QStringLiteral("syqk")},
                              {QStringLiteral("增加方式"), QStringLiteral("zjfs")},
                              {QStringLiteral("折旧方法"), QStringLiteral("zjff")},
                              {QStringLiteral("保管人员"), QStringLiteral("bgry")},
                              {QStringLiteral("资产名称"), QStringLiteral("zcmc")}};
    // Each custom list under the caption of its own row: the caption never
    // labels another column, whatever order the rows are stored in.
    for (int i = 1; i <= 4; ++i) {
        const QString zd = QStringLiteral("zdylb%1").arg(i);
        QSqlQuery q = Sql::exec(db, QStringLiteral("select new_name from zdsz where zd=?"), {zd});
        QString caption;
        bool found = false;
        while (q.next()) { // a later row of the same key wins, as for the card
            caption = q.value(0).toString();
            found = true;
        }
        if (found) g.append({caption, zd});
    }
    return g;
}

const ChartMeasureInfo& measure(ChartMeasure m) {
    static const ChartMeasureInfo infos[] = {
        {QStringLiteral("zcsl"), QStringLiteral("sumzcsl"), QStringLiteral("zcslbfb"),
         QStringLiteral("资产数量"), QStringLiteral("占资产总数百分比(%)"), QStringLiteral("统计资产数量"),
         false},
        {QStringLiteral("yz"), QStringLiteral("sumzcyz"), QStringLiteral("zcyzbfb"),
         QStringLiteral("资产原值"), QStringLiteral("占资产原值总额百分比(%)"),
         QStringLiteral("统计资产原值"), true},
        {QStringLiteral("jz"), QStringLiteral("sumzcjz"), QStringLiteral("zcjzbfb"),
         QStringLiteral("资产净值"), QStringLiteral("占资产净值总额百分比(%)"),
         QStringLiteral("统计资产净值"), true}};
    return infos[int(m)];
}

qint64 divisor(const ChartTotals& totals, ChartMeasure m) {
    switch (m) {
    case ChartMeasure::Quantity:
        return totals.quantity;
    case ChartMeasure::Cost:
        return totals.cost.units();
    case ChartMeasure::Net:
        return totals.net.units();
    }
    return 0;
}

QString statement(const QString& column, ChartMeasure m) {
    const ChartMeasureInfo& i = measure(m);
    const QString col = Sql::ident(column);
    return QStringLiteral("select %1,sum(%2) as %3,kv_share(sum(%2),?) as %4 from zcinfo group by %1")
        .arg(col, i.column, i.sumAlias, i.percentAlias);
}

QVariantList params(const ChartTotals& totals, ChartMeasure m) {
    return {divisor(totals, m)};
}

QList<ChartRow> fill(QSqlDatabase db, const QString& column, ChartMeasure m, const ChartTotals& totals) {
    installShareFunction(db);
    QSqlQuery q = Sql::exec(db, statement(column, m), params(totals, m));
    QList<ChartRow> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toLongLong()});
    return rows;
}

QList<int> placeLabels(const QList<QList<QRectF>>& candidates, const QList<qint64>& weights,
                       const QRectF& bounds) {
    QList<int> order(candidates.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return weights.value(a) > weights.value(b); });
    QList<int> chosen(candidates.size(), -1);
    QList<QRectF> placed;
    for (int label : order) {
        const QList<QRectF>& options = candidates[label];
        for (int c = 0; c < options.size(); ++c) {
            const QRectF& r = options[c];
            if (r.isEmpty() || !bounds.contains(r)) continue;
            if (std::any_of(placed.cbegin(), placed.cend(), [&](const QRectF& p) { return p.intersects(r); }))
                continue;
            chosen[label] = c;
            placed << r;
            break;
        }
    }
    return chosen;
}

QString title(const QString& caption, ChartMeasure m) {
    return QStringLiteral("按") + caption + measure(m).titleEnding;
}

} // namespace ChartStats
