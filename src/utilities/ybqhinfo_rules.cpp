/*
 * Validates rows of table ybqh and writes them through the connection DM->ADOC1(). check runs the
 * field checks in a fixed order and returns the first refusal, querying the database only for the
 * duplicate check. save and remove each issue a single statement and leave errors to their
 * callers, which catch DbError.
 */
#include "ybqhinfo_rules.h"

#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"

namespace Ybqh {

int gbkLength(const QString& text) {
    int bytes = 0;
    for (char32_t c : text.toUcs4())
        bytes += c < 0x80 ? 1 : 2;
    return bytes;
}

YbqhRow trimmed(const YbqhRow& row) {
    return {row.id, Text::trim(row.province), Text::trim(row.city), Text::trim(row.telId),
            Text::trim(row.postId)};
}

std::optional<YbqhRefusal> check(const YbqhRow& row, const YbqhRow* original) {
    const QChar quote = QLatin1Char('\'');
    const QString tip = QStringLiteral("提示");
    if (row.province.isEmpty())
        return YbqhRefusal{QStringLiteral("请填写省份名称！"), tip, MsgIcon::Information,
                           YbqhRefusal::Province};
    if (row.province.contains(quote))
        return YbqhRefusal{QStringLiteral("省份名称中不能出现引号！"), tip, MsgIcon::Information,
                           YbqhRefusal::Province};
    // 20 bytes allows ten Chinese characters, the limit the message names.
    if (gbkLength(row.province) > ProvinceMaxBytes)
        return YbqhRefusal{QStringLiteral("省份名称最多只能保存10个汉字！"), tip, MsgIcon::Warning,
                           YbqhRefusal::Province};
    if (row.city.isEmpty())
        return YbqhRefusal{QStringLiteral("请填写城市名称！"), tip, MsgIcon::Information, YbqhRefusal::City};
    if (row.city.contains(quote))
        return YbqhRefusal{QStringLiteral("城市名称中不能出现引号！"), tip, MsgIcon::Information,
                           YbqhRefusal::City};
    // An unchanged province and city skip the query, because the row could only match itself.
    if (original && row.province == original->province && row.city == original->city) return std::nullopt;
    const qint64 same = Sql::count(
        DM->ADOC1(), QStringLiteral("SELECT count(*) FROM ybqh WHERE province=? AND city=? AND id<>?"),
        {row.province, row.city, original ? original->id : 0});
    if (same == 0) return std::nullopt;
    return YbqhRefusal{original ? QStringLiteral("修改后的省份和城市名与数据库中已有记录重复！")
                                : QStringLiteral("要保存的省份和城市名与数据库中已有记录重复！"),
                       QStringLiteral("记录重复"), MsgIcon::Warning, YbqhRefusal::Province};
}

qint64 save(const YbqhRow& row) {
    // A nonzero id means the row already exists: it is updated and keeps its id.
    if (row.id != 0) {
        Sql::exec(DM->ADOC1(),
                  QStringLiteral("UPDATE ybqh SET province=?, city=?, tel_id=?, post_id=? WHERE id=?"),
                  {row.province, row.city, row.telId, row.postId, row.id});
        return row.id;
    }
    const QSqlQuery q = Sql::exec(
        DM->ADOC1(), QStringLiteral("INSERT INTO ybqh(province, city, tel_id, post_id) VALUES(?, ?, ?, ?)"),
        {row.province, row.city, row.telId, row.postId});
    // If the driver reports no insert id, the invalid QVariant converts to 0.
    return q.lastInsertId().toLongLong();
}

void remove(qint64 id) {
    Sql::exec(DM->ADOC1(), QStringLiteral("DELETE FROM ybqh WHERE id=?"), {id});
}

} // namespace Ybqh
