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
    // SQLite's text as a detail line; otherwise it is SQLite's text.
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

  private:
    QString m_message;
    int m_code = 0;
    bool m_own = false;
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
