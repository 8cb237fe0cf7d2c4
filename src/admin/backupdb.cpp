#include "backupdb.h"

#include "db/clock.h"
#include "db/datafolder.h"
#include "db/kvdata.h"
#include "db/partialfile.h"
#include "db/schema.h"
#include "db/sql.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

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

QString missingFolderText() {
    return QStringLiteral("存放备份文件的目标文件夹不存在，请重新选择！");
}

bool makeOwnFolder(int* error) {
    if (QFileInfo(DM->backupDir()).isDir()) return true;
    const QByteArray own = QFile::encodeName(DM->backupDir());
    if (::mkdir(own.constData(), 0700) == 0) return true;
    if (error) *error = errno;
    return false;
}

bool isOwnFolder(const QString& folder) {
    return QDir::cleanPath(folder) == QDir::cleanPath(DM->backupDir());
}

namespace {
// Why a copy cannot go into folder, or nothing when it can (as far as the
// system tells before anything is written). The data folder's own backup/,
// made with the data folder and again at each log-in, is made again (that
// one level only) while the data folder is in place; any other folder must
// exist: a missing one (an unplugged drive, a folder renamed) is refused,
// never created.
QString folderProblem(const QString& folder) {
    const QString native = QDir::toNativeSeparators(folder);
    if (!QFileInfo(folder).isDir()) {
        if (!isOwnFolder(folder) || QFileInfo::exists(folder))
            return missingFolderText();
        int error = 0;
        if (!makeOwnFolder(&error))
            return QStringLiteral("无法创建文件夹“%1”：%2。").arg(native, DataFolder::systemReason(error));
    }
    const QByteArray name = QFile::encodeName(folder);
    if (::access(name.constData(), W_OK | X_OK) != 0) {
        const int error = errno;
        return QStringLiteral("无法在文件夹“%1”中写入文件：%2。")
            .arg(native, DataFolder::systemReason(error));
    }
    return {};
}

// The data folder is where the program opened it: a backup of a folder moved
// away (or of a link re-pointed to another folder) is refused before
// anything is written.
QString dataFolderProblem() {
    if (DM->mainInPlace()) return {};
    return QStringLiteral("数据库文件“%1”已被移动或删除（数据文件夹可能已被移走），无法备份。")
        .arg(QDir::toNativeSeparators(DM->mainPath()));
}
} // namespace

bool copyDatabaseTo(const QString& path, QString* error, Existing existing) {
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (const QString why = dataFolderProblem(); !why.isEmpty()) return fail(why);
    if (const QString why = folderProblem(folder); !why.isEmpty()) return fail(why);
    // The copy is written under a new name of its own beside the target, on
    // the data folder's record before its first byte (PartialFile), so that
    // a copy cut short is removed later and no file of the user's is touched.
    // A copy that cannot be put on record goes before a byte is written.
    PartialFile copy(target.absoluteFilePath(), 0600);
    if (!copy.isValid())
        return fail(QStringLiteral("备份失败：无法在文件夹“%1”中创建文件：%2。")
                        .arg(QDir::toNativeSeparators(folder), DataFolder::systemReason(copy.error())));
    if (!copy.recorded())
        return fail(QStringLiteral("备份失败：无法在数据文件夹“%1”中写入。")
                        .arg(QDir::toNativeSeparators(DM->dataDir())));
    try {
        vacuumInto(DM->ADOC1(), copy.path());
    } catch (const DbError& e) {
        // A full disk stops the copy, not the data: said so, lest "数据未能
        // 保存" read as if the data themselves were lost.
        if ((e.code() & 0xff) == SQLITE_FULL) {
            const QString full = e.refusedFile().isEmpty() ? folder : QFileInfo(e.refusedFile()).absolutePath();
            return fail(QStringLiteral("备份失败：文件夹“%1”所在的磁盘空间不足，备份文件未能写入，原有数据未受影响。")
                            .arg(QDir::toNativeSeparators(full)));
        }
        return fail(QStringLiteral("备份失败：%1").arg(e.message()));
    }
    // The rename replaces an existing backup atomically on the same file
    // system, or, for a copy that must replace nothing, puts it in place only
    // where no file of that name is.
    if (!copy.commit(existing == Existing::Keep ? PartialFile::Replace::Never : PartialFile::Replace::Allowed)) {
        const QString native = QDir::toNativeSeparators(target.absoluteFilePath());
        if (copy.error() == EEXIST) return fail(QStringLiteral("备份失败：文件“%1”已经存在。").arg(native));
        return fail(QStringLiteral("备份失败：无法写入“%1”。").arg(native));
    }
    DataFolder::syncFolder(folder);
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
