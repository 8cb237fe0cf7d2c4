#include "sql.h"

#include "background.h"
#include "datafolder.h"
#include "kvdata.h"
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

bool diskFull(int code) {
    return (code & 0xff) == SQLITE_FULL;
}

// SQLite's text adds nothing to the reason where the program itself made
// the failure (its check that the file is still in place: "constraint
// failed"), or where it only repeats it.
bool detailSaysMore(int code) {
    return code != SQLITE_READONLY_DBMOVED && code != SQLITE_CONSTRAINT_COMMITHOOK;
}

QString inFolder(const QString& kind, const QString& folder) {
    return QStringLiteral("%1“%2”").arg(kind, QDir::toNativeSeparators(folder));
}

// Where a write refused for want of room went, as the message names it: the
// data folder, the temporary folder (SQLite's nameless files in theirs, the
// lists' own files in the program's), or the folder of any other file.
QString placeOf(const SqlExt::RefusedWrite& w) {
    if (w.file.isEmpty()) return {};
    const QString folder = QFileInfo(w.file).absolutePath();
    if (w.nameless) return inFolder(QStringLiteral("临时文件夹"), folder);
    const QString canonical = DataFolder::canonicalPath(folder);
    if (DM && canonical == DataFolder::canonicalPath(DM->dataDir()))
        return inFolder(QStringLiteral("数据文件夹"), DM->dataDir());
    const QString own = Background::ownFilesFolder();
    if (!own.isEmpty() && canonical == DataFolder::canonicalPath(own))
        return inFolder(QStringLiteral("临时文件夹"), QFileInfo(own).absolutePath());
    return inFolder(QStringLiteral("文件夹"), folder);
}
} // namespace

DbError::DbError(int sqliteCode, const QString& text) : std::runtime_error(std::string()), m_detail(text) {
    m_code = sqliteCode;
    if (diskFull(sqliteCode))
        if (const std::optional<SqlExt::RefusedWrite> refused = SqlExt::takeRefusedWrite()) {
            m_refusedFile = refused->file;
            m_fullPlace = placeOf(*refused);
        }
    settle();
}

QString DbError::words() const {
    if (!diskFull(m_code)) return reasonOf(m_code);
    const QString where = m_fullPlace.isEmpty() ? QString() : m_fullPlace + QStringLiteral("所在的");
    return where + QStringLiteral("磁盘空间不足，数据未能保存") +
           (m_unchanged ? QStringLiteral("，原有数据未受影响。") : QStringLiteral("。"));
}

void DbError::settle() {
    const QString reason = words();
    if (reason.isEmpty())
        m_message = m_detail;
    else if (!detailSaysMore(m_code) || !m_fullPlace.isEmpty())
        m_message = reason;
    else
        m_message = reason + QStringLiteral("\n\n详细信息：") + m_detail;
    static_cast<std::runtime_error&>(*this) = std::runtime_error(m_message.toStdString());
}

void DbError::markDataUnchanged() {
    if (m_own || !diskFull(m_code) || m_unchanged) return;
    m_unchanged = true;
    settle();
}

QString DbError::reason() const {
    if (m_own) return m_message;
    const QString why = words();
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

namespace {
// Where the open transaction changes an attached file besides the main
// one (whose commits are not one step), writes what it changed into the
// files now (in WAL mode, frames that count only once committed), so that
// a disk without room for them fails it before the commit. Throws DbError.
void writeChanges(QSqlDatabase db) {
    sqlite3* h = SqlExt::handleOf(db);
    if (!h) return;
    bool attached = false;
    for (int i = 2; const char* schema = sqlite3_db_name(h, i); ++i)
        attached = attached || sqlite3_txn_state(h, schema) == SQLITE_TXN_WRITE;
    if (!attached) return;
    const int rc = sqlite3_db_cacheflush(h);
    // A file whose lock is not to be had now is written by the commit.
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) throw DbError(rc, QString::fromUtf8(sqlite3_errstr(rc)));
}

// Rolls back the transaction open on `db`; whether none is open now.
bool rollBack(QSqlDatabase db) {
    sqlite3* h = SqlExt::handleOf(db);
    if (!h) return true;
    if (sqlite3_get_autocommit(h) == 0) {
        try {
            exec(db, QStringLiteral("ROLLBACK"));
        } catch (const DbError&) {
        }
    }
    return sqlite3_get_autocommit(h) != 0;
}

// Whether `file` is the main database file of `db` or its journal or WAL.
bool ofMainFile(QSqlDatabase db, const QString& file) {
    sqlite3* h = SqlExt::handleOf(db);
    const char* name = h ? sqlite3_db_filename(h, "main") : nullptr;
    if (!name || !*name || file.isEmpty()) return false;
    const QString main = QFile::decodeName(name);
    return file == main || file == main + QStringLiteral("-wal") || file == main + QStringLiteral("-journal");
}
} // namespace

bool transaction(QSqlDatabase db, const QString& begin, const std::function<void()>& body, QString* error) {
    bool committing = false;
    try {
        exec(db, begin);
        body();
        writeChanges(db);
        committing = true;
        exec(db, QStringLiteral("COMMIT"));
        return true;
    } catch (DbError& e) {
        if (rollBack(db) && (!committing || ofMainFile(db, e.refusedFile()))) e.markDataUnchanged();
        if (error) *error = e.message();
    } catch (const std::exception& e) {
        rollBack(db);
        if (error) *error = QString::fromUtf8(e.what());
    }
    return false;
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
