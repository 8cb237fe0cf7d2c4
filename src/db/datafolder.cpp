#include "datafolder.h"

#include "kvdata.h"
#include "ownmark.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Resources of a static library are registered by name, outside any namespace.
static void initTemplateResources() {
    Q_INIT_RESOURCE(templates);
}

PrivateUmask::PrivateUmask() : m_old(::umask(077)) {}

PrivateUmask::~PrivateUmask() {
    ::umask(m_old);
}

namespace DataFolder {

namespace {

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

bool fail(QString* error, const QString& message) {
    if (error) *error = message;
    return false;
}

bool processAlive(qint64 pid) {
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH);
}

// Names of the temporary siblings in which a missing folder is built.
QString buildPrefix(const QString& name) {
    return QLatin1Char('.') + name + QStringLiteral(".new-");
}

// The content of the build marker in a sibling being built: it names the
// sibling (OwnMark), so only a folder this program was building is removed.
constexpr char BuildMarkHeader[] = "kvgdzc: a data folder being built";

// Siblings left by starts that were killed while building (their process is
// gone) are removed when they carry the build's mark, or are empty (the
// start was killed between making the folder and marking it); a build still
// running elsewhere, and any folder of a like name without the mark, is left
// alone.
void removeAbandonedBuilds(const QString& parent, const QString& name) {
    const QString prefix = buildPrefix(name);
    const QDir d(parent);
    for (const QFileInfo& entry : d.entryInfoList({prefix + QLatin1Char('*')},
                                                  QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot |
                                                      QDir::NoSymLinks)) {
        bool ok = false;
        const qint64 pid = entry.fileName().mid(prefix.size()).toLongLong(&ok);
        if (!ok || entry.ownerId() != ::geteuid() ||
            (pid != QCoreApplication::applicationPid() && processAlive(pid)))
            continue;
        const QByteArray path = QFile::encodeName(entry.filePath());
        if (::rmdir(path.constData()) == 0) continue; // empty
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        const bool marked = OwnMark::present(fd, BuildMarker, BuildMarkHeader);
        ::close(fd);
        if (marked) QDir(entry.filePath()).removeRecursively();
    }
}

// Everything a new data folder holds, written into an existing empty folder.
bool build(const QString& dir, QString* error) {
    PrivateUmask privateFiles;
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QDir d(dir);
    for (const QString& sub : {QStringLiteral("report/BackReport"), QStringLiteral("backup")})
        if (!d.mkpath(sub))
            return fail(error, QStringLiteral("无法创建文件夹“%1”。").arg(native(d.filePath(sub))));
    if (!TDM::createBlankDatabase(d.filePath(QString::fromLatin1(TDM::MainFile)), false, error)) return false;
    if (!TDM::createBlankDatabase(d.filePath(QString::fromLatin1(TDM::ScratchFile)), true, error))
        return false;
    return layDownReportTemplates(dir, error);
}

// The database files an interrupted in-place build may have left.
void removePartialDatabases(const QString& dir) {
    const QDir d(dir);
    for (const char* file : {TDM::MainFile, TDM::ScratchFile})
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(d.filePath(QString::fromLatin1(file) + QLatin1String(suffix)));
}

bool isOwnEntry(const QString& name) {
    return name.startsWith(QLatin1String(LockFile)) || name == QLatin1String(SocketFile);
}

} // namespace

QString lockPath(const QString& dir) {
    return QDir(dir).filePath(QString::fromLatin1(LockFile));
}

QString partialCopyPath(const QString& target) {
    const QFileInfo fi(target);
    return fi.absoluteDir().filePath(QStringLiteral(".%1.part").arg(fi.fileName()));
}

void removeLeftovers(const QString& dir) {
    static const char* const journals[] = {"", "-journal", "-wal", "-shm"};
    const QDir top(dir);
    for (const char* journal : journals)
        QFile::remove(top.filePath(QLatin1String(RestoreCopy) + QLatin1String(journal)));
    // The partial copies of the backups' kvgdzc….bak files (partialCopyPath).
    QStringList partial;
    for (const char* journal : journals)
        partial << QStringLiteral(".kvgdzc*.part") + QLatin1String(journal);
    const QDir backups(top.filePath(QStringLiteral("backup")));
    for (const QString& file : backups.entryList(partial, QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(backups.filePath(file));
}

QString systemReason(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入权限");
    case EROFS:
        return QStringLiteral("所在的文件系统是只读的");
    case ENOSPC:
        return QStringLiteral("磁盘空间不足");
    case EDQUOT:
        return QStringLiteral("磁盘配额已用完");
    case ENOENT:
        return QStringLiteral("文件或文件夹不存在");
    case ENOTDIR:
        return QStringLiteral("路径中有一项不是文件夹");
    case EIO:
        return QStringLiteral("读写磁盘时出错");
    default:
        return QStringLiteral("系统错误：%1").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString canonicalPath(const QString& path) {
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    const QFileInfo fi(absolute);
    if (fi.exists()) return fi.canonicalFilePath();
    QString tail = fi.fileName();
    QString parent = fi.absolutePath();
    while (!QFileInfo::exists(parent) && parent != QLatin1String("/")) {
        tail = QFileInfo(parent).fileName() + QLatin1Char('/') + tail;
        parent = QFileInfo(parent).absolutePath();
    }
    return QDir::cleanPath(QFileInfo(parent).canonicalFilePath() + QLatin1Char('/') + tail);
}

State inspect(const QString& dir) {
    const QFileInfo fi(dir);
    if (!fi.exists()) return fi.isSymLink() ? State::NotAFolder : State::Missing;
    if (!fi.isDir()) return State::NotAFolder;
    const QDir top(dir);
    if (QFileInfo::exists(top.filePath(QString::fromLatin1(BuildMarker)))) return State::Interrupted;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        if (entry.isDir() && !entry.isSymLink()) {
            // What cannot be looked into may hold anything.
            if (!entry.isReadable() || !entry.isExecutable()) return State::Existing;
            continue;
        }
        if (QDir(entry.absolutePath()) == top && isOwnEntry(entry.fileName())) continue;
        return State::Existing;
    }
    return State::New;
}

bool createIfMissing(const QString& dirIn, QString* error) {
    const QString dir = canonicalPath(dirIn);
    const QFileInfo fi(dir);
    if (fi.exists()) return true;
    if (fi.isSymLink())
        return fail(error, QStringLiteral("数据文件夹“%1”指向的位置不存在。").arg(native(dirIn)));
    const QString parent = fi.absolutePath();
    const QString name = fi.fileName();
    if (!QDir().mkpath(parent))
        return fail(error, QStringLiteral("无法创建数据文件夹“%1”：无法创建其上级文件夹。").arg(native(dir)));
    removeAbandonedBuilds(parent, name);
    const QString temp =
        QDir(parent).filePath(buildPrefix(name) + QString::number(QCoreApplication::applicationPid()));
    {
        PrivateUmask privateFiles;
        if (::mkdir(QFile::encodeName(temp).constData(), 0700) != 0)
            return fail(error,
                        QStringLiteral("无法创建数据文件夹“%1”：%2").arg(native(dir), systemReason(errno)));
    }
    // The build's mark goes in first and, once the folder is in place, last
    // out: a start killed before the rename leaves a sibling the next start
    // knows for its own, one killed after it a folder built again in place.
    const int held = ::open(QFile::encodeName(temp).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const bool marked = held >= 0 && OwnMark::write(held, BuildMarker, BuildMarkHeader);
    const int markError = errno;
    if (held >= 0) ::close(held);
    if (!marked) {
        ::rmdir(QFile::encodeName(temp).constData());
        return fail(error,
                    QStringLiteral("无法创建数据文件夹“%1”：%2").arg(native(dir), systemReason(markError)));
    }
    if (!build(temp, error) || !syncFolder(temp)) {
        QDir(temp).removeRecursively();
        if (error && error->isEmpty()) *error = QStringLiteral("无法创建数据文件夹“%1”。").arg(native(dir));
        return false;
    }
    // The one step that makes the folder appear, complete.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(dir).constData()) != 0) {
        const int reason = errno;
        QDir(temp).removeRecursively();
        // Another start made the folder meanwhile: that one is used.
        if (reason == EEXIST || reason == ENOTEMPTY) return true;
        return fail(error,
                    QStringLiteral("无法创建数据文件夹“%1”：%2").arg(native(dir), systemReason(reason)));
    }
    syncFolder(parent);
    const QString marker = QDir(dir).filePath(QString::fromLatin1(BuildMarker));
    if (!QFile::remove(marker)) return fail(error, QStringLiteral("无法删除“%1”。").arg(native(marker)));
    syncFolder(dir);
    return true;
}

bool prepare(const QString& dir, QString* error) {
    switch (inspect(dir)) {
    case State::Missing:
        return createIfMissing(dir, error);
    case State::NotAFolder:
        return fail(error, QStringLiteral("“%1”不是文件夹，不能存放数据。").arg(native(dir)));
    case State::Existing:
        return true;
    case State::New:
    case State::Interrupted:
        break;
    }
    // Built in place: the marker comes first and goes last, so a start cut
    // short anywhere in between is recognised and built again.
    const QString marker = QDir(dir).filePath(QString::fromLatin1(BuildMarker));
    {
        PrivateUmask privateFiles;
        QFile m(marker);
        if (!m.open(QIODevice::WriteOnly))
            return fail(error,
                        QStringLiteral("无法在数据文件夹“%1”中写入：%2").arg(native(dir), m.errorString()));
    }
    syncFolder(dir);
    removePartialDatabases(dir);
    if (!build(dir, error)) return false;
    syncFolder(dir);
    if (!QFile::remove(marker)) return fail(error, QStringLiteral("无法删除“%1”。").arg(native(marker)));
    syncFolder(dir);
    return true;
}

namespace {

struct ShippedVersion {
    const char* name;
    const char* sha256;
};
constexpr ShippedVersion shippedVersions[] = {
#include "db/shippedtemplates.inc"
};

QByteArray readAll(const QString& path, bool* ok) {
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

} // namespace

bool isShippedTemplateVersion(const QString& name, const QByteArray& bytes) {
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    for (const ShippedVersion& v : shippedVersions)
        if (name == QLatin1String(v.name) && digest == v.sha256) return true;
    return false;
}

bool layDownReportTemplates(const QString& dir, QString* error) {
    initTemplateResources();
    PrivateUmask privateFiles;
    const QDir shipped(QStringLiteral(":/reports"));
    const QStringList names = shipped.entryList({QStringLiteral("*.rmf")}, QDir::Files);
    for (const QString& folder : {QStringLiteral("report"), QStringLiteral("report/BackReport")}) {
        const bool reserve = folder.endsWith(QLatin1String("BackReport"));
        const QString target = QDir(dir).filePath(folder);
        if (!QDir().mkpath(target))
            return fail(error, QStringLiteral("无法创建文件夹“%1”。").arg(native(target)));
        for (const QString& name : names) {
            const QString file = QDir(target).filePath(name);
            bool readable = false;
            const QByteArray bytes = readAll(shipped.filePath(name), &readable);
            const QFileInfo existing(file);
            // A link or anything but a plain file is never written through.
            if (existing.isSymLink() || (existing.exists() && !existing.isFile())) continue;
            if (existing.exists()) {
                bool ok = false;
                const QByteArray current = readAll(file, &ok);
                if (!ok || current == bytes) continue;
                // Reserve copies follow the program; a working template
                // only where it is a version the program shipped (a design
                // of the user's own stays as it is).
                if (!reserve && !isShippedTemplateVersion(QFileInfo(name).completeBaseName(), current))
                    continue;
            }
            // Written under a temporary name and renamed: never half a template.
            QSaveFile out(file);
            if (!readable || !out.open(QIODevice::WriteOnly) || out.write(bytes) < 0 || !out.commit())
                return fail(error,
                            QStringLiteral("无法写入报表文件“%1”：%2").arg(native(file), out.errorString()));
        }
    }
    return true;
}

bool syncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool syncFolder(const QString& dir) {
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace DataFolder
