/*
 * Checks and stores the attached-equipment items of an asset in zc_fssb, with rows addressed by
 * their id. validate applies the save checks in order and returns the first failure, together with
 * the name of the control to focus and the icon to show. totalText and save compute the total the
 * same way, as price times quantity using Money. load reads a row back as the same text fields the
 * dialog edits, so that save(load(id)) writes the same values back.
 */
#include "fssbrules.h"

#include "db/clock.h"
#include "db/kvdata.h"
#include "db/money.h"
#include "db/sql.h"
#include "db/text.h"
#include "fieldchecks.h"

#include <QSqlQuery>

namespace Fssb {

using AssetSave::Problem;

namespace {
// The caption of every refusal is the same fixed text; only the message, the control and the icon
// vary.
Problem refuse(const char* message, const char* control, MsgIcon icon = MsgIcon::Information) {
    return Problem{QString::fromUtf8(message), QString::fromLatin1(control), QStringLiteral("提示"), icon};
}
} // namespace

std::optional<Problem> validate(const Item& item, qint64 storedId) {
    const QString code = Text::trim(item.code);
    // The code and the name are checked after trimming, so text made only of spaces counts as
    // empty.
    if (code.isEmpty()) return refuse("请填写附属资产设备编号！", "Edtfszcbh");
    if (Text::trim(item.name).isEmpty()) return refuse("请填写附属资产设备名称！", "Edtfszcmc");
    if (CountSubStr(code, QStringLiteral("'")) > 0)
        return refuse("附属资产设备编号中不能出现引号！", "Edtfszcbh");
    // A text that does not convert is refused before anything is written.
    if (!FieldCheck::isIntText(Text::trim(item.quantity)))
        return refuse("附属资产设备的数量不是有效的整数！", "Edtsl", MsgIcon::Warning);
    if (!FieldCheck::isMoneyText(Text::trim(item.price)))
        return refuse("附属资产设备的单价不是有效的金额！", "Edtdj", MsgIcon::Warning);
    // times gives no value when the product leaves the range of amounts. That is refused here, so
    // save can multiply without checking again.
    if (!Money::fromText(Text::trim(item.price)).times(Text::trim(item.quantity).toInt()))
        return refuse("附属资产设备的总金额（单价乘数量）超出了金额的范围，请检查单价和数量！", "Edtdj",
                      MsgIcon::Warning);
    // The row itself is not its own duplicate (a change of letter case only).
    if (Sql::count(DM->ADOC1(),
                   QStringLiteral("SELECT count(*) FROM zc_fssb WHERE fzcbh=? AND szcbh=? AND id<>?"),
                   {Text::trim(item.assetCode), code, storedId}) > 0)
        return refuse("附属资产设备编号重复，请检查！", "Edtfszcbh", MsgIcon::Error);
    return std::nullopt;
}

QString totalText(const QString& quantity, const QString& price) {
    const QString q = Text::trim(quantity), p = Text::trim(price);
    // Text that does not convert gives "0" rather than an error, because the dialog calls this
    // while the user is still typing.
    if (!FieldCheck::isIntText(q) || !FieldCheck::isMoneyText(p)) return QStringLiteral("0");
    const std::optional<Money> total = Money::fromText(p).times(q.toInt());
    // An empty string marks an overflow. The dialog displays it as it is, so the total field goes
    // blank.
    return total ? total->toPlainText() : QString();
}

qint64 save(const Item& item, qint64 storedId) {
    const Money price = Money::fromText(Text::trim(item.price));
    const int quantity = Text::trim(item.quantity).toInt();
    // The order of the values follows the column lists of both the UPDATE and the INSERT below.
    // The total is recomputed from price and quantity rather than taken from the dialog.
    const QVariantList values = {Text::trim(item.assetCode),
                                 Text::trim(item.code),
                                 Text::trim(item.name),
                                 Text::trim(item.model),
                                 Text::trim(item.unit),
                                 price.toDb(),
                                 quantity,
                                 (price * quantity).toDb(),
                                 Clock::dateText(item.date),
                                 Text::trim(item.remark)};
    if (storedId > 0) {
        // The id is appended last to fill the WHERE id=? placeholder after the ten column values.
        QVariantList params = values;
        params << storedId;
        Sql::exec(
            DM->ADOC1(),
            QStringLiteral("UPDATE zc_fssb SET fzcbh=?, szcbh=?, szcmc=?, sggxh=?, sjldw=?, sdj=?, ssl=?, "
                           "szje=?, sdjrq=?, sbz=? WHERE id=?"),
            params);
        return storedId;
    }
    QSqlQuery q =
        Sql::exec(DM->ADOC1(),
                  QStringLiteral("INSERT INTO zc_fssb(fzcbh, szcbh, szcmc, sggxh, sjldw, sdj, ssl, szje, "
                                 "sdjrq, sbz) VALUES(?,?,?,?,?,?,?,?,?,?)"),
                  values);
    // For a new row, the id comes from the driver's lastInsertId.
    return q.lastInsertId().toLongLong();
}

void remove(qint64 id) {
    Sql::exec(DM->ADOC1(), QStringLiteral("DELETE FROM zc_fssb WHERE id=?"), {id});
}

// The total szje is not read back; callers rebuild it with totalText.
std::optional<Item> load(qint64 id) {
    QSqlQuery q = Sql::exec(DM->ADOC1(),
                            QStringLiteral("SELECT fzcbh, szcbh, szcmc, sggxh, sjldw, sdj, ssl, sdjrq, sbz "
                                           "FROM zc_fssb WHERE id=?"),
                            {id});
    if (!q.next()) return std::nullopt;
    return Item{q.value(0).toString(),
                q.value(1).toString(),
                q.value(2).toString(),
                q.value(3).toString(),
                q.value(4).toString(),
                Money::fromDb(q.value(5)).toPlainText(),
                QString::number(q.value(6).toInt()),
                Clock::parseDate(q.value(7).toString()),
                q.value(8).toString()};
}

} // namespace Fssb
