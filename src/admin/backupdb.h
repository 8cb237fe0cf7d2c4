#pragma once
// The one backup routine of the program (backup form and backup on exit):
// a consistent copy of the live main database written with VACUUM INTO to a
// temporary file in the target folder (private to the user from its first
// byte), written to disk and renamed over today's kvgdzc<yyyymmdd>.bak only
// when it succeeded. `LastBackDate` (and, for the backup form's own choice of
// folder, `backpath`) is stored only after success.
#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace BackupDb {
// The folder the backup goes to: `baseset`.`backpath` unless empty or the
// default marker, else the data folder's backup/. Ends with '/'.
QString defaultFolder();
// File name for a day: kvgdzc<yyyymmdd>.bak.
QString fileNameFor(const QDate& day);
// The refusal of a backup folder that does not exist (the backup form's
// check, and the backup itself for the backup on exit).
QString missingFolderText();
// Makes the data folder's own backup/ when it is missing: that one folder
// (private to the user), never the data folder above it. False with the
// system's errno when it cannot.
bool makeOwnFolder(int* error = nullptr);
// Whether `folder` is the data folder's own backup/ (made again when missing).
bool isOwnFolder(const QString& folder);
// Writes the backup into folder, which must exist (only the data folder's
// own backup/ is made again when it was removed). On success stamps
// `LastBackDate` and returns the file written; on failure returns an empty
// string and the reason. Only the backup form, where the operator chose the
// folder, asks to remember it in `backpath` (with its trailing '/'): the
// backup on exit leaves `backpath` alone, so the default keeps following the
// data folder when that is moved or copied.
enum class Folder { Keep, Remember };
QString backupTo(const QString& folder, QString* error, Folder folderChoice = Folder::Keep);
// Writes a consistent copy of the main database to exactly this path,
// replacing a file there only when the copy succeeded (Existing::Replace), or
// never (Existing::Keep: a file that appeared there meanwhile stays, and the
// copy fails). Stores nothing in `baseset`.
// Refused before anything is written: a data folder moved away (or a link to
// it re-pointed), a folder of the path that is missing (see backupTo) or
// that the system will not let us write into.
enum class Existing { Replace, Keep };
bool copyDatabaseTo(const QString& path, QString* error, Existing existing = Existing::Replace);
// The copy itself: VACUUM INTO path (which must not exist, or be empty) from an open
// connection, the new file private to the user from the start and written to
// disk. Throws DbError.
void vacuumInto(QSqlDatabase db, const QString& path);
} // namespace BackupDb
