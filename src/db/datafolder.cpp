#include "datafolder.h"

#include "kvdata.h"
#include "ownmark.h"
#include "partialfile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <sqlite3.h>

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

// The build marker (in a sibling being built, or in a folder built in place)
// is written whole by OwnMark: it names its folder, and its one line of its
// own names the build ("build <token>", a random token). The databases are
// made under names that carry the token and renamed into place only once
// complete, so the marker proves which half-made files are the build's own.
constexpr char BuildMarkHeader[] = "kvgdzc: a data folder being built";

QString newBuildToken() {
    return QString::number(QRandomGenerator::system()->generate64(), 16);
}

enum class Marker { None, Build, Older };
// The build marker of the folder held open: the program's own (its token in
// `token`), an empty file (what versions before the marks wrote), or none
// at all (missing, or a file of somebody else's by that name).
Marker markerOf(int folder, QString* token = nullptr) {
    QByteArray extra;
    if (OwnMark::present(folder, BuildMarker, BuildMarkHeader, &extra)) {
        static const QRegularExpression line(QStringLiteral("^build ([0-9a-f]{1,16})\n$"));
        const QRegularExpressionMatch m = line.match(QString::fromLatin1(extra));
        if (!m.hasMatch()) return Marker::None;
        if (token) *token = m.captured(1);
        return Marker::Build;
    }
    struct stat st {};
    if (::fstatat(folder, BuildMarker, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::geteuid() && st.st_size == 0)
        return Marker::Older;
    return Marker::None;
}

Marker markerOf(const QString& dir, QString* token = nullptr) {
    const int fd = openFolder(dir);
    if (fd < 0) return Marker::None;
    const Marker m = markerOf(fd, token);
    ::close(fd);
    return m;
}

bool writeMarker(const QString& dir, const QString& token) {
    const int fd = openFolder(dir);
    if (fd < 0) return false;
    const bool ok = OwnMark::write(fd, BuildMarker, BuildMarkHeader, "build " + token.toLatin1() + '\n');
    const int reason = errno;
    ::close(fd);
    errno = reason;
    return ok;
}

// The databases of a folder, and the suffixes of the files SQLite keeps
// beside one.
constexpr const char* DatabaseFiles[] = {TDM::MainFile, TDM::ScratchFile};
constexpr const char* JournalSuffixes[] = {"", "-journal", "-wal", "-shm"};

// The name a database is made under by the build of `token`.
QString buildName(const QString& dir, const char* file, const QString& token) {
    return QDir(dir).filePath(QStringLiteral(".kvgdzc.build-%1-%2").arg(token, QLatin1String(file)));
}

// What an interrupted build of `token` left of its databases under their
// build names (the names carry the token the marker records).
void removeBuildLeftovers(const QString& dir, const QString& token) {
    for (const char* file : DatabaseFiles)
        for (const char* suffix : JournalSuffixes)
            removePlainFile(buildName(dir, file, token) + QLatin1String(suffix));
}

// Whether the file is a database holding no table, index or anything else
// (made by a build cut short before its one transaction committed; opening
// it lets SQLite roll back or drop what the cut left in its journal). A file
// SQLite cannot read, or that holds anything, is not.
bool holdsNothing(const QString& path) {
    sqlite3* h = nullptr;
    bool empty = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            empty = sqlite3_column_int64(st, 0) == 0;
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return empty;
}

// Puts a blank database at dir/file unless a file of that name is there.
// It is made complete under its build name and renamed into place without
// replacing anything: a database put there meanwhile (copied in by the
// user after a build was cut short) stays as it is. A database there that
// holds nothing at all (left by a version that built in place) is filled.
bool placeDatabase(const QString& dir, const char* file, bool scratch, const QString& token, QString* error) {
    const QString target = QDir(dir).filePath(QLatin1String(file));
    struct stat st {};
    if (::lstat(QFile::encodeName(target).constData(), &st) == 0) {
        if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && holdsNothing(target))
            return TDM::createBlankDatabase(target, scratch, error);
        return true;
    }
    const QString made = buildName(dir, file, token);
    const auto discard = [&] {
        for (const char* suffix : JournalSuffixes)
            removePlainFile(made + QLatin1String(suffix));
    };
    if (!TDM::createBlankDatabase(made, scratch, error)) {
        discard();
        return false;
    }
    if (!syncFile(made)) {
        discard();
        return fail(error, QStringLiteral("无法写入“%1”。").arg(native(target)));
    }
    const QByteArray from = QFile::encodeName(made), to = QFile::encodeName(target);
    if (renameWithoutReplacing(AT_FDCWD, from.constData(), AT_FDCWD, to.constData())) return true;
    const int reason = errno;
    discard();
    if (reason == EEXIST) return true; // somebody's database came first: it stays
    return fail(error, QStringLiteral("无法创建“%1”：%2").arg(native(target), systemReason(reason)));
}

// Removes from a sibling abandoned by a killed build (marked, its process
// gone) what the build writes there: its databases by their names, the
// shipped templates as they were shipped, the empty folders, then the marker
// and the sibling once nothing else is left. A file of anybody else's keeps
// the sibling, and itself.
void removeBuildFiles(const QString& dir, const QString& token) {
    removeBuildLeftovers(dir, token);
    for (const char* file : DatabaseFiles)
        for (const char* suffix : JournalSuffixes)
            removePlainFile(QDir(dir).filePath(QLatin1String(file) + QLatin1String(suffix)));
    for (const QString& folder : {QStringLiteral("report/BackReport"), QStringLiteral("report")}) {
        const QDir d(QDir(dir).filePath(folder));
        for (const QString& name : d.entryList({QStringLiteral("*.rmf")}, QDir::Files | QDir::NoSymLinks)) {
            QFile f(d.filePath(name));
            if (f.open(QIODevice::ReadOnly) &&
                isShippedTemplateVersion(QFileInfo(name).completeBaseName(), f.readAll()))
                removePlainFile(f.fileName());
        }
    }
    for (const char* sub : {"report/BackReport", "report", "backup"})
        ::rmdir(QFile::encodeName(QDir(dir).filePath(QLatin1String(sub))).constData());
    const QStringList left = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (left == QStringList{QLatin1String(BuildMarker)}) {
        removePlainFile(QDir(dir).filePath(QLatin1String(BuildMarker)));
        ::rmdir(QFile::encodeName(dir).constData());
    }
}

// Siblings left by starts that were killed while building (their process is
// gone) lose what the build made in them when they carry its mark; an empty
// one goes. A build still running elsewhere, and any folder of a like name
// without the mark, is left alone.
void removeAbandonedBuilds(const QString& parent, const QString& name) {
    const QString prefix = buildPrefix(name);
    const QDir d(parent);
    for (const QFileInfo& entry : d.entryInfoList({prefix + QLatin1Char('*')},
                                                  QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot |
                                                      QDir::NoSymLinks | QDir::CaseSensitive)) {
        bool ok = false;
        const qint64 pid = entry.fileName().mid(prefix.size()).toLongLong(&ok);
        if (!ok || entry.ownerId() != ::geteuid() ||
            (pid != QCoreApplication::applicationPid() && processAlive(pid)))
            continue;
        if (::rmdir(QFile::encodeName(entry.filePath()).constData()) == 0) continue; // empty
        QString token;
        if (markerOf(entry.filePath(), &token) == Marker::Build) removeBuildFiles(entry.filePath(), token);
    }
}

// Everything a new data folder holds, made in `dir` beside what is there
// (nothing there is replaced or removed) by the build of `token`.
bool build(const QString& dir, const QString& token, QString* error) {
    PrivateUmask privateFiles;
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QDir d(dir);
    for (const QString& sub : {QStringLiteral("report/BackReport"), QStringLiteral("backup")})
        if (!d.mkpath(sub))
            return fail(error, QStringLiteral("无法创建文件夹“%1”。").arg(native(d.filePath(sub))));
    removeBuildLeftovers(dir, token);
    if (!placeDatabase(dir, TDM::MainFile, false, token, error)) return false;
    if (!placeDatabase(dir, TDM::ScratchFile, true, token, error)) return false;
    return layDownReportTemplates(dir, error);
}

// Entries of a data folder that are no data: the lock, the socket, the
// temporary file a build marker is written under and the probe of a lock
// that could not be made (left when a start was killed in that moment).
bool isOwnEntry(const QString& name) {
    return name.startsWith(QLatin1String(LockFile)) || name == QLatin1String(SocketFile) ||
           name.startsWith(QLatin1String(BuildMarker) + QStringLiteral(".tmp-")) ||
           name.startsWith(QLatin1String(WriteProbe));
}

// A socket holds no data, wherever it is: the earlier program's guard bound
// its socket in a folder of Qt's inside the data folder before moving it to
// its place, and a start killed in that moment left the two there.
bool isSocket(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

} // namespace

QString lockPath(const QString& dir) {
    return QDir(dir).filePath(QString::fromLatin1(LockFile));
}

namespace {
QString recordPath(const QString& dir) {
    return QDir(dir).filePath(QLatin1String(PartialCopies));
}

// The record: one line a copy, its identity and its path (percent-encoded,
// so any path fits on a line).
QList<QPair<QString, FileIdentity>> readRecord(const QString& dir) {
    QList<QPair<QString, FileIdentity>> copies;
    QFile f(recordPath(dir));
    if (!f.open(QIODevice::ReadOnly)) return copies;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int tab = line.indexOf('\t');
        if (tab < 0) continue;
        // An invalid identity: the copy was about to be made.
        const FileIdentity id = FileIdentity::fromText(QString::fromLatin1(line.left(tab)));
        const QString path = QFile::decodeName(QByteArray::fromPercentEncoding(line.mid(tab + 1)));
        if (!path.isEmpty()) copies.append({path, id});
    }
    return copies;
}

// Written whole (a new file renamed over the old one); none when empty.
bool writeRecord(const QString& dir, const QList<QPair<QString, FileIdentity>>& copies) {
    if (copies.isEmpty()) {
        const QString path = recordPath(dir);
        return !QFileInfo::exists(path) || QFile::remove(path);
    }
    PrivateUmask privateFiles;
    QSaveFile out(recordPath(dir));
    if (!out.open(QIODevice::WriteOnly)) return false;
    for (const auto& [path, id] : copies)
        out.write(id.toText().toLatin1() + '\t' + QFile::encodeName(path).toPercentEncoding("/") + '\n');
    return out.commit() && syncFolder(dir);
}

// Writers on other threads (an export, a printout) change the record too.
QMutex& recordLock() {
    static QMutex lock;
    return lock;
}
} // namespace

bool recordPartialCopy(const QString& dir, const QString& path, const FileIdentity& id) {
    const QMutexLocker locked(&recordLock());
    auto copies = readRecord(dir);
    copies.removeIf([&](const auto& copy) { return copy.first == path; });
    copies.append({path, id});
    return writeRecord(dir, copies);
}

void forgetPartialCopy(const QString& dir, const QString& path) {
    const QMutexLocker locked(&recordLock());
    auto copies = readRecord(dir);
    copies.removeIf([&](const auto& copy) { return copy.first == path; });
    writeRecord(dir, copies);
}

void removeRecordedPartialCopies(const QString& dir) {
    const QMutexLocker locked(&recordLock());
    const auto copies = readRecord(dir);
    if (copies.isEmpty()) return;
    QList<QPair<QString, FileIdentity>> kept;
    for (const auto& copy : copies) {
        // A folder out of reach now may come back with the copy in it.
        if (!QFileInfo(QFileInfo(copy.first).absolutePath()).isDir()) {
            kept.append(copy);
            continue;
        }
        if (copy.second.isValid()) {
            removeIfSame(copy.first, copy.second);
        } else {
            // Put on record before it was made, and killed before its
            // identity was: only the empty file that the moment leaves goes.
            const FileIdentity found = FileIdentity::of(copy.first);
            if (found.isValid() && QFileInfo(copy.first).size() == 0) removeIfSame(copy.first, found);
        }
    }
    writeRecord(dir, kept);
}

void removeLeftovers(const QString& dir) {
    const QDir top(dir);
    for (const char* journal : JournalSuffixes)
        QFile::remove(top.filePath(QLatin1String(RestoreCopy) + QLatin1String(journal)));
    removeRecordedPartialCopies(dir);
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
    // The folder itself may be given through a link.
    if (markerOf(canonicalPath(dir)) != Marker::None) return State::Interrupted;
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
        if (isSocket(entry.filePath())) continue;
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
    // knows for its own, one killed after it a folder whose build is finished
    // in place.
    const QString token = newBuildToken();
    if (!writeMarker(temp, token)) {
        const int markError = errno;
        ::rmdir(QFile::encodeName(temp).constData());
        return fail(error,
                    QStringLiteral("无法创建数据文件夹“%1”：%2").arg(native(dir), systemReason(markError)));
    }
    if (!build(temp, token, error) || !syncFolder(temp)) {
        removeBuildFiles(temp, token);
        if (error && error->isEmpty()) *error = QStringLiteral("无法创建数据文件夹“%1”。").arg(native(dir));
        return false;
    }
    // The one step that makes the folder appear, complete.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(dir).constData()) != 0) {
        const int reason = errno;
        removeBuildFiles(temp, token);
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
    // Siblings of killed builds are looked at on every start, not only while
    // the folder is missing.
    const QFileInfo canonical(canonicalPath(dir));
    if (QFileInfo(canonical.absolutePath()).isDir())
        removeAbandonedBuilds(canonical.absolutePath(), canonical.fileName());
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
    // short anywhere in between is recognised and its build finished. The
    // build adds what is missing and never replaces or removes a file that is
    // there, so a stale marker beside a folder in use costs nothing.
    const QString marker = QDir(dir).filePath(QString::fromLatin1(BuildMarker));
    QString token;
    const Marker found = markerOf(canonical.filePath(), &token);
    if (found != Marker::Build) {
        // An empty marker of an older version holds nothing: it makes way
        // for one that names this build.
        if (found == Marker::Older) removePlainFile(marker);
        token = newBuildToken();
        PrivateUmask privateFiles;
        if (!writeMarker(canonical.filePath(), token))
            return fail(error, QStringLiteral("无法在数据文件夹“%1”中写入：%2").arg(native(dir), systemReason(errno)));
    }
    syncFolder(dir);
    if (!build(dir, token, error)) return false;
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
