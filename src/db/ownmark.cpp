#include "ownmark.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OwnMark {
namespace {
QByteArray content(int folder, const QByteArray& header) {
    struct stat st {};
    if (::fstat(folder, &st) != 0) return {};
    return header + "\nfolder " + QByteArray::number(quint64(st.st_dev)) + ' ' +
           QByteArray::number(quint64(st.st_ino)) + '\n';
}
} // namespace

bool write(int folder, const char* name, const QByteArray& header) {
    const QByteArray mark = content(folder, header);
    if (mark.isEmpty()) return false;
    const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = ::write(fd, mark.constData(), size_t(mark.size())) == mark.size();
    return ::close(fd) == 0 && written;
}

bool present(int folder, const char* name, const QByteArray& header) {
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    QByteArray read(512, '\0');
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
        n = ::read(fd, read.data(), size_t(read.size()));
    ::close(fd);
    if (n <= 0) return false;
    read.truncate(int(n));
    return read == content(folder, header);
}
} // namespace OwnMark
