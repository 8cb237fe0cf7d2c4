#pragma once
// The grouped asset report: the register grouped by one of eight columns,
// for one value of the column or for all of them, printed from the
// grouping's template (zcfz_<column>) with the group bands, subtotals and
// grand total the template holds. The value is always bound; the column
// comes only from the fixed table below.
#include "basedata/pyjm.h"
#include "reports/reportdata.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

struct Grouping {
    QString caption;   // "使用部门"
    QString column;    // `zcinfo` column, also the template's suffix
    QString allItem;   // "所有部门": every value
    QString valuesSql; // the values listed after the "all" item (none: fixedValues)
    QStringList fixedValues;
    std::optional<PyjmLookup> lookup; // the quick locate of the value box
    QString hint;                     // its hint
    QString quoteMessage;             // its refusal of a single quote

    QString templateName() const { return QStringLiteral("zcfz_") + column; }
};

namespace GroupedReport {
// The eight groupings in list order.
const QList<Grouping>& groupings();
const Grouping* byColumn(const QString& column);

// The value box's items: the "all" item, then the values in the order read.
// Throws DbError.
QStringList values(const Grouping& g);

// The rows of the report: every asset ordered by the column (all), or those
// holding the value. Equal values that differ in letter case stay together
// and each keeps its own group. With `fields` (those the template reads)
// only those columns of `zcinfo` are read; without, every column. Throws
// DbError.
std::shared_ptr<ReportDataSource> rows(const Grouping& g, const QString& value, bool all,
                                       const QStringList& fields = {});
// Whether any asset holds the value (any asset at all for `all`). Throws DbError.
bool hasRows(const Grouping& g, const QString& value, bool all);

// The print of the dialog (its template test, busy cursor, query, the
// no-data refusal, Meo_Name and the preview). True when the preview showed.
bool print(const Grouping& g, const QString& value);

// The preview of the design management: the busy cursor, the list test
// ("表格内没有要预览的资产数据！" when `listHasRows` says the main window's
// asset list is empty), the template test, then the whole register whatever
// the list shows, with no no-data test.
bool previewWholeRegister(const Grouping& g, const std::function<bool()>& listHasRows);
} // namespace GroupedReport
