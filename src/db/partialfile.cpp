#include "partialfile.h"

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
FileIdentity fromStatx(const struct statx& st) {
    FileIdentity id;
    if (!S_ISREG(st.stx_mode) || st.stx_uid != ::geteuid()) return id;
    id.device = (quint64(st.stx_dev_major) << 32) | st.stx_dev_minor;
    id.inode = st.stx_ino;
    if (st.stx_mask & STATX_BTIME) {
        id.hasBirth = true;
        id.birthSec = st.stx_btime.tv_sec;
        id.birthNsec = st.stx_btime.tv_nsec;
    }
    return id;
}

constexpr unsigned StatxMask = STATX_TYPE | STATX_UID | STATX_INO | STATX_BTIME;
} // namespace

FileIdentity FileIdentity::of(const QString& path) {
    struct statx st {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW, StatxMask, &st) != 0)
        return {};
    return fromStatx(st);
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

QString PartialFile::newPath(const QString& target) {
    const QFileInfo fi(QFileInfo(target).absoluteFilePath());
    const QString tail = QString::number(QRandomGenerator::system()->generate64(), 36);
    return QDir(fi.absolutePath()).filePath(QStringLiteral(".%1.%2.part").arg(fi.fileName(), tail));
}

PartialFile::PartialFile(const QString& target, mode_t mode) : m_target(QFileInfo(target).absoluteFilePath()) {
    m_error = EEXIST;
    for (int attempt = 0; attempt < 20 && m_error == EEXIST; ++attempt)
        create(newPath(m_target), mode);
}

PartialFile::PartialFile(const QString& target, const QString& path, mode_t mode)
    : m_target(QFileInfo(target).absoluteFilePath()) {
    create(path, mode);
}

bool PartialFile::create(const QString& path, mode_t mode) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        m_error = errno;
        return false;
    }
    m_id = FileIdentity::ofDescriptor(fd);
    ::close(fd);
    m_path = path;
    m_error = 0;
    return true;
}

PartialFile::~PartialFile() {
    discard();
}

bool PartialFile::commit(Replace replace) {
    if (m_path.isEmpty()) return false;
    const QByteArray from = QFile::encodeName(m_path);
    const QByteArray to = QFile::encodeName(m_target);
    errno = ESTALE; // the reason when the file is no longer the one made here
    bool ok = FileIdentity::of(m_path).sameFile(m_id) &&
              (replace == Replace::Allowed
                   ? std::rename(from.constData(), to.constData()) == 0
                   : renameWithoutReplacing(AT_FDCWD, from.constData(), AT_FDCWD, to.constData()));
    if (!ok) m_error = errno;
    if (!ok) discard();
    m_path.clear();
    return ok;
}

void PartialFile::discard() {
    if (m_path.isEmpty()) return;
    removeIfSame(m_path, m_id);
    m_path.clear();
}
