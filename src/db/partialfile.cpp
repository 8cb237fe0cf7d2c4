#include "partialfile.h"

#include "datafolder.h"
#include "kvdata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
FileIdentity anyFromStatx(const struct statx& st) {
    FileIdentity id;
    id.device = (quint64(st.stx_dev_major) << 32) | st.stx_dev_minor;
    id.inode = st.stx_ino;
    if (st.stx_mask & STATX_BTIME) {
        id.hasBirth = true;
        id.birthSec = st.stx_btime.tv_sec;
        id.birthNsec = st.stx_btime.tv_nsec;
    }
    return id;
}

FileIdentity fromStatx(const struct statx& st) {
    if (!S_ISREG(st.stx_mode) || st.stx_uid != ::geteuid()) return {};
    return anyFromStatx(st);
}

constexpr unsigned StatxMask = STATX_TYPE | STATX_UID | STATX_INO | STATX_BTIME;
} // namespace

FileIdentity FileIdentity::of(const QString& path) {
    struct statx st {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW, StatxMask, &st) != 0)
        return {};
    return fromStatx(st);
}

FileIdentity FileIdentity::ofName(const QString& path) {
    struct statx st {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW, StatxMask, &st) != 0)
        return {};
    return anyFromStatx(st);
}

FileIdentity FileIdentity::ofDescriptor(int fd) {
    struct statx st {};
    if (::statx(fd, "", AT_EMPTY_PATH, StatxMask, &st) != 0) return {};
    return fromStatx(st);
}

bool FileIdentity::sameFile(const FileIdentity& other) const {
    if (!isValid() || device != other.device || inode != other.inode) return false;
    // Where both know when the file was made, a file made later in the
    // place of a removed one (same inode number) is another file.
    return !(hasBirth && other.hasBirth) || (birthSec == other.birthSec && birthNsec == other.birthNsec);
}

QString FileIdentity::toText() const {
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(device)
        .arg(inode)
        .arg(hasBirth ? 1 : 0)
        .arg(birthSec)
        .arg(birthNsec);
}

FileIdentity FileIdentity::fromText(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(' '));
    FileIdentity id;
    if (parts.size() != 5) return id;
    bool ok[5] = {};
    id.device = parts[0].toULongLong(&ok[0]);
    id.inode = parts[1].toULongLong(&ok[1]);
    id.hasBirth = parts[2].toInt(&ok[2]) == 1;
    id.birthSec = parts[3].toLongLong(&ok[3]);
    id.birthNsec = parts[4].toLongLong(&ok[4]);
    for (bool b : ok)
        if (!b) return {};
    return id;
}

bool removeIfSame(const QString& path, const FileIdentity& id) {
    if (!id.isValid() || !FileIdentity::of(path).sameFile(id)) return false;
    // The journal is named after a file that is ours; only a plain file of
    // this user's goes.
    removePlainFile(path + QStringLiteral("-journal"));
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

int openFolder(const QString& path) {
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

void removePlainFile(const QString& path) {
    if (FileIdentity::of(path).isValid()) ::unlink(QFile::encodeName(path).constData());
}

bool nameTaken(const QString& path) {
    const QFileInfo there(path);
    return there.exists() || there.isSymLink();
}

bool renameWithoutReplacing(int fromDir, const char* from, int toDir, const char* to) {
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL || ::linkat(fromDir, from, toDir, to, 0) != 0) return false;
    ::unlinkat(fromDir, from, 0);
    return true;
}

namespace {
// A new name beside `target` for a partial file, not yet made.
QString newPath(const QString& target) {
    const QFileInfo fi(target);
    const QString tail = QString::number(QRandomGenerator::system()->generate64(), 36);
    return QDir(fi.absolutePath()).filePath(QStringLiteral(".%1.%2.part").arg(fi.fileName(), tail));
}

// Renames `from` over `to` only while `to` holds the entry `standing` names
// (the one the user agreed to replace). The two are swapped in one step and
// the entry swapped out is looked at: the one agreed to goes, anything else
// is swapped back (EEXIST). A file system without the swap gets the check
// just before a plain rename.
bool replaceStanding(const QByteArray& from, const QByteArray& to, const FileIdentity& standing) {
    const auto taken = [] {
        errno = EEXIST;
        return false;
    };
    if (!FileIdentity::ofName(QFile::decodeName(to)).sameFile(standing)) return taken();
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) != 0)
        return errno == EINVAL && std::rename(from.constData(), to.constData()) == 0;
    if (FileIdentity::ofName(QFile::decodeName(from)).sameFile(standing)) {
        ::unlink(from.constData());
        return true;
    }
    ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE);
    return taken();
}

// Copies the bytes of one file into another, already open for writing.
bool copyInto(const QString& from, const QString& to) {
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::ExistingOnly))
        return false;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(chunk.data(), chunk.size());
        if (n < 0) return false;
        if (n == 0) break;
        if (out.write(chunk.constData(), n) != n) return false;
    }
    return out.flush() && out.error() == QFileDevice::NoError;
}
} // namespace

PartialFile::PartialFile(const QString& target, mode_t mode)
    : m_target(QFileInfo(target).absoluteFilePath()), m_mode(mode) {
    create(m_target, mode);
}

bool PartialFile::create(const QString& target, mode_t mode) {
    const QString dataDir = DM ? DM->dataDir() : QString();
    m_error = EEXIST;
    for (int attempt = 0; attempt < 20 && m_error == EEXIST; ++attempt) {
        const QString path = newPath(target);
        const QByteArray name = QFile::encodeName(path);
        // On record before it exists: a kill right after its creation leaves
        // an empty file at a recorded path.
        const bool onRecord = !dataDir.isEmpty() && DataFolder::recordPartialCopy(dataDir, path, {});
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            m_error = errno;
            if (onRecord) DataFolder::forgetPartialCopy(dataDir, path);
            continue;
        }
        m_id = FileIdentity::ofDescriptor(fd);
        ::close(fd);
        m_path = path;
        m_error = 0;
        if (onRecord && DataFolder::recordPartialCopy(dataDir, path, m_id))
            m_recordDir = dataDir;
        else if (onRecord)
            DataFolder::forgetPartialCopy(dataDir, path);
    }
    return m_error == 0;
}

PartialFile::~PartialFile() {
    discard();
}

bool PartialFile::commit(Replace replace) {
    return place(nullptr, replace);
}

bool PartialFile::commitOver(const FileIdentity& standing) {
    return place(&standing, Replace::Never);
}

bool PartialFile::place(const FileIdentity* standing, Replace replace) {
    if (m_path.isEmpty()) return false;
    const QByteArray from = QFile::encodeName(m_path);
    const QByteArray to = QFile::encodeName(m_target);
    errno = ESTALE; // the reason when the file is no longer the one made here
    // On disk before it takes the name, so that a crash never leaves the
    // name to a file whose data was not written yet.
    bool ok = FileIdentity::of(m_path).sameFile(m_id) && DataFolder::syncFile(m_path);
    if (ok) {
        if (standing && standing->isValid())
            ok = replaceStanding(from, to, *standing);
        else if (!standing && replace == Replace::Allowed)
            ok = std::rename(from.constData(), to.constData()) == 0;
        else
            ok = renameWithoutReplacing(AT_FDCWD, from.constData(), AT_FDCWD, to.constData());
    }
    if (ok) {
        forget();
        m_path.clear();
        return true;
    }
    m_error = errno;
    if (!standing || m_error != EEXIST) discard();
    return false;
}

bool PartialFile::moveTo(const QString& target) {
    if (m_path.isEmpty()) return false;
    const QString absolute = QFileInfo(target).absoluteFilePath();
    if (QFileInfo(absolute).absolutePath() != QFileInfo(m_target).absolutePath()) {
        // Another folder: the data goes into a partial file made there.
        PartialFile next(absolute, m_mode);
        if (!next.isValid() || !copyInto(m_path, next.m_path)) {
            const int why = next.whyNotWritten();
            m_error = why != 0 ? why : EIO;
            return false;
        }
        // This object takes the new file; `next` removes the old one.
        std::swap(m_path, next.m_path);
        std::swap(m_id, next.m_id);
        std::swap(m_recordDir, next.m_recordDir);
    }
    m_target = absolute;
    return true;
}

namespace {
// The errno of one block written at the end of an open file and synced, 0
// when the file takes it. As large as the writers' own writes, so that what
// refused them refuses this too.
int whyBlockRefused(int fd) {
    static const char block[1 << 16] = {};
    int why = 0;
    for (size_t done = 0; done < sizeof block && why == 0;) {
        const ssize_t n = ::write(fd, block + done, sizeof block - done);
        if (n > 0)
            done += size_t(n);
        else if (n == 0 || errno != EINTR)
            why = n == 0 ? EIO : errno;
    }
    if (why == 0 && ::fsync(fd) != 0) why = errno;
    return why;
}

std::function<int(const QString&)>& folderProbe() {
    static std::function<int(const QString&)> probe;
    return probe;
}

std::function<int(const QString&)>& fileProbe() {
    static std::function<int(const QString&)> probe;
    return probe;
}
} // namespace

int whyFolderRefuses(const QString& folder) {
    if (folderProbe()) return folderProbe()(folder);
    const QByteArray name = QFile::encodeName(folder);
    // Unnamed from the start where the file system allows it; elsewhere a
    // new name of its own, removed at once.
    int fd = ::open(name.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        const QByteArray path = QFile::encodeName(newPath(QDir(folder).filePath(QStringLiteral("probe"))));
        fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) ::unlink(path.constData());
    }
    if (fd < 0) return errno;
    const int why = whyBlockRefused(fd);
    ::close(fd);
    return why;
}

void setFolderProbe(std::function<int(const QString&)> probe) {
    folderProbe() = std::move(probe);
}

void PartialFile::setProbe(std::function<int(const QString& path)> probe) {
    fileProbe() = std::move(probe);
}

int PartialFile::whyNotWritten() const {
    if (m_path.isEmpty() || (m_error != 0 && m_error != EEXIST)) return m_error;
    if (fileProbe()) return fileProbe()(m_path);
    const int fd =
        ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    const int why = FileIdentity::ofDescriptor(fd).sameFile(m_id) ? whyBlockRefused(fd) : ESTALE;
    ::close(fd);
    return why;
}

void PartialFile::discard() {
    if (m_path.isEmpty()) return;
    removeIfSame(m_path, m_id);
    forget();
    m_path.clear();
}

void PartialFile::forget() {
    if (!m_recordDir.isEmpty()) DataFolder::forgetPartialCopy(m_recordDir, m_path);
    m_recordDir.clear();
}
