/*
 * HasRight reads the current operator's right column for the session's czy; CheckRight adds the
 * refusal message.
 */
#include "checkright.h"

#include "db/kvdata.h"
#include "db/rights.h"
#include "db/sql.h"
#include "core/msg.h"
#include "core/share.h"

bool HasRight(const QString& rightColumn) {
    // Only a known right column is placed into the query as an identifier; a database error, a
    // null or zero means no right.
    if (!isRightColumn(rightColumn) || !DM) return false;
    try {
        const QVariant v = Sql::scalar(
            DM->ADOC1(), QStringLiteral("SELECT %1 FROM operator WHERE czy=?").arg(Sql::ident(rightColumn)),
            {Session().CurrentCzy});
        return !v.isNull() && v.toLongLong() != 0;
    } catch (const DbError&) {
        return false;
    }
}

bool CheckRight(const QString& rightColumn) {
    if (HasRight(rightColumn)) return true;
    Msg::info(QStringLiteral("对不起，您没有这个权限！"));
    return false;
}
