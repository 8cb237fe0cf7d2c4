#pragma once
// Loans (借出): one row of `zc_jc` per open loan; the return deletes it, so
// the quantities of an asset's rows are what is out on loan now. A loan
// never touches the asset's card; 借出部门 is always the card's `sybm`.
#include "movementsave.h"

#include <QDate>
#include <QString>

#include <optional>

namespace Lending {

struct Entry {
    QDate date;   // 借出日期
    QString jcr;  // 借出人
    QString jybm; // 借用部门, required
    QString jyr;  // 借用人
    QString jysl; // 借用数量, digits
    QString pzr;  // 批准人
    QString nhrq; // 拟还日期: a yyyy-MM-dd text, anything else stores ""
    QString bz;   // 备注
};

// The planned return date as stored: the date when the text is one, else "".
QString plannedReturn(const QString& text);

// 借用部门, 借用数量 (empty, beyond 32 bits, 0), then a planned return date
// not after the lending date (caption "提醒").
std::optional<EntryProblem> validate(const Entry& e);
// The batch: the same, but the planned return date is first checked
// against `today` ("拟还日期不能小于当前日期！"), then against the lending
// date as in the single dialog.
std::optional<EntryProblem> validateBatch(const Entry& e, const QDate& today);

// The asset's quantity out on loan now (0 without loans). Throws DbError.
qint64 openQuantity(const QString& zcbh);
// The refusal of lending `n` more of an asset of quantity `q` with `s` out;
// empty when it may be lent.
std::optional<QString> newLoanRefusal(qint64 n, qint64 s, qint64 q);
// The refusal of changing a loan of `o` to `n` with `s` out in all (this
// loan included); empty when allowed or unchanged.
std::optional<QString> modifyRefusal(qint64 o, qint64 n, qint64 s, qint64 q);

// The batch's refusal for one asset (code, name, the basket's quantity
// `c`) when `n` more are lent with `s` out; empty when it may be lent.
std::optional<QString> batchRowRefusal(const QString& zcbh, const QString& zcmc, qint64 n, qint64 s,
                                       qint64 c);
// One loan per basket row (zcbh of each) under one number, one transaction.
// Throws DbError.
SaveOutcome insertBatch(const QStringList& codes, const Entry& e, const QString& number);

// A new loan under `number` (moved on until free inside the transaction);
// the asset's quantity is read from its card there. Throws DbError.
SaveOutcome insert(const QString& zcbh, const Entry& e, const QString& number);
// Modify of a stored loan; its asset and number stay. Throws DbError.
SaveOutcome modify(qint64 loanId, const Entry& e);

// A stored loan with the card's 资产名称, 规格型号, 使用部门 (sybm), 使用情况,
// 资产数量; empty when gone. Throws DbError.
RowValues load(qint64 loanId);

// The voucher of one loan by its `id` (zc_jc.* with zcmc, ggxh, sybm, jcbm,
// syqk; jcbm is the card's sybm).
QString voucherSql();
// The open loans of one asset (bound code), for the history list.
QString historySelect();
// The number of open loans of the asset. Throws DbError.
qint64 loanCount(const QString& zcbh);

inline const QString QuantityTooLong =
    QStringLiteral("输入的数据已经超过整型数据长度！整型数据长度只有10位。");

} // namespace Lending
