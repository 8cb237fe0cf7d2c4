#pragma once
// Saving an asset card: the checks in the order the card runs them, and the
// single add, batch add and modify writes. The card gathers the typed texts
// by column; these functions do not touch widgets.
#include "core/msg.h"
#include "db/money.h"

#include <QHash>
#include <QString>
#include <QVariantList>

#include <optional>

namespace AssetSave {

// The texts of the card by `zcinfo` column (zcbh, zcmc, ..., zdyrq3), as typed.
using CardValues = QHash<QString, QString>;

// A refused save: the message, its caption and icon, and the control that
// gets the focus.
struct Problem {
    QString message;
    QString control;
    QString caption = QStringLiteral("提示");
    MsgIcon icon = MsgIcon::Information;
};

// The checks before anything is written, in order. batchCount is the text of
// the batch count when the batch box is ticked, std::nullopt otherwise.
std::optional<Problem> validate(const CardValues& v, const std::optional<QString>& batchCount);

// 原值 and 净值 of a card: 原值 = quantity x unit price, 净值 = 原值 - 累计折旧.
struct Values {
    Money cost;
    Money net;
};
// Which of the two leaves the range of amounts (the product or difference
// would wrap around), if either.
enum class Overflow { None, Cost, Net };
Overflow computeValues(qint64 quantity, Money price, Money depreciation, Values* out);
// The refusals of a value out of range, naming it; focus on the unit price
// (原值) or on the accumulated depreciation (净值).
Problem overflowProblem(Overflow which);

// The row as written: texts trimmed, numbers converted, 原值 = quantity x
// unit price and 净值 = 原值 - 累计折旧 computed here, optional dates that do
// not convert written empty. In Schema::assetColumns() order.
QVariantList rowValues(const CardValues& v);

// The insert of one `zcinfo` row, taking rowValues() as its values.
QString insertSql();

// The duplicate-code refusal of the single add and the modify.
Problem duplicateCode();

// Each write runs in one transaction and throws DbError (with the database's
// message) when it fails; nothing is then written.

// Single add. Returns the problem when the code is taken (in the register or
// by a disposed asset).
std::optional<Problem> insertOne(const CardValues& v);
// Batch add of n rows: the first takes the typed code, each further row the
// next automatic code. Every code is checked before it is written; a taken
// one rolls everything back and is named in the error.
void insertBatch(const CardValues& v, int n);
// Modify the asset stored under oldCode; a changed code moves the rows of the
// nine tables tied to it. Returns the problem for a taken new code.
std::optional<Problem> modify(const QString& oldCode, const CardValues& v);

} // namespace AssetSave
