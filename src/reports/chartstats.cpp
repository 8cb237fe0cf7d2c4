/*
 * Computes the statistics charts' figures from zcinfo. readTotals sums the three measures once;
 * fill then runs, per grouping column, a grouped statement that divides each group's sum by the
 * matching total, which is bound as a parameter. groupings appends the custom lists that have a
 * caption row in zdsz. placeLabels lays out chart labels greedily by weight. Every sum passes
 * through SUM128 and sumOf, so it comes back as a 128-bit integer.
 */
#include "reports/chartstats.h"

#include "db/sql.h"
#include "db/sqlext.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ChartStats {

namespace {
// A sum as SUM128 gives it; a column holding fractions (never written so by
// the program) counts to the whole unit.
ChartSum sumOf(const QVariant& v) {
    // wideWhole fills `whole` when the value is an exact integer, including decimal text beyond 64
    // bits. Any other value is read as a double and rounded half away from zero, so 2.5 becomes 3.
    __int128 whole = 0;
    return SqlExt::wideWhole(v, &whole) ? whole : ChartSum(std::llround(v.toDouble()));
}
} // namespace

ChartTotals readTotals(QSqlDatabase db) {
    QSqlQuery q = Sql::exec(db, QStringLiteral("select %1(zcsl) as zczsl,%1(yz) as zczyz,%1(jz) as zczjz "
                                               "from zcinfo")
                                    .arg(QLatin1String(SqlExt::Sum128)));
    ChartTotals t;
    // When the query returns no row, all three totals stay at 0.
    if (q.next()) {
        t.quantity = sumOf(q.value(0));
        t.cost = sumOf(q.value(1));
        t.net = sumOf(q.value(2));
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
        // `found` tells a missing row apart from one whose caption is empty; an empty caption
        // still adds the list.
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
    // The table is indexed by the enum's value, so its entries must stay in the order Quantity,
    // Cost, Net.
    return infos[int(m)];
}

ChartSum divisor(const ChartTotals& totals, ChartMeasure m) {
    switch (m) {
    case ChartMeasure::Quantity:
        return totals.quantity;
    case ChartMeasure::Cost:
        return totals.cost;
    case ChartMeasure::Net:
        return totals.net;
    }
    // This is reached only for a value outside the three enumerators.
    return 0;
}

// The sums are SUM128's, which cannot overflow (SQLite's SUM stops with
// "integer overflow" past 64 bits), as the lists' footers total.
QString statement(const QString& column, ChartMeasure m) {
    const ChartMeasureInfo& i = measure(m);
    const QString col = Sql::ident(column);
    // %6 is SUM128 and %5 the share function. Each group's percent column is the share of its
    // summed measure against the single bound divisor. The grouping column is quoted through
    // Sql::ident, while the measure column comes from the fixed table.
    return QStringLiteral("select %1,%6(%2) as %3,%5(%6(%2),?) as %4 from zcinfo group by %1")
        .arg(col, i.column, i.sumAlias, i.percentAlias, QLatin1String(SqlExt::Share),
             QLatin1String(SqlExt::Sum128));
}

QVariantList params(const ChartTotals& totals, ChartMeasure m) {
    // The one parameter is the measure's register total, converted by wideValue because it may
    // exceed 64 bits.
    return {SqlExt::wideValue(divisor(totals, m))};
}

QList<ChartRow> fill(QSqlDatabase db, const QString& column, ChartMeasure m, const ChartTotals& totals) {
    QSqlQuery q = Sql::exec(db, statement(column, m), params(totals, m));
    QList<ChartRow> rows;
    while (q.next())
        rows.append({q.value(0).toString(), sumOf(q.value(1)), sumOf(q.value(2))});
    return rows;
}

QList<int> placeLabels(const QList<QList<QRectF>>& candidates, const QList<qint64>& weights,
                       const QRectF& bounds) {
    QList<int> order(candidates.size());
    std::iota(order.begin(), order.end(), 0);
    // stable_sort keeps index order among equal weights. weights.value returns 0 for a label
    // without a weight, so such a label counts as weight 0.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return weights.value(a) > weights.value(b); });
    QList<int> chosen(candidates.size(), -1);
    QList<QRectF> placed;
    for (int label : order) {
        const QList<QRectF>& options = candidates[label];
        for (int c = 0; c < options.size(); ++c) {
            const QRectF& r = options[c];
            // contains requires the whole rectangle inside bounds, so a candidate crossing an edge
            // is skipped just like an empty one.
            if (r.isEmpty() || !bounds.contains(r)) continue;
            if (std::any_of(placed.cbegin(), placed.cend(), [&](const QRectF& p) { return p.intersects(r); }))
                continue;
            // A label keeps the first candidate that fits, and lighter labels must avoid it. For
            // example, with weights {5, 9}, label 1 is placed first, and label 0 takes its first
            // option that misses label 1's rectangle, or gets -1.
            chosen[label] = c;
            placed << r;
            break;
        }
    }
    return chosen;
}

QString title(const QString& caption, ChartMeasure m) {
    // For example, caption 存放地点 with Cost gives 按存放地点统计资产原值.
    return QStringLiteral("按") + caption + measure(m).titleEnding;
}

} // namespace ChartStats
