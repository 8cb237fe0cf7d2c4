#pragma once
// Rules of the asset register that several forms share: the automatic code,
// the tables tied to an asset by its code, and deleting or re-coding an asset
// with everything that refers to it.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace AssetRules {

// A table that holds an asset code besides `zcinfo`.
struct CodeRef {
    QString table;
    QString column;
};
// The nine tables, in the order their rows are moved or deleted:
// zc_fssb.fzcbh, then zcbh of zctp, zc_pd, zc_wx, zc_jc, zc_gh, zc_db, zc_ql,
// qlzcinfo. The depreciation table zc_zj is deliberately not among them.
const QList<CodeRef>& codeTables();

// The next asset code from the rule in `baseset` (prefix, zero-padded running
// number from the largest `id`, suffix). A code still held by a disposed
// asset in `qlzcinfo`, or by a register row, is skipped, so a new asset never
// inherits another asset's records. Throws DbError.
QString NextAssetCode();

// True when the code is used by an asset in the register.
bool inRegister(const QString& code);
// True when the code is used in the register or by a disposed asset.
bool codeTaken(const QString& code);

// The first of the codes that is no longer in the register, or an empty string.
QString firstMissing(const QStringList& codes);

// Deletes the asset and the rows of the nine tables; run inside a transaction
// of the main connection. Throws DbError.
void deleteAsset(const QString& code);
// Moves the rows of the nine tables from one code to another (not zcinfo
// itself); run inside a transaction. Throws DbError.
void moveCodeReferences(const QString& oldCode, const QString& newCode);

} // namespace AssetRules
