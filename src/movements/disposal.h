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

#include <functional>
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

// The disposal records list: every record with the name, model, state,
// department, place and custodian of its archived card (a record whose card
// is gone is not listed), and the field it is ordered by.
QString listSelect();
QString listOrderField();

// 删除 of a disposal record, inside the caller's transaction: the archived
// card of its code, the record itself (by `id`), and the pictures stored
// under the code unless a card of the register holds that code now. The
// asset does not come back. Throws DbError.
void deleteRecord(qint64 recordId, const QString& zcbh);

// The result of a restore that was not a database failure.
struct RestoreOutcome {
    std::optional<QString> refusal; // set: refused, nothing written
    QString zcbh;                   // the code the asset is registered under again
    bool renumbered = false;        // its old code was taken: a new one was given
};

// 恢复 of the record with that `id`, number and code, in one transaction:
// when the register holds the code meanwhile, the asset-code rule's next
// code free in the register and among archived cards (`renumbered` is told
// it while the transaction is open); the archived card copied back into
// `zcinfo` with one INSERT … SELECT (every value and type as archived, a new
// `id`), then the archived card and this record deleted. Pictures, attached
// equipment and the asset's other records keep the code they carry. Throws
// DbError.
RestoreOutcome restore(qint64 recordId, const QString& zcbh, const QString& qlId,
                       const std::function<void(const QString& newCode)>& renumbered = {});

} // namespace Disposal
