#pragma once
// Repair records (维修): one row of `zc_wx` per repair, without a number;
// the asset's card is never touched.
#include "movementsave.h"

#include <QDate>
#include <QString>

#include <optional>

namespace Repair {

struct Entry {
    QDate date;
    QString xlyy; // 修理原因, required
    QString wxqk; // 维修情况
    QString wxfy; // 维修费用, a money text ("" is 0)
    QString pjsm; // 配件说明
    QString pzr;  // 批准人
    QString bz;   // 备注
};

// 修理原因, then a cost that is not a money value.
std::optional<EntryProblem> validate(const Entry& e);

// A new record of the asset. Throws DbError.
SaveOutcome insert(const QString& zcbh, const Entry& e);
// Modify of a stored record (its asset stays). Throws DbError.
SaveOutcome modify(qint64 recordId, const Entry& e);

// A stored record with the card's 资产名称, 规格型号, 使用部门, 使用情况, the
// cost as plain decimal text ("12.5"); empty when gone. Throws DbError.
RowValues load(qint64 recordId);

// The list's statement (records of disposed assets are not listed) and the
// field it is ordered by (the record's `id`).
QString listSelect();
QString listOrderField();
// The voucher of one saved record, by its `id`.
QString voucherSql();

} // namespace Repair
