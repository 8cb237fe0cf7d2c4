/*
 * Reads and writes the operator table and the log-in log through the Sql helpers on DM->ADOC1(),
 * trimming each operator name before it is used as a key and binding values as parameters. The
 * operator functions cover listing, password checks, adding, removing and the rights columns,
 * whose names come from allRights(). The log functions work as a set: append writes a row,
 * makeCurrent records it in the session, and stamp later sets its time of leaving by id.
 */
#include "operators.h"

#include "core/share.h"
#include "db/clock.h"
#include "db/kvdata.h"
#include "db/password.h"
#include "db/rights.h"
#include "db/sql.h"
#include "db/text.h"

#include <QSqlQuery>

namespace Operators {

QList<OperatorRow> list() {
    QList<OperatorRow> rows;
    // Ordering by id gives the list order that names() and the operator lists follow.
    QSqlQuery q = Sql::exec(DM->ADOC1(), QStringLiteral("SELECT id, czy FROM operator ORDER BY id"));
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString()});
    return rows;
}

QStringList names() {
    QStringList n;
    for (const OperatorRow& r : list())
        n << r.czy;
    return n;
}

namespace {
QVariant storedPassword(const QString& czy) {
    return Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT pass FROM operator WHERE czy=?"),
                       {Text::trim(czy)});
}
} // namespace

bool passwordMatches(const QString& czy, const QString& typed) {
    const QVariant stored = storedPassword(czy);
    // An invalid stored value is a mismatch without calling Password::verify.
    return stored.isValid() && Password::verify(typed, stored.toString());
}

bool hasInitialPassword(const QString& czy) {
    return Sql::exists(DM->ADOC1(), QStringLiteral("SELECT 1 FROM operator WHERE czy=? AND initpass=1"),
                       {Text::trim(czy)});
}

bool exists(const QString& czy) {
    return Sql::exists(DM->ADOC1(), QStringLiteral("SELECT czy FROM operator WHERE czy=?"),
                       {Text::trim(czy)});
}

qint64 add(const QString& czy, const QString& password) {
    QSqlQuery q =
        Sql::exec(DM->ADOC1(), QStringLiteral("INSERT INTO operator(czy, pass, initpass) VALUES(?, ?, ?)"),
                  {Text::trim(czy), Password::hash(password), int(Password::isInitial(password))});
    return q.lastInsertId().toLongLong();
}

void remove(qint64 id) {
    Sql::exec(DM->ADOC1(), QStringLiteral("DELETE FROM operator WHERE id=?"), {id});
}

void setPassword(const QString& czy, const QString& password) {
    // Hash and flag change together, so a new password that is not the initial one also clears
    // initpass.
    Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE operator SET pass=?, initpass=? WHERE czy=?"),
              {Password::hash(password), int(Password::isInitial(password)), Text::trim(czy)});
}

QList<bool> rights(const QString& czy) {
    const QList<Right>& all = allRights();
    QStringList cols;
    for (const Right& r : all)
        cols << Sql::ident(r.column);
    QSqlQuery q =
        Sql::exec(DM->ADOC1(), QStringLiteral("SELECT %1 FROM operator WHERE czy=?").arg(cols.join(',')),
                  {Text::trim(czy)});
    // Every right starts false and stays so when no row matches. A NULL or zero column is false
    // and any other number true: values 1, NULL, 0 give true, false, false.
    QList<bool> result(all.size(), false);
    if (q.next())
        for (int i = 0; i < all.size(); ++i)
            result[i] = !q.value(i).isNull() && q.value(i).toLongLong() != 0;
    return result;
}

void saveRights(const QString& czy, const QList<bool>& rights) {
    const QList<Right>& all = allRights();
    Q_ASSERT(rights.size() == all.size());
    QStringList sets;
    QVariantList values;
    for (int i = 0; i < all.size(); ++i) {
        // Each right adds one column=? pair and its value in the same order; the name is appended
        // last to fill the WHERE placeholder. A missing entry in rights counts as 0.
        sets << Sql::ident(all[i].column) + QStringLiteral("=?");
        values << (rights.value(i) ? 1 : 0);
    }
    values << Text::trim(czy);
    Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE operator SET %1 WHERE czy=?").arg(sets.join(',')), values);
}

} // namespace Operators

namespace LoginLog {

LoginLogRow append(const QString& czy) {
    LoginLogRow row;
    row.computerName = GetLocalComputerName();
    row.key = Clock::nowText() + QLatin1Char(' ') + row.computerName;
    // The log-in time is read again, as the key's may be a second older.
    QSqlQuery q =
        Sql::exec(DM->ADOC1(), QStringLiteral("INSERT INTO rizhi(login_name, in_time, bz) VALUES(?, ?, ?)"),
                  {Text::trim(czy), Clock::nowText(), row.key});
    row.id = q.lastInsertId().toLongLong();
    return row;
}

void stamp(qint64 rowId) {
    Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE rizhi SET out_time=? WHERE id=?"),
              {Clock::nowText(), rowId});
}

void makeCurrent(const LoginLogRow& row) {
    // Only the session is touched here; the change of operator calls this after its rows are
    // stored.
    Session().LoginKey = row.key;
    Session().LoginRowId = row.id;
    Session().ComputerName = row.computerName;
}

} // namespace LoginLog
