#pragma once
// Rules of the table `operator` and of the log-in log `rizhi`, without
// widgets: the log-in, lock screen, change of operator, operators dialog,
// password change and rights editor call them. Database failures throw DbError.
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

struct OperatorRow {
    qint64 id = 0;
    QString czy;
};

namespace Operators {
// All operators in list order (`id`).
QList<OperatorRow> list();
QStringList names();
// True when the typed text (trimmed) is the operator's password. An operator
// without a row, or a stored text that is not a valid hash, never matches.
bool passwordMatches(const QString& czy, const QString& typed);
// True when the operator still has the initial administrator password.
bool hasInitialPassword(const QString& czy);
bool exists(const QString& czy);
// Adds an operator with the (trimmed) password and no rights; returns its id.
qint64 add(const QString& czy, const QString& password);
void remove(qint64 id);
void setPassword(const QString& czy, const QString& password);
// The operator's rights in the order of allRights(); all false without a row.
QList<bool> rights(const QString& czy);
// Writes all rights of the operator in one statement.
void saveRights(const QString& czy, const QList<bool>& rights);
} // namespace Operators

// A row of the log-in log as written at log-in or at a change of operator.
struct LoginLogRow {
    qint64 id = 0;
    QString key; // `bz`: log-in time, a blank, the computer name
    QString computerName;
};

namespace LoginLog {
// Appends the row of a new log-in of the operator.
LoginLogRow append(const QString& czy);
// Stamps the time of leaving on the row with this id.
void stamp(qint64 rowId);
// Makes the row current in the session (LoginKey, LoginRowId, ComputerName).
void makeCurrent(const LoginLogRow& row);
} // namespace LoginLog
