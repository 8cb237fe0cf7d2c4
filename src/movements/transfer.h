#pragma once
// Transfers (调拨): a numbered record in `zc_db` with the asset's department,
// location and custodian before and after, and the card (`zcinfo`) set to
// the new values. Single and batch saves, the modify of a stored record,
// and the statements of the list and the voucher.
#include "basket.h"
#include "movementsave.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace Transfer {

// The entries of a transfer, as typed (trimmed when written).
struct Entry {
    QDate date;
    QString drbm;  // 调入部门
    QString xcfdd; // 现存放地点
    QString xbgry; // 现保管人员
    QString dbr;   // 调拨人
    QString pzr;   // 批准人
    QString bz;    // 备注
};

// The required entries in their order: 调入部门, 现存放地点, 现保管人员, 调拨人.
std::optional<EntryProblem> validate(const Entry& e);

// A new transfer of the card with that `id`: the number moved on until
// free, the record written with the card's values before the transfer, the
// card set to the new ones. Refused (naming zcbh, the code shown) when the
// card is gone. Throws DbError.
SaveOutcome insertOne(qint64 assetId, const QString& zcbh, const Entry& e, const QString& proposedNumber);

// Modify of a stored record (its number, asset and values before stay).
// The card is rewritten from the record only when the record is the
// asset's newest transfer (by `id`): correcting an older record never moves
// the asset back. Throws DbError.
SaveOutcome modify(qint64 recordId, const Entry& e);

// The batch: one record per ticked basket row under one number, each card
// (found by code and name) set to the new values. Throws DbError.
SaveOutcome insertBatch(const QList<Basket::Row>& ticked, const Entry& e, const QString& proposedNumber);

// Whether the record is the newest transfer of its asset. Throws DbError.
bool isNewest(qint64 recordId);

// A stored record with the card's 资产名称, 规格型号, 使用情况; empty when
// it is gone. Throws DbError.
RowValues load(qint64 recordId);

// The list's statement: the records joined with their cards (a record of a
// disposed asset is not listed), with room for a condition, and the field
// it is ordered by (the number, a batch's rows together, then `id`).
QString listSelect();
QString listOrderField();
// The voucher of one saved record, by its `id`.
QString voucherSql();

} // namespace Transfer
