#pragma once
// Returns (归还): the loans being returned collect in the return basket
// `tempzcgh` of the scratch database, each row tagged by the loan's `id`
// (column `ID`); the save moves every basket row to `zc_gh` under one GH
// number and deletes the loan, all in one transaction of the main
// connection. A loan is always returned whole; the card is never touched.
#include "movementsave.h"

#include <QDate>
#include <QList>
#include <QString>

namespace LoanReturn {

struct Entry {
    QDate date;  // 归还日期
    QString zxr; // 注销人, required
    QString pzr; // 批准人 of the return
    QString bz;  // 备注 of the return
};

inline const QString AlreadyInBasket = QStringLiteral("该资产已经在欲还资产表格内了，不能重复输入！");
inline const QString LoanGone = QStringLiteral("该借出记录已不存在，不能归还！");

// The open loans with zcmc, ggxh, sybm: all of them, and the Enter search
// of the return form (code and model exact, name in part; every value
// bound). Each returns the statement; its values go with it.
QString openLoansSql();
QString searchSql();
QVariantList searchParams(const QString& text);

// Puts a loan into the basket under `number`, copied from the loan and the
// card (jcbm = the card's sybm). A loan already in the basket is refused by
// its `id` alone (returns false). Throws DbError.
bool add(qint64 loanId, const QString& number);
// The basket's loan ids in the order they were added. Throws DbError.
QList<qint64> basketIds();
// Empties the basket; removes some rows by loan id. Throws DbError.
void clear();
void remove(const QList<qint64>& loanIds);

// 注销人 required. Empty basket: "表格内还没有选择有要归还的资产！".
std::optional<EntryProblem> validate(const Entry& e, int basketRows);

// Returns every loan of the basket under `number` (moved on until free),
// in one transaction; a loan no longer open refuses the whole return with
// LoanGone. The basket is emptied after a successful save. Throws DbError.
SaveOutcome save(const Entry& e, const QString& number);

} // namespace LoanReturn
