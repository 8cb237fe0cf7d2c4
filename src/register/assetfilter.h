#pragma once
// Conditions of the asset list: what the navigation tree and the search panel
// put after "select * from zcinfo where". Column names come only from the
// fixed tables here; every value is bound.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

struct AssetCondition {
    QString where;       // empty for all assets
    QVariantList params; // bound in order
    QString sql() const; // the whole list query
};

namespace AssetFilter {

enum class Kind { Text, Number, Date, Method };

struct SearchField {
    QString caption;
    QString column;
    Kind kind;
};

// The search panel's 26 fields in list order (the empty first item excluded).
const QList<SearchField>& searchFields();
const SearchField* fieldByCaption(const QString& caption);

// The four depreciation methods in their list order.
const QStringList& depreciationMethods();

// Navigation tree headings (level 1) and the column each filters; the
// category root's text "资产分类" stands for `zcfl`.
QString columnForHeading(const QString& heading);

// The condition of a tree node: level 0 all assets, level 2 the column of its
// heading, level 3 and deeper a category. False (no change) for level 1 and
// for a heading that filters nothing.
bool treeCondition(int level, const QString& parentText, const QString& nodeText, AssetCondition* out);

// Text search: the column contains the text (a quote or % is found literally).
AssetCondition textCondition(const QString& column, const QString& text);
// Number search: column <op> value, op one of = > < >= <=, the value a
// typed amount (FieldCheck::readAmount: "1,5" and "15.00001" are none).
// Money columns compare in the stored ten-thousandths. False when the
// operator or the value is not valid (the list stays as it was).
bool numberCondition(const QString& column, const QString& op, const QString& value, AssetCondition* out);
// Date range, both ends included.
AssetCondition dateCondition(const QString& column, const QDate& from, const QDate& to);
AssetCondition methodCondition(const QString& method);

} // namespace AssetFilter
