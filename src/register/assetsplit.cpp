/*
 * Checks and writes the split of an asset. validate() tests the form's texts before the user is
 * asked; split() re-reads the source row inside one transaction, lowers it and inserts a new row
 * copied from it. The split quantity is checked twice, against the form's copy of the source
 * quantity and against the stored one.
 */
#include "assetsplit.h"

#include "assetrules.h"
#include "db/kvdata.h"
#include "db/money.h"
#include "db/schema.h"
#include "db/sql.h"
#include "db/text.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace AssetSplit {

using AssetSave::Problem;

namespace {
// Form reminders share the caption 提醒; only the quantity-too-large one uses a warning icon.
Problem remind(const char* message, const char* control, MsgIcon icon = MsgIcon::Information) {
    return Problem{QString::fromUtf8(message), QString::fromLatin1(control), QStringLiteral("提醒"), icon};
}
} // namespace

std::optional<Problem> validate(const Request& r) {
    const QString qty = Text::trim(r.quantity);
    if (qty.isEmpty()) return remind("请填写拆分数量！", "Edtcfsl");
    bool ok = false;
    const int n = qty.toInt(&ok);
    // Text that does not read, or a count equal to or above the source quantity, is refused; zero
    // or a negative count passes here and is stopped inside split().
    if (!ok || n >= r.sourceQuantity)
        return remind("拆分数量必须小于资产数量！", "Edtcfsl", MsgIcon::Warning);
    const QString code = Text::trim(r.newCode);
    if (code.isEmpty()) return remind("请填写新资产编号！", "Edtnewzcbh");
    if (CountSubStr(code, QStringLiteral("'")) > 0) return remind("资产编号中不能出现引号！", "Edtnewzcbh");
    if (Text::trim(r.department).isEmpty()) return remind("请填写新资产的使用部门！", "Edtnewsybm");
    if (Text::trim(r.location).isEmpty()) return remind("请填写新资产的存放地点！", "Edtnewcfdd");
    if (Text::trim(r.custodian).isEmpty()) return remind("请填写新资产的保管人员！", "Edtnewbgry");
    return std::nullopt;
}

std::optional<Problem> split(const Request& r) {
    const QString newCode = Text::trim(r.newCode);
    if (AssetRules::codeTaken(newCode))
        return Problem{QStringLiteral("拆分后的新资产编号重复，请检查！"), QStringLiteral("Edtnewzcbh"),
                       QStringLiteral("提示"), MsgIcon::Error};
    const int part = Text::trim(r.quantity).toInt();
    QString error;
    const bool ok = DM->transaction(
        [&] {
            QSqlDatabase db = DM->ADOC1();
            QSqlQuery src =
                Sql::exec(db, QStringLiteral("SELECT * FROM zcinfo WHERE zcbh=?"), {r.sourceCode});
            if (!src.next())
                throw DbError(QStringLiteral("资产“%1”不存在，可能已被删除！").arg(r.sourceCode));
            const int total = src.value(QStringLiteral("zcsl")).toInt();
            // Tested against the stored quantity, which may differ from the form's sourceQuantity.
            if (part <= 0 || part >= total) throw DbError(QStringLiteral("拆分数量必须小于资产数量！"));
            const Money cost = Money::fromDb(src.value(QStringLiteral("yz")));
            const Money depreciation = Money::fromDb(src.value(QStringLiteral("ljzj")));
            // Example: 原值 1000.00 over 3 units, splitting 1, gives the new asset 333.3333 and
            // leaves 666.6667 on the source, which takes cost - newCost rather than its own share.
            const Money newCost = cost.mulDiv(part, total);
            const Money newDep = depreciation.mulDiv(part, total);

            QStringList cols, marks;
            QVariantList values;
            // Every column comes from the SELECT * row except those replaced below; cols, marks
            // and values grow together, so they bind by position.
            for (const Schema::Column& c : Schema::assetColumns()) {
                QVariant v = src.value(c.name);
                if (c.name == QLatin1String("zcbh"))
                    v = newCode;
                else if (c.name == QLatin1String("sybm"))
                    v = Text::trim(r.department);
                else if (c.name == QLatin1String("cfdd"))
                    v = Text::trim(r.location);
                else if (c.name == QLatin1String("bgry"))
                    v = Text::trim(r.custodian);
                else if (c.name == QLatin1String("bz"))
                    v = Text::trim(r.remark);
                else if (c.name == QLatin1String("zcsl"))
                    v = part;
                else if (c.name == QLatin1String("yz"))
                    v = newCost.toDb();
                else if (c.name == QLatin1String("ljzj"))
                    v = newDep.toDb();
                else if (c.name == QLatin1String("jz"))
                    v = (newCost - newDep).toDb();
                cols << Sql::ident(c.name);
                marks << QStringLiteral("?");
                values << v;
            }
            const Money restCost = cost - newCost;
            const Money restDep = depreciation - newDep;
            Sql::exec(
                db, QStringLiteral("UPDATE zcinfo SET zcsl=?, yz=?, ljzj=?, jz=? WHERE zcbh=?"),
                {total - part, restCost.toDb(), restDep.toDb(), (restCost - restDep).toDb(), r.sourceCode});
            Sql::exec(db,
                      QStringLiteral("INSERT INTO zcinfo(%1) VALUES(%2)")
                          .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                      values);
        },
        &error);
    // A failed transaction reaches the caller as DbError carrying its error text.
    if (!ok) throw DbError(error);
    return std::nullopt;
}

} // namespace AssetSplit
