#include "sql.h"

#include "datafolder.h"
#include "sqlext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Why SQLite could not do its work, for the failures the user can act on
// (free disk space, give the file back, wait), in the system's words; empty
// for the others, which keep SQLite's own text.
QString reasonOf(int code) {
    switch (code) {
    case SQLITE_READONLY_DBMOVED:
    case SQLITE_CONSTRAINT_COMMITHOOK: // refused by SqlExt's check that the file is in place
        return QStringLiteral("数据库文件已被移动或删除（数据文件夹可能已被移走），数据未能保存。");
    default:
        break;
    }
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        return QStringLiteral("文件不是数据库文件，或已损坏。");
    case SQLITE_CORRUPT:
        return QStringLiteral("数据库文件已损坏。");
    default:
        break;
    }
    switch (code & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("磁盘空间不足，数据未能保存。");
    case SQLITE_READONLY:
        return QStringLiteral("数据库文件只能读取、不能写入，数据未能保存。");
    case SQLITE_PERM:
        return QStringLiteral("没有写入数据库文件的权限，数据未能保存。");
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开数据库文件（数据文件夹可能已被移走或删除），操作未能完成。");
    case SQLITE_IOERR:
        return QStringLiteral("读写磁盘时出错，操作未能完成。");
    case SQLITE_BUSY:
        return QStringLiteral("数据库正忙，操作未能完成，请稍后再试。");
    default:
        return {};
    }
}

// SQLite's own text of a driver failure; the driver's words only when SQLite
// gave none.
QString sqliteText(const QSqlError& error) {
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.driverText() : text;
}

// SQLite's text adds nothing to the reason where the program itself made
// the failure (its check that the file is still in place: "constraint
// failed"), or where it only repeats it.
bool detailSaysMore(int code) {
    return code != SQLITE_READONLY_DBMOVED && code != SQLITE_CONSTRAINT_COMMITHOOK;
}

QString inSystemWords(int code, const QString& text) {
    const QString reason = reasonOf(code);
    if (reason.isEmpty()) return text;
    return detailSaysMore(code) ? reason + QStringLiteral("\n\n详细信息：") + text : reason;
}
} // namespace

DbError::DbError(int sqliteCode, const QString& text) : DbError(inSystemWords(sqliteCode, text)) {
    m_code = sqliteCode;
    m_own = false;
}

QString DbError::reason() const {
    if (m_own) return m_message;
    const QString why = reasonOf(m_code);
    return why.isEmpty() ? QStringLiteral("读取数据库时出错，操作未能完成。") : why;
}

DbError::DbError(const QSqlError& error, const QString& statement)
    : DbError(error.nativeErrorCode().toInt(), statement.isEmpty()
                                                   ? sqliteText(error)
                                                   : sqliteText(error) + QStringLiteral("\n") + statement) {}

namespace Sql {
QVariant stored(const QVariant& value) {
    if (value.typeId() == QMetaType::QString && value.toString().isNull()) return QString(QLatin1String(""));
    return value;
}

QSqlQuery exec(QSqlDatabase db, const QString& sql, const QVariantList& params) {
    if (!db.isOpen()) {
        if (!SqlExt::openExisting(db)) throw cannotOpen(db);
        SqlExt::install(db);
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        // The statement is the program's: it goes to the log, not to the user.
        qWarning("kvgdzc: cannot prepare: %s", qPrintable(sql));
        throw DbError(q.lastError());
    }
    for (const QVariant& p : params)
        q.addBindValue(stored(p));
    if (!q.exec()) throw DbError(q.lastError());
    return q;
}

QVariant scalar(QSqlDatabase db, const QString& sql, const QVariantList& params) {
    QSqlQuery q = exec(db, sql, params);
    if (q.next()) return q.value(0);
    return {};
}

qint64 count(QSqlDatabase db, const QString& sql, const QVariantList& params) {
    return scalar(db, sql, params).toLongLong();
}

bool exists(QSqlDatabase db, const QString& sql, const QVariantList& params) {
    QSqlQuery q = exec(db, sql, params);
    return q.next();
}

QString unreadableReason(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        return error == EACCES ? QStringLiteral("没有读取权限") : DataFolder::systemReason(error);
    }
    struct stat st {};
    const bool file = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return file ? QString() : QStringLiteral("不是文件");
}

namespace {
QString cannotOpenText(const QString& what, const QString& path, const QString& reason) {
    return QStringLiteral("无法打开%1“%2”：%3。").arg(what, QDir::toNativeSeparators(path), reason);
}
} // namespace

QString unreadable(const QString& path, const QString& what) {
    const QString reason = unreadableReason(path);
    return reason.isEmpty() ? QString() : cannotOpenText(what, path, reason);
}

QString moved(const QString& what) {
    return QStringLiteral("%1已被移动或删除（数据文件夹可能已被移走），操作未能完成。").arg(what);
}

DbError cannotOpen(const QSqlDatabase& db, const QString& what) {
    const QString path = db.databaseName();
    // Gone from where it was opened before: the words a refused save gives.
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink()) return DbError(moved(what));
    QString reason = unreadableReason(path);
    if (reason.isEmpty()) reason = sqliteText(db.lastError());
    return DbError(cannotOpenText(what, path, reason));
}

QString ident(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}
} // namespace Sql
