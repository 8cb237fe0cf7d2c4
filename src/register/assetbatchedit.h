#pragma once
// Setting one field of many assets to one value.
#include "assetsave.h"
#include "fieldchecks.h"

#include <QStringList>

#include <optional>

namespace AssetBatchEdit {

enum class Control { NewValue, Category, Date, List, Method };

struct Field {
    QString caption;
    QString column;
    Control control;
    QString itemsSql; // items of the list control, or empty
};

// The 19 editable fields in list order.
const QList<Field>& fields();
const Field* fieldByCaption(const QString& caption);

// The checks before the question, in order; caption "提示" (or "修改失败"
// for a quote), focus on the visible value control.
std::optional<AssetSave::Problem> validate(const Field* field, const QString& value);

// The keys the value edit lets through for the field (the card's key filter:
// digits for quantity and useful life, digits and the point for unit price
// and residual rate); nothing for any key.
std::optional<FieldCheck::Keys> keysOf(const Field& field);

// The values each asset would get, checked before the question: a quantity or
// unit price whose 原值 or 净值 leaves the range of amounts for any asset of
// codes is refused naming that asset and the value. Throws DbError.
std::optional<AssetSave::Problem> checkValues(const QStringList& codes, const Field& field,
                                              const QString& value);

// The confirmation question for n assets.
QString question(const Field& field, const QString& value, int n);

// Writes the value to every asset of codes in one transaction; quantity and
// unit price recompute 原值 and 净值 from each row's own values. Throws
// DbError; nothing is written then.
void apply(const QStringList& codes, const Field& field, const QString& value);

} // namespace AssetBatchEdit
