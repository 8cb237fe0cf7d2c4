#pragma once
// SQL helpers that make bound parameters the easy path. Every value goes in
// as a parameter ("?"); only table and column names from fixed lists in the
// code are ever pasted into statement text. Failures throw DbError.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <stdexcept>

class DbError : public std::runtime_error {
  public:
    // A failure in the program's own words.
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message), m_own(true) {}
    // A failure SQLite reported: its result code (extended or primary) and
    // its text. Where the code says why the file could not be written or
    // read (disk full, a file that can only be read, moved or removed, a disk
    // error, busy) the message names that reason in the system's words, with
    // SQLite's text as a detail line; otherwise it is SQLite's text. A disk
    // without room names the folder whose disk it is, as the file refused
    // tells (SqlExt::takeRefusedWrite, asked on the thread that ran the
    // statement): "数据文件夹“…”", "临时文件夹“…”" (SQLite's temporary files,
    // the program's own files of lists) or the folder of another file (a
    // backup's); there the detail only repeats it and is left out.
    DbError(int sqliteCode, const QString& sqliteText);
    // The same from a failure of Qt's SQLite driver (its native code and
    // SQLite's text; the driver's own words, such as "Unable to fetch row",
    // say nothing more and are left out).
    explicit DbError(const QSqlError& error, const QString& statement = QString());
    QString message() const { return m_message; }
    // The failure in the system's words alone, for the messages of work on
    // a list (an export, a printout) that a reader acts on: the reason
    // without SQLite's text and statement, the program's own message, or a
    // general one where SQLite gave no reason the user can act on.
    QString reason() const;
    // SQLite's result code, 0 for a failure in the program's own words.
    int code() const { return m_code; }
    // SQLite's own text of the failure (with the statement where given);
    // empty for a failure in the program's own words.
    QString detail() const { return m_detail; }
    // The file of a write refused for want of room, as takeRefusedWrite
    // named it; empty when none is known.
    QString refusedFile() const { return m_refusedFile; }
    // The work that failed was undone with nothing of it committed: a
    // failure for want of room then says that the data are as they were
    // ("原有数据未受影响"). Other failures keep their words.
    void markDataUnchanged();

  private:
    QString words() const;
    void settle();
    QString m_message;
    QString m_detail;    // SQLite's text, with the statement where given
    QString m_fullPlace; // where the disk is full: "临时文件夹“/tmp”"; empty when not known
    QString m_refusedFile;
    int m_code = 0;
    bool m_own = false;
    bool m_unchanged = false;
};

namespace Sql {
// Prepares, binds and runs a statement. A closed connection is reopened first
// (maintenance closes the main connection; the next statement reopens it),
// with the program's SQLite additions (sqlext.h). Values are bound as stored().
QSqlQuery exec(QSqlDatabase db, const QString& sql, const QVariantList& params = {});
// First column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(QSqlDatabase db, const QString& sql, const QVariantList& params = {});
// Convenience for "select count(*) ..." and similar.
qint64 count(QSqlDatabase db, const QString& sql, const QVariantList& params = {});
bool exists(QSqlDatabase db, const QString& sql, const QVariantList& params = {});
// Rows changed by the last write of a query.
inline int affected(const QSqlQuery& q) {
    return q.numRowsAffected();
}
// The value as bound: a null QString becomes the empty text, since no text
// or date column holds NULL ('' stands for none). Statements prepared by
// hand bind through this too.
QVariant stored(const QVariant& value);
// Runs `body` in one transaction on `db`, begun by `begin` ("BEGIN", or
// "BEGIN IMMEDIATE" on a connection of a thread of its own, to take the
// write lock at once): committed when it returns, rolled back when it
// throws; false then with the message in `error`. A disk without room is
// said to have left the data as they were where nothing of the transaction
// can have been committed: a failure before the commit, or at the commit of
// the main file (committed first). In WAL mode a commit over attached files
// is not one step (an attached file refused at its commit follows a main
// file already committed), so a transaction that changes an attached file
// writes what it changed into the files before the commit: a disk without
// room for it fails the transaction while nothing is committed.
bool transaction(QSqlDatabase db, const QString& begin, const std::function<void()>& body, QString* error);
// Quotes an identifier from a fixed list in the code (never user text).
QString ident(const QString& name);
// Why the system would not let the program open the existing file at path
// for reading: "没有读取权限", "文件或文件夹不存在", "不是文件", ... ; empty
// when it can be read. Opens nothing for writing and creates nothing.
QString unreadableReason(const QString& path);
// The same as a message naming the file: "无法打开" + what + "“path”：" +
// the reason + "。"; empty when it can be read.
QString unreadable(const QString& path, const QString& what = QStringLiteral("数据库文件"));
// The words of a file of the data folder that is no longer where the
// program opened it (moved or removed with its folder while the program
// runs): what + "已被移动或删除（数据文件夹可能已被移走），操作未能完成。".
QString moved(const QString& what = QStringLiteral("数据库文件"));
// A connection that could not be opened: names its file ("无法打开" + what +
// "“path”：" + the reason) with the system's reason where there is one,
// else SQLite's; a file gone from where it was opened, in moved()'s words.
DbError cannotOpen(const QSqlDatabase& db, const QString& what = QStringLiteral("数据库文件"));
} // namespace Sql
