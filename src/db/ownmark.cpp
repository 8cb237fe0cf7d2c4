/*
 * Writes and checks ownership marks in folders held open as descriptors. content builds the
 * expected text from the caller's header and the folder's device and inode as fstat reports them.
 * write stores that text under a temporary name, syncs it and renames it into place. present
 * rebuilds the text for the folder it is given and compares, so a mark copied into another folder
 * does not match.
 */
#include "ownmark.h"

#include "partialfile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>

namespace OwnMark {
namespace {
QByteArray content(int folder, const QByteArray& header) {
    struct stat st {};
    // A failed fstat gives an empty array, which both write and present treat as failure.
    if (::fstat(folder, &st) != 0) return {};
    return header + "\nfolder " + QByteArray::number(quint64(st.st_dev)) + ' ' +
           QByteArray::number(quint64(st.st_ino)) + '\n';
}

// A name for the mark's temporary file that no other writer in this process
// or another uses at the same time.
std::string temporaryName(const char* name) {
    static std::atomic<unsigned> serial{0};
    // The process id plus a process-wide counter.
    return std::string(name) + ".tmp-" + std::to_string(::getpid()) + '-' + std::to_string(++serial);
}
} // namespace

bool write(int folder, const char* name, const QByteArray& header, const QByteArray& extra) {
    QByteArray mark = content(folder, header);
    if (mark.isEmpty()) return false;
    mark += extra;
    const std::string temp = temporaryName(name);
    // O_EXCL and O_NOFOLLOW make an existing file or link at the temporary name fail the call
    // instead of being written through.
    const int fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // A short write counts as a failure.
    const bool written = ::write(fd, mark.constData(), size_t(mark.size())) == mark.size() && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        // errno is kept so that the caller sees why the write failed, not the result of the
        // cleanup.
        const int reason = errno;
        ::unlinkat(folder, temp.c_str(), 0);
        errno = reason;
        return false;
    }
    // A mark is made only where there was none: it never replaces a file.
    if (renameWithoutReplacing(folder, temp.c_str(), folder, name)) return true;
    const int reason = errno;
    ::unlinkat(folder, temp.c_str(), 0);
    errno = reason;
    return false;
}

bool present(int folder, const char* name, const QByteArray& header, QByteArray* extra) {
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    QByteArray read(4096, '\0');
    ssize_t n = -1;
    // Only a regular file owned by the effective user is read, in a single read of at most 4096
    // bytes; otherwise n stays -1 and the mark is absent.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
        n = ::read(fd, read.data(), size_t(read.size()));
    ::close(fd);
    if (n <= 0) return false;
    read.truncate(int(n));
    const QByteArray own = content(folder, header);
    if (own.isEmpty() || !read.startsWith(own)) return false;
    // Without extra, the file must hold nothing beyond the mark itself.
    if (!extra) return read.size() == own.size();
    *extra = read.mid(own.size());
    return true;
}
} // namespace OwnMark
