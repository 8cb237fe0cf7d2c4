#pragma once
// The figures of the statistics charts: the register's totals, read once
// when the form opens, and per group of one column the number of assets,
// their cost value or their net value with the group's share of the
// register's total. Sums are exact however large (SUM128: past 64 bits they
// come as decimal text, which the lists show and total as their footers do).
// Shares are exact: 100 × group sum ÷ total from the integer sums
// (ten-thousandths for money), rounded half away from zero to two decimals;
// a total of 0 gives 0.00 % for every group.
#include <QList>
#include <QRectF>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

enum class ChartMeasure { Quantity, Cost, Net };

struct ChartGrouping {
    QString caption; // "资产分类", or the caption of a custom list
    QString column;  // `zcinfo` column
};

struct ChartMeasureInfo {
    QString column;       // summed column
    QString sumAlias;     // sumzcsl, sumzcyz, sumzcjz
    QString percentAlias; // zcslbfb, zcyzbfb, zcjzbfb
    QString sumTitle;     // grid column 2
    QString percentTitle; // grid column 3
    QString titleEnding;  // "统计资产数量" ...
    bool money;
};

// A sum of the register: a count, or ten-thousandths of money, in 128 bits
// (twenty assets at the largest amount already pass 64 bits).
using ChartSum = __int128;

struct ChartTotals {
    ChartSum quantity = 0;
    ChartSum cost = 0;
    ChartSum net = 0;
};

// One group: its value (empty for assets without one), its sum and its
// share in ten-thousandths of a percent.
struct ChartRow {
    QString label;
    ChartSum sum = 0;
    ChartSum share = 0;
};

namespace ChartStats {
// Sums of 资产数量, 原值 and 净值 over the whole register (0 when empty).
// Throws DbError.
ChartTotals readTotals(QSqlDatabase db);

// The eight fixed groupings, then one per custom list whose `zdsz` row
// (zdylb1 ... zdylb4) exists, under that row's caption. Throws DbError.
QList<ChartGrouping> groupings(QSqlDatabase db);

const ChartMeasureInfo& measure(ChartMeasure m);
// The divisor of a measure: its register total in stored units.
ChartSum divisor(const ChartTotals& totals, ChartMeasure m);

// The grouping statement both the charts and the table run, and its bound
// values (the divisor read at show).
QString statement(const QString& column, ChartMeasure m);
QVariantList params(const ChartTotals& totals, ChartMeasure m);

// Runs the statement: one row per group in the order the database groups
// them. Throws DbError.
QList<ChartRow> fill(QSqlDatabase db, const QString& column, ChartMeasure m, const ChartTotals& totals);

// "按" + caption + the measure's ending.
QString title(const QString& caption, ChartMeasure m);

// Places value labels so that none covers another: labels go by decreasing
// weight (the earlier first among equals), each at the first of its
// candidate rectangles (in order of preference) that lies inside `bounds`
// and meets no label placed before it. The chosen candidate per label, -1
// for a label left out.
QList<int> placeLabels(const QList<QList<QRectF>>& candidates, const QList<qint64>& weights,
                       const QRectF& bounds);
} // namespace ChartStats
