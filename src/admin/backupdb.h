#pragma once
// The one backup routine of the program (backup form and backup on exit):
// a consistent copy of the live main database written with VACUUM INTO to a
// temporary file in the target folder, renamed over today's
// kvgdzc<yyyymmdd>.bak only when it succeeded. `backpath` and `LastBackDate`
// are stored only after success.
#include <QDate>
#include <QString>

namespace BackupDb {
// The folder the backup goes to: `baseset`.`backpath` unless empty or the
// default marker, else the data folder's backup/. Ends with '/'.
QString defaultFolder();
// File name for a day: kvgdzc<yyyymmdd>.bak.
QString fileNameFor(const QDate& day);
// Writes the backup into folder (created when missing). On success stores
// `backpath` (the folder, with its trailing '/') and `LastBackDate` and returns
// the file written; on failure returns an empty string and the reason.
QString backupTo(const QString& folder, QString* error);
// Writes a consistent copy of the main database to exactly this path,
// replacing it only when the copy succeeded. Stores nothing in `baseset`.
bool copyDatabaseTo(const QString& path, QString* error);
} // namespace BackupDb
