/*
 * Rules tied to an asset code. codeTables lists the nine tables whose rows refer to a code, so
 * deleteAsset and moveCodeReferences work on the same set. codeTaken checks both zcinfo and
 * qlzcinfo, and NextAssetCode steps past any code either one holds. Every query runs on
 * DM->ADOC1(). The delete and move functions open no transaction of their own; callers such as the
 * delete command wrap them in one.
 */
#include "assetrules.h"

#include "db/kvdata.h"
#include "db/sql.h"

#include <functional>

namespace AssetRules {

const QList<CodeRef>& codeTables() {
    // zc_fssb refers to the asset through fzcbh; the other eight tables use zcbh.
    static const QList<CodeRef> refs = {
        {QStringLiteral("zc_fssb"), QStringLiteral("fzcbh")},
        {QStringLiteral("zctp"), QStringLiteral("zcbh")},
        {QStringLiteral("zc_pd"), QStringLiteral("zcbh")},
        {QStringLiteral("zc_wx"), QStringLiteral("zcbh")},
        {QStringLiteral("zc_jc"), QStringLiteral("zcbh")},
        {QStringLiteral("zc_gh"), QStringLiteral("zcbh")},
        {QStringLiteral("zc_db"), QStringLiteral("zcbh")},
        {QStringLiteral("zc_ql"), QStringLiteral("zcbh")},
        {QStringLiteral("qlzcinfo"), QStringLiteral("zcbh")},
    };
    return refs;
}

bool inRegister(const QString& code) {
    return Sql::count(DM->ADOC1(), QStringLiteral("SELECT count(*) FROM zcinfo WHERE zcbh=?"), {code}) > 0;
}

bool codeTaken(const QString& code) {
    return inRegister(code) ||
           Sql::count(DM->ADOC1(), QStringLiteral("SELECT count(*) FROM qlzcinfo WHERE zcbh=?"), {code}) > 0;
}

namespace {
QString padLeft(const QString& digits, int width) {
    // Pads with zeros up to width but never cuts: 7 at width 4 gives 0007, and 12345 stays 12345.
    return digits.size() >= width ? digits : QString(width - digits.size(), QLatin1Char('0')) + digits;
}
} // namespace

QString NextAssetCode() {
    QSqlDatabase db = DM->ADOC1();
    QSqlQuery rule = Sql::exec(db, QStringLiteral("SELECT zcid_first, zcid_mid, zcid_last FROM baseset"));
    QString prefix, mid, suffix;
    // Without a baseset row all three parts stay empty, so the code is a plain number.
    if (rule.next()) {
        prefix = rule.value(0).toString();
        mid = rule.value(1).toString();
        suffix = rule.value(2).toString();
    }
    const int width = int(mid.size());
    // The running number follows the largest id of the register, padded to
    // the width of the middle number and never cut.
    auto fromLargestId = [&] {
        // The largest id plus one. If the scalar comes back null it reads as 0, so the number
        // starts at 1.
        return Sql::scalar(db, QStringLiteral("SELECT id FROM zcinfo ORDER BY id DESC LIMIT 1"))
                   .toLongLong() +
               1;
    };
    qint64 number = 0;
    std::function<QString(qint64)> format = [&](qint64 n) { return padLeft(QString::number(n), width); };
    if (prefix.isEmpty()) {
        number = fromLargestId();
    } else {
        // Counts codes that begin with the prefix, ignoring case; substr takes as many characters
        // as the prefix has.
        const qint64 used = Sql::count(
            db, QStringLiteral("SELECT count(*) FROM zcinfo WHERE substr(zcbh,1,?) = ? COLLATE NOCASE"),
            {prefix.size(), prefix});
        if (used > 0) {
            number = fromLargestId();
        } else {
            // A new prefix starts after the middle number, written after
            // width-1 zeros (0000 gives 0001, 0099 gives 000100).
            bool ok = false;
            number = mid.toLongLong(&ok) + 1;
            // A middle number that is not an integer stops code generation with DbError.
            if (!ok) throw DbError(QStringLiteral("“%1”不是有效的整数值。").arg(mid));
            format = [width](qint64 n) {
                return QString(std::max(0, width - 1), QLatin1Char('0')) + QString::number(n);
            };
        }
    }
    QString code = prefix + format(number) + suffix;
    // Steps the number until neither the register nor the disposed cards hold the code.
    while (codeTaken(code))
        code = prefix + format(++number) + suffix;
    return code;
}

QString firstMissing(const QStringList& codes) {
    // Returns the first code, in list order, that zcinfo lacks. It is empty when every code exists
    // or the list is empty.
    for (const QString& c : codes)
        if (!inRegister(c)) return c;
    return {};
}

void deleteAsset(const QString& code) {
    QSqlDatabase db = DM->ADOC1();
    // The related rows in all nine tables are deleted before the card itself.
    for (const CodeRef& r : codeTables())
        Sql::exec(db,
                  QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(Sql::ident(r.table), Sql::ident(r.column)),
                  {code});
    Sql::exec(db, QStringLiteral("DELETE FROM zcinfo WHERE zcbh=?"), {code});
}

void moveCodeReferences(const QString& oldCode, const QString& newCode) {
    QSqlDatabase db = DM->ADOC1();
    // Only the related tables are updated here; the code on the zcinfo card itself is not changed.
    for (const CodeRef& r : codeTables())
        Sql::exec(
            db,
            QStringLiteral("UPDATE %1 SET %2=? WHERE %2=?").arg(Sql::ident(r.table), Sql::ident(r.column)),
            {newCode, oldCode});
}

} // namespace AssetRules
