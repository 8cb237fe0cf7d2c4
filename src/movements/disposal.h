#pragma once
// Disposals (清理): a numbered record in `zc_ql`, the card archived whole in
// `qlzcinfo` (every column, same types, one INSERT … SELECT) and deleted
// from `zcinfo`, all in one transaction. An asset with open loans cannot be
// disposed of.
#include "basket.h"
#include "movementsave.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace Disposal {

struct Entry {
    QDate date;
    QString qlfs; // 清理方式 (a value outside the dictionary is accepted)
    QString qlr;  // 清理人
    QString pzr;  // 批准人
    QString bz;   // 备注
};

// 清理方式, then 清理人.
std::optional<EntryProblem> validate(const Entry& e);

// The open loans of an asset (rows of `zc_jc`). Throws DbError.
qint64 openLoans(const QString& zcbh);
// The refusals of the disposal command for an asset on loan.
QString currentOnLoanMessage(const QString& zcbh, const QString& zcmc);
QString selectedOnLoanMessage(const QString& zcbh, const QString& zcmc);

// Disposal of the card with that `id` (zcbh is the code shown, for the
// refusal when the card is gone). Throws DbError.
SaveOutcome disposeOne(qint64 assetId, const QString& zcbh, const Entry& e, const QString& proposedNumber);
// The batch: one number; per ticked basket row a record, the archive copy
// and the delete of the card found by code and name. Throws DbError.
SaveOutcome disposeBatch(const QList<Basket::Row>& ticked, const Entry& e, const QString& proposedNumber);

// The voucher of one saved record, by its `id`, with the archived card.
QString voucherSql();

} // namespace Disposal
