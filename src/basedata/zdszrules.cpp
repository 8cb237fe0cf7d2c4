/*
 * Writes custom column captions so the two tables that hold them agree. setCaption updates both
 * `fieldshow` and `zdsz` for one column. renameCustomField runs that update inside one
 * transaction. restoreCustomFieldDefaults first reads every column's default caption, then applies
 * them all inside one transaction. The check function only reads and returns a message, leaving
 * any display to the caller.
 */
#include "zdszrules.h"

#include "db/kvdata.h"
#include "db/sql.h"
#include "db/text.h"

namespace {
// Only the `zcinfo` layout row of the column is touched; rows of other tables with the same field
// name keep their captions.
void setCaption(const QString& zd, const QString& name) {
    QSqlDatabase db = DM->ADOC1();
    Sql::exec(db, QStringLiteral("UPDATE fieldshow SET f_name=? WHERE field_name=? AND table_name='zcinfo'"),
              {name, zd});
    Sql::exec(db, QStringLiteral("UPDATE zdsz SET new_name=? WHERE zd=?"), {name, zd});
}
} // namespace

std::optional<QString> checkCustomFieldName(const QString& zd, const QString& name) {
    if (name.isEmpty()) return QStringLiteral("请输入现字段名称！");
    if (CountSubStr(name, QStringLiteral("'")) > 0) return QStringLiteral("字段名称中不能出现引号！");
    // The column's own row is excluded, so saving its current caption unchanged passes the check.
    if (Sql::exists(DM->ADOC1(),
                    QStringLiteral(
                        "SELECT 1 FROM fieldshow WHERE table_name='zcinfo' AND field_name<>? AND f_name=?"),
                    {zd, name}))
        return QStringLiteral("资产列表中已有名为“%1”的列，请另取一个字段名称！").arg(name);
    return std::nullopt;
}

bool renameCustomField(const QString& zd, const QString& name, QString* error) {
    return DM->transaction([&] { setCaption(zd, name); }, error);
}

bool restoreCustomFieldDefaults(QString* error) {
    return DM->transaction(
        [] {
            QList<std::pair<QString, QString>> defaults;
            // All pairs are read before any update, so `zdsz` is never updated while this select
            // over it is still being stepped.
            QSqlQuery q = Sql::exec(DM->ADOC1(), QStringLiteral("SELECT zd, old_name FROM zdsz"));
            while (q.next())
                defaults.append({q.value(0).toString(), q.value(1).toString()});
            for (const auto& [zd, name] : defaults)
                setCaption(zd, name);
        },
        error);
}
