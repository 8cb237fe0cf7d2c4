#include "backupdb.h"

#include "db/clock.h"
#include "db/datafolder.h"
#include "db/kvdata.h"
#include "db/schema.h"
#include "db/sql.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace BackupDb {

QString defaultFolder() {
    QString path;
    try {
        path = Sql::scalar(DM->ADOC1(), QStringLiteral("SELECT backpath FROM baseset")).toString();
    } catch (const DbError&) {
    }
    if (path.isEmpty() || path == QLatin1String(Schema::BackPathDefaultMarker)) path = DM->backupDir();
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    return path;
}

QString fileNameFor(const QDate& day) {
    return QStringLiteral("kvgdzc") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".bak");
}

bool copyDatabaseTo(const QString& path, QString* error) {
    const QFileInfo target(path);
    QDir dir = target.absoluteDir();
    if (!dir.exists() && !QDir().mkpath(dir.absolutePath())) {
        if (error)
            *error = QStringLiteral("无法创建文件夹“%1”。").arg(QDir::toNativeSeparators(dir.absolutePath()));
        return false;
    }
    const QString temp = DataFolder::partialCopyPath(target.absoluteFilePath());
    QFile::remove(temp);
    try {
        vacuumInto(DM->ADOC1(), temp);
    } catch (const DbError& e) {
        QFile::remove(temp);
        if (error) *error = QStringLiteral("备份失败：%1").arg(e.message());
        return false;
    }
    // rename() replaces an existing file atomically on the same file system.
    if (std::rename(QFile::encodeName(temp).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        QFile::remove(temp);
        if (error)
            *error = QStringLiteral("备份失败：无法写入“%1”。")
                         .arg(QDir::toNativeSeparators(target.absoluteFilePath()));
        return false;
    }
    DataFolder::syncFolder(dir.absolutePath());
    return true;
}

void vacuumInto(QSqlDatabase db, const QString& path) {
    {
        // SQLite creates the file with the process's umask: private from the
        // first byte, so a copy cut short is never readable by others.
        PrivateUmask privateFiles;
        Sql::exec(db, QStringLiteral("VACUUM INTO ?"), {path});
    }
    if (!DataFolder::syncFile(path))
        throw DbError(QStringLiteral("无法写入“%1”。").arg(QDir::toNativeSeparators(path)));
}

QString backupTo(const QString& folderIn, QString* error, Folder folderChoice) {
    QString folder = folderIn;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    const QString file = folder + fileNameFor(Clock::today());
    if (!copyDatabaseTo(file, error)) return {};
    try {
        if (folderChoice == Folder::Remember)
            Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE baseset SET backpath=?, LastBackDate=?"),
                      {folder, Clock::nowText()});
        else
            Sql::exec(DM->ADOC1(), QStringLiteral("UPDATE baseset SET LastBackDate=?"), {Clock::nowText()});
    } catch (const DbError& e) {
        if (error) *error = e.message();
        return {};
    }
    return file;
}

} // namespace BackupDb
