#include "fscontent.h"

#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace FsCopy {

namespace {

const qint64 defaultChunkSize = qint64(64) << 20;
std::atomic<qint64> chunkBytes{defaultChunkSize};

// How often, at most, a copy asks whether it must stop: every chunk, and
// at least this often whatever the source's pace (a slow stick, a network
// volume), so that a stop is heard within a fraction of a second.
const qint64 stopTestMs = 50;
// The bytes of a copy's first request (to the kernel's copy, or a plain
// read); each later one is sized to the pace of the one before
// (CopyPace), from minRequest up to a chunk (a plain read: its buffer).
const qint64 firstRequest = qint64(1) << 20;
const qint64 minRequest = qint64(64) << 10;

qint64 steadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The pace of one copy: how many bytes the next request asks for (sized so
// that one takes about a quarter to a half of stopTestMs, as fast as the
// last ones went), and when the next stop test is due: after a chunk's
// bytes, or once stopTestMs have passed since the last one.
class CopyPace
{
public:
    CopyPace() : m_lastTest(steadyNowMs()) {}
    // The bytes of the next request, of at most most and left.
    size_t want(qint64 most, off_t left)
    {
        m_started = steadyNowMs();
        m_asked = qMin<qint64>(qMin(m_request, most), qint64(left));
        return size_t(m_asked);
    }
    // n bytes more copied by the request just made; true when a stop test
    // is due (and counted as made).
    bool copied(qint64 n)
    {
        const qint64 now = steadyNowMs();
        const qint64 took = now - m_started;
        if (took < stopTestMs / 4 && n == m_asked)
            m_request = qMin(m_request * 2, qMax(chunkSize(), minRequest));
        else if (took > stopTestMs / 2)
            m_request = qMax(minRequest, m_request / 2);
        m_bytes += n;
        if (m_bytes < chunkSize() && now - m_lastTest < stopTestMs && now >= m_lastTest)
            return false;
        m_bytes = 0;
        m_lastTest = now;
        return true;
    }

private:
    qint64 m_request = firstRequest;
    qint64 m_asked = 0;
    qint64 m_started = 0;
    qint64 m_bytes = 0;
    qint64 m_lastTest;
};

// Copies length bytes at offset of in to the same offset of out, a chunk
// at a time, in the kernel where it can, else through a buffer; stopped()
// is asked between chunks, and at least every stopTestMs. *end receives
// where the data ended: short of offset + length when the file ended
// sooner. When the kernel's copy delivers nothing, the file has ended if
// reported (the size it reported) is reached; short of it, plain reads go
// on (a pseudo file).
Result copyRange(int in, int out, off_t offset, off_t length, off_t reported, bool *kernelCopy,
                 off_t *end, const std::function<bool()> &stopped)
{
    off_t pos = offset;
    const off_t limit = offset + length;
    *end = pos;
    CopyPace pace;
    while (*kernelCopy && pos < limit) {
        loff_t from = pos;
        loff_t to = pos;
        const size_t want = pace.want(chunkSize(), limit - pos);
        const ssize_t n = ::copy_file_range(in, &from, out, &to, want, 0);
        if (n > 0) {
            pos += n;
            *end = pos;
            if (pace.copied(n) && pos < limit && stopped && stopped())
                return Result::Stopped;
            continue;
        }
        if (n == 0 && pos >= reported)
            return Result::Done;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL
            && errno != EOPNOTSUPP && errno != EBADF && errno != EPERM)
            return Result::Failed;
        // Not supported here, or a file that reports a size it does not
        // deliver this way (pseudo file systems): go on with plain reads.
        *kernelCopy = false;
    }
    static const ssize_t bufferSize = 1 << 20;
    QByteArray buffer;
    while (pos < limit) {
        if (buffer.isEmpty())
            buffer = QByteArray(int(bufferSize), Qt::Uninitialized);
        const ssize_t n = ::pread(in, buffer.data(), pace.want(bufferSize, limit - pos), pos);
        if (n == 0)
            return Result::Done; // the file ended sooner
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Result::Failed;
        }
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::pwrite(out, buffer.constData() + written, size_t(n - written), pos + written);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return Result::Failed;
            written += w;
        }
        pos += n;
        *end = pos;
        if (pace.copied(n) && pos < limit && stopped && stopped())
            return Result::Stopped;
    }
    return Result::Done;
}

} // namespace

// Copies in (which st describes, as it was opened) to out, up to the size
// it had then: a file that grows meanwhile (a download, a disk image), or
// that was empty then, does not keep the copy going. A file with room on
// disk for all its bytes is copied whole. Any other is copied one data
// extent at a time (SEEK_DATA, SEEK_HOLE): a hole is never written, so it
// stays a hole, and the size is set last, which makes a hole at the end.
// stopped() is asked between chunks and between extents.
Result copyContent(int in, int out, const struct stat &st, const std::function<bool()> &stopped)
{
    bool kernelCopy = true;
    off_t end = 0;
    const off_t whole = st.st_size;
    if (whole <= 0)
        return Result::Done;
    if (qint64(st.st_blocks) * 512 >= qint64(st.st_size))
        return copyRange(in, out, 0, whole, st.st_size, &kernelCopy, &end, stopped);
    off_t data = ::lseek(in, 0, SEEK_DATA);
    if (data < 0 && errno != ENXIO) {
        // No extents to ask for: the whole file.
        const Result result = copyRange(in, out, 0, whole, st.st_size, &kernelCopy, &end, stopped);
        if (result != Result::Done)
            return result;
        return ::ftruncate(out, end) == 0 ? Result::Done : Result::Failed;
    }
    while (data >= 0 && data < st.st_size) {
        const off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0)
            return Result::Failed;
        if (hole <= data)
            break;
        const off_t upTo = qMin(hole, st.st_size);
        const Result result = copyRange(in, out, data, upTo - data, upTo, &kernelCopy, &end, stopped);
        if (result != Result::Done)
            return result;
        if (end < upTo || upTo >= st.st_size)
            break; // the file ended sooner, or its size at open is reached
        data = ::lseek(in, hole, SEEK_DATA);
        if (data >= 0 && data < st.st_size && stopped && stopped())
            return Result::Stopped;
    }
    if (data < 0 && errno != ENXIO)
        return Result::Failed;
    // The size it had: where the data ended, or further when the file ends
    // in a hole.
    return ::ftruncate(out, qMax(end, off_t(st.st_size))) == 0 ? Result::Done : Result::Failed;
}

// Whether the file open as in is still as st saw it when it was opened:
// nothing written, grown, cut or set since (the change time moves with
// every one of these and cannot be set back).
bool unchangedSinceOpen(int in, const struct stat &st)
{
    struct stat now;
    if (::fstat(in, &now) != 0)
        return false;
    return now.st_size == st.st_size && now.st_mtim.tv_sec == st.st_mtim.tv_sec
           && now.st_mtim.tv_nsec == st.st_mtim.tv_nsec && now.st_ctim.tv_sec == st.st_ctim.tv_sec
           && now.st_ctim.tv_nsec == st.st_ctim.tv_nsec;
}

qint64 chunkSize()
{
    return chunkBytes.load(std::memory_order_relaxed);
}

void setChunkSize(qint64 bytes)
{
    chunkBytes.store(bytes > 0 ? bytes : defaultChunkSize, std::memory_order_relaxed);
}

} // namespace FsCopy
