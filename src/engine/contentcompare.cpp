#include "contentcompare.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ContentCompare {

namespace {

constexpr size_t ChunkSize = 256 * 1024;

// Reads up to size bytes, fewer only at the end of the file; -1 on an error.
ssize_t readFully(int fd, char *buffer, size_t size)
{
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buffer + got, size - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        got += size_t(n);
    }
    return ssize_t(got);
}

// Opens path for reading: never through a link at the last level, never
// blocking on a FIFO, and only when it is a regular file.
int openRegular(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, 0); // blocking reads again
    return fd;
}

} // namespace

Result compareOpen(int firstFd, int secondFd, const std::atomic<bool> &cancel,
                   const std::function<bool()> &stopped)
{
    struct stat a;
    struct stat b;
    if (::fstat(firstFd, &a) != 0 || ::fstat(secondFd, &b) != 0 || !S_ISREG(a.st_mode)
        || !S_ISREG(b.st_mode))
        return Result::Unreadable;
    if (a.st_size != b.st_size)
        return Result::Different;
    QByteArray first(int(ChunkSize), Qt::Uninitialized);
    QByteArray second(int(ChunkSize), Qt::Uninitialized);
    for (;;) {
        if (cancel.load(std::memory_order_relaxed))
            return Result::Canceled;
        const ssize_t n = readFully(firstFd, first.data(), ChunkSize);
        const ssize_t m = readFully(secondFd, second.data(), ChunkSize);
        if (n < 0 || m < 0)
            return Result::Unreadable;
        // A file that grew or shrank while it was read differs.
        if (n != m || std::memcmp(first.constData(), second.constData(), size_t(n)) != 0)
            return Result::Different;
        if (n == 0)
            return Result::Same;
        if (stopped && stopped())
            return Result::Canceled;
    }
}

Result compareFiles(const QString &first, const QString &second, const std::atomic<bool> &cancel)
{
    const int a = openRegular(first);
    if (a < 0)
        return Result::Unreadable;
    const int b = openRegular(second);
    if (b < 0) {
        ::close(a);
        return Result::Unreadable;
    }
    const Result result = compareOpen(a, b, cancel);
    ::close(a);
    ::close(b);
    return result;
}

} // namespace ContentCompare
