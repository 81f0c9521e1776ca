#include "fstree.h"

#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <pthread.h>
#include <linux/openat2.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

// ---- Names ------------------------------------------------------------------

namespace FsName {

const char hiddenPrefix[] = ".tallowmere-copy.";

bool isHidden(const char *name)
{
    const size_t prefix = sizeof(hiddenPrefix) - 1;
    if (std::strncmp(name, hiddenPrefix, prefix) != 0 || std::strlen(name) != prefix + 6)
        return false;
    for (const char *c = name + prefix; *c; ++c) {
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')))
            return false;
    }
    return true;
}

bool isLeftover(int dirFd, const char *name)
{
    struct stat st;
    return isHidden(name) && ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0
           && S_ISREG(st.st_mode);
}

QByteArray encode(const QString &text)
{
    bool escaped = false;
    for (QChar c : text) {
        if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF) {
            escaped = true;
            break;
        }
    }
    if (!escaped)
        return text.toUtf8();
    // Text made by decode(): the lone surrogates stand for the bytes that
    // could not be decoded; everything between them is UTF-8.
    QByteArray out;
    out.reserve(text.size() * 3);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        const bool pairedLow = i > 0 && text.at(i - 1).isHighSurrogate();
        if (u >= 0xDC80 && u <= 0xDCFF && !pairedLow) {
            out += QStringView(text).mid(start, i - start).toUtf8();
            out += char(u & 0xFF);
            start = i + 1;
        }
    }
    out += QStringView(text).mid(start).toUtf8();
    return out;
}

// The length of the valid UTF-8 sequence at s (at most n bytes), 0 when
// none starts there.
static int validSequence(const unsigned char *s, qsizetype n)
{
    const unsigned char c = s[0];
    if (c < 0x80)
        return 1;
    int len;
    unsigned min;
    unsigned cp;
    if ((c & 0xE0) == 0xC0) { len = 2; min = 0x80; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { len = 3; min = 0x800; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { len = 4; min = 0x10000; cp = c & 0x07; }
    else return 0;
    if (n < len)
        return 0;
    for (int k = 1; k < len; ++k) {
        if ((s[k] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (s[k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

QString decode(const char *bytes, qsizetype size)
{
    QString text = QString::fromUtf8(bytes, size);
    if (!text.contains(QChar(0xFFFD)))
        return text;
    // Either a real U+FFFD or bytes that are not UTF-8: decode by hand.
    const auto *s = reinterpret_cast<const unsigned char *>(bytes);
    text.clear();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < size) {
        const int len = validSequence(s + i, size - i);
        if (len > 0) {
            i += len;
            continue;
        }
        text += QString::fromUtf8(bytes + start, i - start);
        text += QChar(ushort(0xDC00 | s[i]));
        ++i;
        start = i;
    }
    text += QString::fromUtf8(bytes + start, size - start);
    return text;
}

} // namespace FsName

// ---- The held tree -------------------------------------------------------------

namespace {

bool splitLast(const QByteArray &rel, QByteArray *parent, QByteArray *name)
{
    const qsizetype slash = rel.lastIndexOf('/');
    if (slash < 0) {
        *parent = QByteArray();
        *name = rel;
    } else {
        *parent = rel.left(slash);
        *name = rel.mid(slash + 1);
    }
    return !name->isEmpty();
}

// Unknown (-1), no (0), yes (1); the walks of both trees may ask at once.
std::atomic<int> openat2Available{-1};

} // namespace

FsTree::FsTree() = default;

FsTree::~FsTree()
{
    close();
}

bool FsTree::open(const QString &rootPath)
{
    close();
    m_rootPath = FsName::encode(rootPath);
    const int fd = ::open(m_rootPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    m_rootFd = fd;
    m_identity = FsIdentity::of(st);
    struct rlimit limit;
    m_cacheSize = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                      ? cacheSizeForLimit(quint64(limit.rlim_cur))
                      : maxCacheSize;
    return true;
}

int FsTree::cacheSizeForLimit(quint64 limit)
{
    // Kept free: the program's own descriptors, the log, and per copy
    // thread its two files and the directories of the copies handed over.
    const quint64 reserved = 128;
    const quint64 share = limit > reserved ? (limit - reserved) / 2 : 0;
    return int(qBound<quint64>(4, share, quint64(maxCacheSize)));
}

void FsTree::close()
{
    clearCache();
    if (m_rootFd >= 0)
        ::close(m_rootFd);
    m_rootFd = -1;
    m_identity = FsIdentity();
}

bool FsTree::stillInPlace() const
{
    if (m_rootFd < 0)
        return false;
    struct stat st;
    return ::stat(m_rootPath.constData(), &st) == 0 && S_ISDIR(st.st_mode)
           && FsIdentity::of(st) == m_identity;
}

QVector<FsIdentity> FsTree::identityChain() const
{
    QVector<FsIdentity> chain;
    if (m_rootFd < 0)
        return chain;
    chain.append(m_identity);
    int fd = ::openat(m_rootFd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    while (fd >= 0) {
        struct stat st;
        if (::fstat(fd, &st) != 0)
            break;
        const FsIdentity id = FsIdentity::of(st);
        if (id == chain.last())
            break; // ".." of "/" is "/"
        chain.append(id);
        const int up = ::openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = up;
    }
    if (fd >= 0)
        ::close(fd);
    return chain;
}

// openat2 of path below fromFd, a path longer than PATH_MAX given in
// pieces of whole names, each opened from the folder the piece before
// opened: a deep folder costs a few calls, not one per level.
static int openInPieces(int fromFd, const QByteArray &path, const struct open_how &how)
{
    const qsizetype most = PATH_MAX - 1;
    int fd = fromFd;
    qsizetype start = 0;
    while (start < path.size()) {
        qsizetype end = path.size();
        if (end - start > most) {
            end = path.lastIndexOf('/', start + most);
            if (end <= start) { // one name longer than the system takes
                if (fd != fromFd)
                    ::close(fd);
                errno = ENAMETOOLONG;
                return -1;
            }
        }
        const QByteArray piece = path.mid(start, end - start);
        long next;
        int attempt = 0;
        do {
            next = ::syscall(SYS_openat2, fd, piece.constData(), &how, sizeof how);
        } while (next < 0 && (errno == EAGAIN || errno == EINTR) && ++attempt < 16);
        const int error = errno;
        if (fd != fromFd)
            ::close(fd);
        if (next < 0) {
            errno = error;
            return -1;
        }
        fd = int(next);
        start = end + 1;
    }
    return fd;
}

// Opens path (relative, one or more names) below the directory fromFd
// without following any link and without leaving it.
int FsTree::openBelow(int fromFd, const QByteArray &path)
{
    if (openat2Available != 0) {
        struct open_how how;
        std::memset(&how, 0, sizeof how);
        how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        for (int attempt = 0;; ++attempt) {
            const long fd = ::syscall(SYS_openat2, fromFd, path.constData(), &how, sizeof how);
            if (fd >= 0) {
                openat2Available = 1;
                return int(fd);
            }
            // EAGAIN: a rename raced with the lookup.
            if ((errno == EAGAIN || errno == EINTR) && attempt < 16)
                continue;
            // A path longer than the system takes at once: in pieces the
            // system takes, each from the folder the last one opened.
            if (errno == ENAMETOOLONG)
                return openInPieces(fromFd, path, how);
            if (errno != ENOSYS && errno != EPERM) {
                openat2Available = 1;
                return -1;
            }
            openat2Available = 0;
            break;
        }
    }
    // One level at a time.
    int fd = fromFd;
    const QList<QByteArray> names = path.split('/');
    for (const QByteArray &name : names) {
        if (name.isEmpty() || name == "." || name == "..") {
            if (fd != fromFd)
                ::close(fd);
            errno = ENOENT;
            return -1;
        }
        const int next = ::openat(fd, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd != fromFd)
            ::close(fd);
        if (next < 0)
            return -1;
        fd = next;
    }
    return fd;
}

bool FsTree::stillValid(const QByteArray &rel, Cached &cached, quint64 epoch)
{
    if (cached.checked == epoch)
        return true;
    // The name it was opened by must still lead to it, and so must every
    // level above (checked the same way, once per round).
    QByteArray parent;
    QByteArray name;
    splitLast(rel, &parent, &name);
    const int parentDescriptor = parent.isEmpty() ? m_rootFd : dirFd(parent).fd;
    if (parentDescriptor < 0)
        return false;
    struct stat st;
    if (::fstatat(parentDescriptor, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0
        || !S_ISDIR(st.st_mode) || FsIdentity::of(st) != cached.identity)
        return false;
    cached.checked = epoch;
    return true;
}

// How many levels above a folder dirFd() looks among the held ones.
static constexpr int nearLevels = 8;

FsResult FsTree::dirFd(const QByteArray &rel)
{
    if (m_rootFd < 0)
        return FsResult::failed(EBADF);
    if (rel.isEmpty())
        return FsResult::done(m_rootFd);
    // One round for the whole call, however the epoch moves meanwhile.
    const quint64 epoch = m_epoch.load(std::memory_order_relaxed);
    auto it = m_cache.find(rel);
    if (it != m_cache.end()) {
        it->used = ++m_tick;
        if (it->checked == epoch)
            return FsResult::done(it->fd);
        Cached copy = *it;
        if (stillValid(rel, copy, epoch)) {
            it = m_cache.find(rel); // the check may have changed the cache
            if (it != m_cache.end()) {
                it->checked = epoch;
                it->used = ++m_tick; // after the levels above it
                return FsResult::done(it->fd);
            }
        } else {
            forget(rel);
        }
    }
    // From the nearest level above that is open already, among the few
    // just above it (each look hashes a path of its own; a deep folder,
    // whose levels above are not held, goes from the root at once, in one
    // lookup of its whole path).
    QByteArray above = rel;
    int fromFd = m_rootFd;
    QByteArray rest = rel;
    for (int looked = 0; looked < nearLevels; ++looked) {
        const qsizetype slash = above.lastIndexOf('/');
        if (slash < 0)
            break;
        above.truncate(slash);
        const auto a = m_cache.constFind(above);
        if (a != m_cache.constEnd() && a->checked == epoch) {
            fromFd = a->fd;
            rest = rel.mid(slash + 1);
            break;
        }
    }
    int fd = openBelow(fromFd, rest);
    if (fd < 0 && outOfDescriptors(errno)) {
        // Once more with fewer held open; the level it started from may
        // be among those closed.
        if (!relieveAll())
            return FsResult::failed(errno);
        fd = openBelow(m_rootFd, rel);
    }
    if (fd < 0)
        return FsResult::failed(errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return FsResult::failed(error);
    }
    insert(rel, fd, FsIdentity::of(st), epoch);
    return FsResult::done(fd);
}

void FsTree::insert(const QByteArray &rel, int fd, const FsIdentity &identity, quint64 epoch)
{
    while (!m_cache.isEmpty() && m_cache.size() >= m_cacheSize)
        evictOne();
    Cached c;
    c.fd = fd;
    c.identity = identity;
    c.used = ++m_tick;
    c.checked = epoch;
    m_cache.insert(rel, c);
}

void FsTree::evictOne()
{
    auto oldest = m_cache.begin();
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it->used < oldest->used)
            oldest = it;
    }
    if (oldest != m_cache.end()) {
        ++m_closings;
        ::close(oldest->fd);
        m_cache.erase(oldest);
    }
}

bool FsTree::relieve()
{
    // All but the one used last: a caller may hold it still.
    if (m_cache.size() < 2)
        return false;
    quint64 newest = 0;
    for (const Cached &c : std::as_const(m_cache))
        newest = qMax(newest, c.used);
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (it->used < newest) {
            ++m_closings;
            ::close(it->fd);
            it = m_cache.erase(it);
        } else {
            ++it;
        }
    }
    return true;
}

bool FsTree::relieveAll()
{
    const bool mine = relieve();
    const bool theirs = m_partner && m_partner->relieve();
    return mine || theirs;
}

void FsTree::forget(const QByteArray &rel)
{
    const QByteArray below = rel + '/';
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (it.key() == rel || it.key().startsWith(below)) {
            ++m_closings;
            ::close(it->fd);
            it = m_cache.erase(it);
        } else {
            ++it;
        }
    }
}

void FsTree::clearCache()
{
    for (const Cached &c : std::as_const(m_cache))
        ::close(c.fd);
    m_closings += quint64(m_cache.size());
    m_cache.clear();
}

bool FsTree::canSearch(const QByteArray &rel)
{
    const int fd = dirFd(rel).fd;
    return fd >= 0 && ::faccessat(fd, ".", X_OK, 0) == 0;
}

FsResult FsTree::canChange(int dirFd)
{
    return FsResult::of(::faccessat(dirFd, ".", W_OK | X_OK, 0));
}

bool FsTree::readNames(const QByteArray &rel, QList<QByteArray> *names)
{
    int fd = dirFd(rel).fd;
    int readFd = fd < 0 ? -1 : ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readFd < 0 && fd >= 0 && outOfDescriptors(errno) && relieveAll()) {
        fd = dirFd(rel).fd;
        readFd = fd < 0 ? -1 : ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (readFd < 0)
        return false;
    DIR *dir = ::fdopendir(readFd);
    if (!dir) {
        ::close(readFd);
        return false;
    }
    // The end of the listing and a failed read both answer null: only
    // errno tells them apart, and a listing cut short is no listing.
    bool complete = true;
    for (;;) {
        errno = 0;
        const struct dirent *e = ::readdir(dir);
        if (!e) {
            complete = errno == 0;
            break;
        }
        if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0)))
            continue;
        names->append(QByteArray(e->d_name));
    }
    ::closedir(dir);
    return complete;
}

FsResult FsTree::parentFd(const QByteArray &rel, QByteArray *name)
{
    QByteArray parent;
    if (!splitLast(rel, &parent, name))
        return FsResult::failed(EINVAL);
    return dirFd(parent);
}

FsResult FsTree::ownParentFd(const QByteArray &rel, QByteArray *name)
{
    FsResult dir = parentFd(rel, name);
    FsResult own = dir ? FsResult::of(::fcntl(dir.fd, F_DUPFD_CLOEXEC, 0)) : dir;
    if (!own && dir && outOfDescriptors(own.error) && relieveAll()) {
        dir = parentFd(rel, name);
        own = dir ? FsResult::of(::fcntl(dir.fd, F_DUPFD_CLOEXEC, 0)) : dir;
    }
    return own;
}

FsResult FsTree::stat(const QByteArray &rel, struct stat *st, bool follow)
{
    if (rel.isEmpty())
        return m_rootFd >= 0 ? FsResult::of(::fstat(m_rootFd, st)) : FsResult::failed(EBADF);
    QByteArray name;
    const FsResult dir = parentFd(rel, &name);
    return dir ? FsResult::of(::fstatat(dir.fd, name.constData(), st, follow ? 0 : AT_SYMLINK_NOFOLLOW)) : dir;
}

bool FsTree::stillAt(const QByteArray &rel)
{
    // The root path first, at every change: a root moved away (and maybe
    // another directory made at its path) takes nothing more, even between
    // two looks of the stop tests.
    if (!stillInPlace()) {
        errno = ENOENT;
        return false;
    }
    if (rel.isEmpty())
        return true;
    const FsResult dir = dirFd(rel);
    if (!dir) {
        errno = dir.error;
        return false;
    }
    // The whole path from the root, not only the last name: a directory
    // above it moved out of the tree takes this one along. (A lookup that
    // finds another directory sets no error.)
    errno = 0;
    if (leadsTo(m_rootFd, rel, identityOf(rel)))
        return true;
    if (outOfDescriptors(errno) && relieveAll() && dirFd(rel)
        && leadsTo(m_rootFd, rel, identityOf(rel)))
        return true;
    errno = ENOENT;
    return false;
}

bool FsTree::leadsTo(int fromFd, const QByteArray &rel, const FsIdentity &identity)
{
    const int fd = openBelow(fromFd, rel);
    if (fd >= 0) {
        struct stat st;
        const bool same = ::fstat(fd, &st) == 0 && FsIdentity::of(st) == identity;
        ::close(fd);
        return same;
    }
    if (!outOfDescriptors(errno))
        return false;
    // Every level by its path from fromFd, none of them a link.
    for (qsizetype end = rel.indexOf('/');; end = rel.indexOf('/', end + 1)) {
        const QByteArray prefix = end < 0 ? rel : rel.left(end);
        struct stat st;
        if (::fstatat(fromFd, prefix.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
            return false;
        if (end < 0)
            return FsIdentity::of(st) == identity;
    }
}

// The descriptor of the directory holding rel, only while that directory
// still stands at its name.
FsResult FsTree::parentInPlace(const QByteArray &rel, QByteArray *name)
{
    const qsizetype slash = rel.lastIndexOf('/');
    if (!stillAt(slash >= 0 ? rel.left(slash) : QByteArray()))
        return FsResult::failed(errno);
    return parentFd(rel, name);
}

namespace {

// Done, or failed with the errno the call that failed set.
FsResult answer(bool ok)
{
    return ok ? FsResult::done() : FsResult::failed(errno);
}

} // namespace

FsResult FsTree::makeDir(const QByteArray &rel, mode_t mode)
{
    QByteArray name;
    const FsResult dir = parentInPlace(rel, &name);
    return dir ? answer(::mkdirat(dir.fd, name.constData(), mode) == 0) : dir;
}

FsResult FsTree::removeDir(const QByteArray &rel)
{
    QByteArray name;
    const FsResult dir = parentInPlace(rel, &name);
    if (!dir)
        return dir;
    forget(rel);
    return answer(::unlinkat(dir.fd, name.constData(), AT_REMOVEDIR) == 0);
}

FsResult FsTree::moveFile(const QByteArray &fromRel, const QByteArray &toRel)
{
    QByteArray toName;
    QByteArray fromName;
    const quint64 closings = m_closings;
    FsResult toDir = parentInPlace(toRel, &toName);
    FsResult fromDir = toDir ? parentInPlace(fromRel, &fromName) : toDir;
    int held = -1;
    if (fromDir && m_closings != closings) {
        // Finding the source's folder closed held folders, maybe the
        // target's: the target's again, on a descriptor of its own.
        toDir = parentInPlace(toRel, &toName);
        if (toDir) {
            toDir = FsResult::of(::fcntl(toDir.fd, F_DUPFD_CLOEXEC, 0));
            held = toDir.fd;
        }
        fromDir = toDir ? parentInPlace(fromRel, &fromName) : toDir;
    }
    struct stat st;
    FsResult moved = fromDir;
    if (fromDir) {
        moved = answer(::fstatat(fromDir.fd, fromName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0);
        if (moved && !(S_ISREG(st.st_mode) && st.st_nlink == 1))
            moved = FsResult::failed(EINVAL);
        else if (moved)
            moved = answer(::renameat2(fromDir.fd, fromName.constData(), toDir.fd, toName.constData(),
                                       RENAME_NOREPLACE) == 0);
    }
    if (held >= 0)
        ::close(held);
    return moved;
}

FsResult FsTree::removeFile(const QByteArray &rel, FsNameDropped *dropped)
{
    QByteArray name;
    const FsResult dir = parentInPlace(rel, &name);
    if (!dir)
        return dir;
    const int fd = dir.fd;
    struct stat before;
    if (!dropped || ::fstatat(fd, name.constData(), &before, AT_SYMLINK_NOFOLLOW) != 0
        || !S_ISREG(before.st_mode) || before.st_nlink <= 1)
        return answer(::unlinkat(fd, name.constData(), 0) == 0);
    // Held through the removal, to read the change time it leaves.
    const int held = ::openat(fd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    const FsResult removed = answer(::unlinkat(fd, name.constData(), 0) == 0);
    struct stat after;
    if (removed && held >= 0 && ::fstat(held, &after) == 0 && after.st_ino == before.st_ino
        && after.st_dev == before.st_dev && after.st_nlink > 0) {
        dropped->valid = true;
        dropped->ino = before.st_ino;
        dropped->before = before.st_ctim;
        dropped->after = after.st_ctim;
    }
    if (held >= 0)
        ::close(held);
    return removed;
}

// The descriptor of rel's parent, its last name in name, when rel exists
// and is not a link (ELOOP when it is one).
FsResult FsTree::parentOfNonLink(const QByteArray &rel, QByteArray *name, struct stat *st)
{
    const FsResult dir = parentFd(rel, name);
    struct stat own;
    if (!st)
        st = &own;
    if (!dir)
        return dir;
    if (::fstatat(dir.fd, name->constData(), st, AT_SYMLINK_NOFOLLOW) != 0)
        return FsResult::failed(errno);
    return S_ISLNK(st->st_mode) ? FsResult::failed(ELOOP) : dir;
}

// A file with several names: what is set on it shows under every name,
// wherever it lies.
static bool hasOtherNames(const struct stat &st)
{
    return !S_ISDIR(st.st_mode) && st.st_nlink > 1;
}

FsResult FsTree::setMode(const QByteArray &rel, mode_t mode)
{
    if (!stillInPlace())
        return FsResult::failed(ENOENT);
    if (rel.isEmpty())
        return m_rootFd >= 0 ? answer(::fchmodat(m_rootFd, ".", mode, 0) == 0) : FsResult::failed(EBADF);
    QByteArray name;
    struct stat st;
    FsResult dir = parentOfNonLink(rel, &name, &st);
    if (!dir)
        return dir;
    if (hasOtherNames(st))
        return FsResult::failed(EMLINK);
    // No link is followed, even one put in place after the look above.
    const FsResult set = answer(::fchmodat(dir.fd, name.constData(), mode, AT_SYMLINK_NOFOLLOW) == 0);
    // Without a link-safe call in the kernel, the C library opens the entry
    // for it.
    if (set || !outOfDescriptors(set.error) || !relieveAll())
        return set;
    dir = parentOfNonLink(rel, &name, &st);
    if (!dir)
        return dir;
    if (hasOtherNames(st))
        return FsResult::failed(EMLINK);
    return answer(::fchmodat(dir.fd, name.constData(), mode, AT_SYMLINK_NOFOLLOW) == 0);
}

FsResult FsTree::setModificationTime(const QByteArray &rel, const struct timespec &mtime)
{
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = mtime;
    if (!stillInPlace())
        return FsResult::failed(ENOENT);
    if (rel.isEmpty())
        return m_rootFd >= 0 ? answer(::utimensat(m_rootFd, ".", times, 0) == 0) : FsResult::failed(EBADF);
    QByteArray name;
    struct stat st;
    const FsResult dir = parentOfNonLink(rel, &name, &st);
    if (!dir)
        return dir;
    if (hasOtherNames(st))
        return FsResult::failed(EMLINK);
    return answer(::utimensat(dir.fd, name.constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
}

FsResult FsTree::setGroup(const QByteArray &rel, gid_t gid)
{
    QByteArray name;
    struct stat st;
    const FsResult dir = parentOfNonLink(rel, &name, &st);
    if (!dir)
        return dir;
    if (hasOtherNames(st))
        return FsResult::failed(EMLINK);
    return answer(::fchownat(dir.fd, name.constData(), uid_t(-1), gid, AT_SYMLINK_NOFOLLOW) == 0);
}

FsResult FsTree::openRead(const QByteArray &rel, struct stat *st, bool follow)
{
    QByteArray name;
    FsResult dir = parentFd(rel, &name);
    // Anything but a regular file is refused without an error of its own.
    errno = 0;
    FsResult file = dir ? FsResult::of(openReadAt(dir.fd, name.constData(), st, follow)) : dir;
    if (!file && dir && outOfDescriptors(file.error) && relieveAll()) {
        dir = parentFd(rel, &name);
        errno = 0;
        file = dir ? FsResult::of(openReadAt(dir.fd, name.constData(), st, follow)) : dir;
    }
    return file;
}

int FsTree::openReadAt(int dir, const char *name, struct stat *st, bool follow, bool lookFirst)
{
    if (!lookFirst)
        follow = false;
    // Look before opening: a FIFO would block, a device might act.
    if (lookFirst && (::fstatat(dir, name, st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st->st_mode)))
        return -1;
    const int fd = ::openat(dir, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return -1;
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, 0); // back to blocking reads
    return fd;
}

namespace {

// Whether a user with the given groups may do what bit asks (4 read, 1
// search) on what st describes: the owner bits for its owner, the group
// bits for its group, the other bits for anyone else.
bool permits(const struct stat &st, uid_t uid, const std::vector<gid_t> &groups, mode_t bit)
{
    if (st.st_uid == uid)
        return st.st_mode & (bit << 6);
    if (std::find(groups.begin(), groups.end(), st.st_gid) != groups.end())
        return st.st_mode & (bit << 3);
    return st.st_mode & bit;
}

// The groups of uid, from the user database; none when it has no entry.
// primary, when given, receives his own group.
std::vector<gid_t> groupsOf(uid_t uid, gid_t *primary = nullptr)
{
    std::vector<gid_t> groups;
    std::vector<char> buffer(16384);
    struct passwd pw;
    struct passwd *found = nullptr;
    while (::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found)
        return groups;
    if (primary)
        *primary = found->pw_gid;
    int count = 32;
    for (int attempt = 0; attempt < 8; ++attempt) {
        groups.resize(size_t(count));
        const int want = count;
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) >= 0) {
            groups.resize(size_t(count));
            return groups;
        }
        if (count <= want)
            count = want * 2;
    }
    groups.assign(1, found->pw_gid);
    return groups;
}

// An open made with another user's credentials, on a thread of its own.
struct OpenAsUser
{
    int dirFd = -1;
    const char *name = nullptr;
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
    struct stat *st = nullptr;
    int fd = -1;
    int error = 0;
};

void *openAsUser(void *arg)
{
    auto *job = static_cast<OpenAsUser *>(arg);
    // The raw calls change this thread's credentials only (the C library's
    // setgroups would change every thread of the process), and they end
    // with the thread. Once its file-system user is not root, the thread
    // has lost the privileges that pass by the checks of files. Each id is
    // read back: a call that did not take leaves the open undone.
    const long gid = long(job->gid);
    const long uid = long(job->uid);
    bool taken = ::syscall(SYS_setgroups, job->groups.size(), job->groups.data()) == 0;
    if (taken) {
        ::syscall(SYS_setfsgid, job->gid);
        taken = ::syscall(SYS_setfsgid, gid_t(-1)) == gid;
    }
    if (taken) {
        ::syscall(SYS_setfsuid, job->uid);
        taken = ::syscall(SYS_setfsuid, uid_t(-1)) == uid;
    }
    if (!taken) {
        job->error = EPERM;
        return nullptr;
    }
    job->fd = FsTree::openReadAt(job->dirFd, job->name, job->st, true);
    job->error = errno;
    return nullptr;
}

// Opens the entry name of dirFd for reading, a link followed, as the user
// uid (root only can): -1 when he may not, when the user database does not
// know him, or when no thread could be made.
int openReadAs(uid_t uid, int dirFd, const char *name, struct stat *st)
{
    OpenAsUser job;
    job.groups = groupsOf(uid, &job.gid);
    if (job.groups.empty()) {
        errno = EACCES; // nothing is known of what he may read
        return -1;
    }
    job.dirFd = dirFd;
    job.name = name;
    job.uid = uid;
    job.st = st;
    pthread_t thread;
    const int started = ::pthread_create(&thread, nullptr, openAsUser, &job);
    if (started != 0) {
        errno = started;
        return -1;
    }
    ::pthread_join(thread, nullptr);
    errno = job.error;
    return job.fd;
}

std::function<void(dev_t)> syncHook;

} // namespace

bool FsTree::userMayRead(uid_t uid, int fd)
{
    if (uid == 0)
        return true;
    struct stat file;
    if (::fstat(fd, &file) != 0)
        return false;
    // The path the file was opened by, as the kernel names it.
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    QByteArray path(PATH_MAX + 1, Qt::Uninitialized);
    const ssize_t size = ::readlink(link, path.data(), size_t(path.size()));
    if (size <= 0 || size >= path.size() || path.at(0) != '/')
        return false;
    path.truncate(size);
    const std::vector<gid_t> groups = groupsOf(uid);
    // Level by level from "/", never through a link; the last name must be
    // the very file that is open.
    const QList<QByteArray> names = path.mid(1).split('/');
    int dir = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    bool allowed = dir >= 0;
    for (qsizetype i = 0; allowed && i < names.size(); ++i) {
        struct stat st;
        allowed = ::fstat(dir, &st) == 0 && permits(st, uid, groups, S_IXOTH);
        if (!allowed)
            break;
        const QByteArray &name = names.at(i);
        if (i + 1 == names.size()) {
            allowed = !name.isEmpty() && ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
                      && S_ISREG(st.st_mode) && st.st_dev == file.st_dev && st.st_ino == file.st_ino
                      && permits(st, uid, groups, S_IROTH);
            break;
        }
        const int next = name.isEmpty() ? -1
                                         : ::openat(dir, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(dir);
        dir = next;
        allowed = dir >= 0;
    }
    if (dir >= 0)
        ::close(dir);
    return allowed;
}

int FsTree::openForCopy(int dirFd, const char *name, struct stat *st)
{
    struct stat link;
    if (::fstatat(dirFd, name, &link, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    const uid_t me = ::geteuid();
    const bool others = S_ISLNK(link.st_mode) && link.st_uid != me;
    int fd;
    if (others && me == 0) {
        fd = openReadAs(link.st_uid, dirFd, name, st);
    } else {
        fd = openReadAt(dirFd, name, st, true);
        if (fd >= 0 && others && !userMayRead(link.st_uid, fd)) {
            ::close(fd);
            fd = -1;
            errno = EACCES;
        }
    }
    if (fd < 0)
        return -1;
    // Still what was judged: the same link, of the same owner, or the very
    // file opened.
    struct stat again;
    const bool same = ::fstatat(dirFd, name, &again, AT_SYMLINK_NOFOLLOW) == 0
                      && (S_ISLNK(link.st_mode)
                              ? S_ISLNK(again.st_mode) && again.st_dev == link.st_dev
                                    && again.st_ino == link.st_ino && again.st_uid == link.st_uid
                              : again.st_dev == st->st_dev && again.st_ino == st->st_ino);
    if (!same) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

bool FsTree::linkOwnerMayRead(int dirFd, const char *name)
{
    struct stat st;
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode) || st.st_uid == ::geteuid())
        return true;
    const int fd = openForCopy(dirFd, name, &st);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void FsTree::setSyncHook(const std::function<void(dev_t)> &hook)
{
    syncHook = hook;
}

bool FsTree::syncFileSystem(const QByteArray &rel)
{
    // syncfs needs a descriptor opened for reading, not the held O_PATH one.
    const int dir = dirFd(rel).fd;
    const int fd = dir < 0 ? -1 : ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::syncfs(fd) == 0;
    struct stat st;
    if (ok && syncHook && ::fstat(fd, &st) == 0)
        syncHook(st.st_dev);
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// ---- Copies --------------------------------------------------------------------

namespace FsCopy {

namespace {

bool unnamedAllowed = true;
const qint64 defaultChunkSize = qint64(64) << 20;
std::atomic<qint64> chunkBytes{defaultChunkSize};

// Copies length bytes at offset of in to the same offset of out, a chunk
// at a time, in the kernel where it can, else through a buffer; stopped()
// is asked between chunks. *end receives where the data ended: short of
// offset + length when the file ended sooner. When the kernel's copy
// delivers nothing, the file has ended if reported (the size it reported)
// is reached; short of it, plain reads go on (a pseudo file).
Result copyRange(int in, int out, off_t offset, off_t length, off_t reported, bool *kernelCopy,
                 off_t *end, const std::function<bool()> &stopped)
{
    off_t pos = offset;
    const off_t limit = offset + length;
    *end = pos;
    while (*kernelCopy && pos < limit) {
        loff_t from = pos;
        loff_t to = pos;
        const size_t want = size_t(qMin<off_t>(limit - pos, off_t(chunkSize())));
        const ssize_t n = ::copy_file_range(in, &from, out, &to, want, 0);
        if (n > 0) {
            pos += n;
            *end = pos;
            if (pos < qMin(limit, reported) && stopped && stopped())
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
    qint64 sinceTest = 0;
    while (pos < limit) {
        if (buffer.isEmpty())
            buffer = QByteArray(int(bufferSize), Qt::Uninitialized);
        const ssize_t n = ::pread(in, buffer.data(), size_t(qMin<off_t>(limit - pos, bufferSize)), pos);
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
        sinceTest += n;
        if (sinceTest >= chunkSize() && pos < qMin(limit, reported)) {
            sinceTest = 0;
            if (stopped && stopped())
                return Result::Stopped;
        }
    }
    return Result::Done;
}

// Copies in (which st describes, as it was opened) to out, up to the size
// it had then: a file that grows meanwhile (a download, a disk image) does
// not keep the copy going. A file with room on disk for all its bytes is
// copied whole. Any other is copied one data extent at a time (SEEK_DATA,
// SEEK_HOLE): a hole is never written, so it stays a hole, and the size is
// set last, which makes a hole at the end. stopped() is asked between
// chunks and between extents. A file that reports no size (a pseudo file)
// is read to its end.
Result copyContent(int in, int out, const struct stat &st, const std::function<bool()> &stopped)
{
    bool kernelCopy = true;
    off_t end = 0;
    const off_t whole = st.st_size > 0 ? st.st_size : std::numeric_limits<off_t>::max();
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

QByteArray hiddenName()
{
    static const char chars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name(FsName::hiddenPrefix);
    for (int i = 0; i < 6; ++i)
        name += chars[QRandomGenerator::global()->bounded(int(sizeof chars - 1))];
    return name;
}

// A new file, for writing, under a fresh hidden name in dir (hidden
// receives it); -1 when none could be made.
int createHiddenFile(int dir, QByteArray *hidden)
{
    int out = -1;
    for (int attempt = 0; out < 0 && attempt < 100; ++attempt) {
        *hidden = hiddenName();
        out = ::openat(dir, hidden->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0 && errno != EEXIST)
            break;
    }
    return out;
}

// A new file, for writing, in dir under a name made of name and a mark
// that no run removes and its user recognises: the user's own bytes, put
// back by a Move, must never stand under the hidden form of a copy in
// progress, which every later run removes. kept receives it; -1 when none
// could be made.
int createKeptFile(int dir, const char *name, QByteArray *kept)
{
    static const char chars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QByteArray mark = QByteArrayLiteral(".tallowmere-putting-back-");
    QByteArray base(name);
    base.truncate(qMax<qsizetype>(1, NAME_MAX - mark.size() - 6));
    int out = -1;
    for (int attempt = 0; out < 0 && attempt < 100; ++attempt) {
        *kept = base + mark;
        for (int i = 0; i < 6; ++i)
            *kept += chars[QRandomGenerator::global()->bounded(int(sizeof chars - 1))];
        out = ::openat(dir, kept->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0 && errno != EEXIST)
            break;
    }
    return out;
}

bool procFdAvailable()
{
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

// Gives the unnamed file out a name in dir.
bool linkUnnamed(int out, int dir, const char *name)
{
    if (procFdAvailable()) {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", out);
        return ::linkat(AT_FDCWD, path, dir, name, AT_SYMLINK_FOLLOW) == 0;
    }
    return ::linkat(out, "", dir, name, AT_EMPTY_PATH) == 0;
}

// Puts the complete file hidden (a name in dir) under name: without
// replace never over an existing name, with it in one step.
bool renameIntoPlace(int dir, const char *hidden, const char *name, bool replace)
{
    if (replace)
        return ::renameat(dir, hidden, dir, name) == 0;
    if (::renameat2(dir, hidden, dir, name, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    // Without RENAME_NOREPLACE: a hard link refuses a taken name as well.
    if (::linkat(dir, hidden, dir, name, 0) != 0)
        return false;
    ::unlinkat(dir, hidden, 0);
    return true;
}

// Whether the entry name of dir is still what exploring saw (nothing
// expected: anything is).
bool stillAsSeen(int dir, const char *name, const FsSeen *expected)
{
    if (!expected)
        return true;
    struct stat st;
    return ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && expected->matches(st);
}

// Puts the complete file hidden (a name in dir) over the old file at name,
// only while that is still the file exploring saw. The two names are
// exchanged in one step and the file exchanged out is looked at once it no
// longer bears its name: one written to or replaced after the look before
// the exchange goes back under its name, and the copy is dropped. (The
// exchange moves the change time of both; the kind, inode, size and
// modification time tell.) Where the file system cannot exchange names, the
// copy is renamed over the old file after the look. When it fails, hidden
// is emptied unless it still names the copy (for the caller to remove).
bool replaceIfUnchanged(int dir, QByteArray *hiddenName, const char *name, const FsSeen *expected)
{
    const char *hidden = hiddenName->constData();
    if (!stillAsSeen(dir, name, expected))
        return false;
    if (!expected)
        return ::renameat(dir, hidden, dir, name) == 0;
    if (::renameat2(dir, hidden, dir, name, RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return false;
        return ::renameat(dir, hidden, dir, name) == 0;
    }
    struct stat st;
    const bool same = ::fstatat(dir, hidden, &st, AT_SYMLINK_NOFOLLOW) == 0
                      && (st.st_mode & S_IFMT) == expected->kind && st.st_ino == expected->ino
                      && (!expected->contentKnown
                          || (st.st_size == expected->size && st.st_mtim.tv_sec == expected->mtime.tv_sec
                              && st.st_mtim.tv_nsec == expected->mtime.tv_nsec));
    if (same) {
        ::unlinkat(dir, hidden, 0);
        return true;
    }
    // Changed since the look: the user's file goes back under its name (over
    // the copy, should the exchange back fail), and the copy goes. A file
    // that could not go back is never removed.
    if (::renameat2(dir, hidden, dir, name, RENAME_EXCHANGE) == 0)
        ::unlinkat(dir, hidden, 0);
    else
        ::renameat(dir, hidden, dir, name);
    hiddenName->clear();
    errno = ESTALE;
    return false;
}

// Makes the destination directory writable (for a read-only one its owner
// may change) only while a name is added to it or taken from it, never
// while the copy's bytes are written.
class WritableWhileNaming
{
public:
    explicit WritableWhileNaming(const std::function<void(bool)> &writable) : m_writable(writable) {}
    ~WritableWhileNaming() { close(); }
    WritableWhileNaming(const WritableWhileNaming &) = delete;
    WritableWhileNaming &operator=(const WritableWhileNaming &) = delete;
    void open()
    {
        if (m_writable && !m_open) {
            const int error = errno;
            m_writable(true);
            m_open = true;
            errno = error;
        }
    }
    void close()
    {
        if (m_open) {
            const int error = errno;
            m_writable(false);
            m_open = false;
            errno = error;
        }
    }

private:
    const std::function<void(bool)> &m_writable;
    bool m_open = false;
};

} // namespace

void setUnnamedFilesAllowed(bool allowed)
{
    unnamedAllowed = allowed;
}

qint64 chunkSize()
{
    return chunkBytes.load(std::memory_order_relaxed);
}

void setChunkSize(qint64 bytes)
{
    chunkBytes.store(bytes > 0 ? bytes : defaultChunkSize, std::memory_order_relaxed);
}

Outcome copyFile(FsTree &from, const QByteArray &fromRel, FsTree &to, const QByteArray &toRel,
                 bool replace, const std::function<bool()> &stopped, FsStamp *source, int mode)
{
    // Descriptors of the copy's own: the lookup of the second directory may
    // close the first in the tree's cache, and its number be reused.
    QByteArray fromName;
    const FsResult fromOpened = from.ownParentFd(fromRel, &fromName);
    if (!fromOpened)
        return Outcome{Result::Failed, fromOpened.error};
    const int fromDir = fromOpened.fd;
    QByteArray name;
    const FsResult opened = to.ownParentFd(toRel, &name);
    if (!opened) {
        ::close(fromDir);
        return Outcome{Result::Failed, opened.error};
    }
    const int dir = opened.fd;
    QByteArray toParent = toRel;
    toParent.truncate(qMax<qsizetype>(0, toRel.lastIndexOf('/')));
    const Outcome outcome = copyAt(fromDir, fromName.constData(), dir, name.constData(), replace, stopped, mode,
                                   false, source, nullptr, [&to, &toParent] { return to.stillAt(toParent); });
    ::close(fromDir);
    ::close(dir);
    return outcome;
}

namespace {

Result copyWithErrno(int fromDir, const char *fromName, int dir, const char *name, bool replace,
                     const std::function<bool()> &stopped, int mode, bool knownRegular, FsStamp *source,
                     const FsSeen *expected, const std::function<bool()> &inPlace,
                     const std::function<void(bool)> &writable);

} // namespace

Outcome copyAt(int fromDir, const char *fromName, int dir, const char *name, bool replace,
               const std::function<bool()> &stopped, int mode, bool knownRegular, FsStamp *source,
               const FsSeen *expected, const std::function<bool()> &inPlace,
               const std::function<void(bool)> &writable)
{
    // The copy's own failures set errno; cleared first, so that one that
    // sets nothing (a source that is no regular file) is taken for no
    // known error rather than for whatever an earlier call left.
    errno = 0;
    const Result result = copyWithErrno(fromDir, fromName, dir, name, replace, stopped, mode, knownRegular, source,
                                        expected, inPlace, writable);
    return Outcome{result, result == Result::Failed ? errno : 0};
}

namespace {

Result copyWithErrno(int fromDir, const char *fromName, int dir, const char *name, bool replace,
                     const std::function<bool()> &stopped, int mode, bool knownRegular, FsStamp *source,
                     const FsSeen *expected, const std::function<bool()> &inPlace,
                     const std::function<void(bool)> &writable)
{
    struct stat st;
    // A link is followed only as its owner could follow it.
    const int in = knownRegular ? FsTree::openReadAt(fromDir, fromName, &st, true, false)
                                : FsTree::openForCopy(fromDir, fromName, &st);
    if (in < 0)
        return Result::Failed;
    if (source)
        *source = FsStamp::of(st);

    WritableWhileNaming naming(writable);
    naming.open();
    bool unnamed = false;
    int out = -1;
    if (unnamedAllowed && (procFdAvailable() || ::geteuid() == 0)) {
        out = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        unnamed = out >= 0;
    }
    QByteArray hidden;
    if (!unnamed) {
        out = createHiddenFile(dir, &hidden);
        if (out < 0) {
            const int error = errno; // the caller may try again for EMFILE
            ::close(in);
            errno = error;
            return Result::Failed;
        }
    }
    naming.close();

    Result result = copyContent(in, out, st, stopped);
    // A source written to while it was read: the copy may hold bytes of two
    // moments, and is dropped.
    if (result == Result::Done && !unchangedSinceOpen(in, st)) {
        result = Result::Failed;
        errno = ESTALE;
    }
    ::close(in);
    // The directory may have been moved away meanwhile: the copy then
    // never takes a name there.
    if (result == Result::Done && inPlace && !inPlace())
        result = Result::Failed;
    const mode_t wanted = madeMode(mode < 0 ? st.st_mode : (S_IFREG | mode_t(mode)));
    if (result == Result::Done) {
        struct stat made;
        gid_t group = gid_t(-1);
        if (::fstat(out, &made) != 0
            || ((group = groupFor(st, made.st_gid, wanted)) != gid_t(-1) && ::fchown(out, uid_t(-1), group) != 0))
            result = Result::Failed;
    }
    if (result == Result::Done && ::fchmod(out, wanted) != 0)
        result = Result::Failed;
    if (result == Result::Done) {
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1] = st.st_mtim;
        if (::futimens(out, times) != 0)
            result = Result::Failed;
    }
    if (result == Result::Done && unnamed) {
        // A file system may report a failed write only when the file is
        // closed: the unnamed file is closed once, and checked, before it
        // gets any name, through a second descriptor that keeps it open.
        const int keep = ::fcntl(out, F_DUPFD_CLOEXEC, 0);
        if (keep < 0)
            result = Result::Failed;
        if (::close(out) != 0)
            result = Result::Failed;
        out = keep;
    }
    // A stop asked for while the copy was made: it never takes its name.
    if (result == Result::Done && stopped && stopped())
        result = Result::Stopped;
    if (result == Result::Done && unnamed) {
        naming.open();
        if (!replace) {
            // The link refuses a taken name by itself.
            if (!linkUnnamed(out, dir, name))
                result = Result::Failed;
        } else {
            // Under a hidden name first, then over the old file in one step.
            bool linked = false;
            for (int attempt = 0; !linked && attempt < 100; ++attempt) {
                hidden = hiddenName();
                linked = linkUnnamed(out, dir, hidden.constData());
                if (!linked && errno != EEXIST)
                    break;
            }
            if (!linked)
                result = Result::Failed;
            else if (!replaceIfUnchanged(dir, &hidden, name, expected)) {
                const int error = errno;
                if (!hidden.isEmpty())
                    ::unlinkat(dir, hidden.constData(), 0);
                errno = error;
                result = Result::Failed;
            }
        }
        if (out >= 0)
            ::close(out);
        return result;
    }
    if (out >= 0 && ::close(out) != 0)
        result = Result::Failed;
    if (!hidden.isEmpty())
        naming.open();
    if (result == Result::Done
        && !(replace ? replaceIfUnchanged(dir, &hidden, name, expected)
                     : renameIntoPlace(dir, hidden.constData(), name, false)))
        result = Result::Failed;
    if (result != Result::Done && !hidden.isEmpty()) {
        const int error = errno;
        ::unlinkat(dir, hidden.constData(), 0);
        errno = error;
    }
    return result;
}

} // namespace

mode_t madeMode(mode_t mode)
{
    return S_ISDIR(mode) ? mode & (S_ISVTX | 0777) : mode & 0777;
}

gid_t groupFor(const struct stat &source, gid_t made, mode_t mode)
{
    if (made == source.st_gid || !(mode & S_IRWXG))
        return gid_t(-1);
    const gid_t group = ::geteuid() == 0 ? source.st_gid : ::getegid();
    return group == made ? gid_t(-1) : group;
}

bool putBack(int fd, int dir, const char *name)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (st.st_nlink > 0 && linkUnnamed(fd, dir, name))
        return true;
    // Its last name is gone: a new file takes its bytes and its name.
    int out = unnamedAllowed ? ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
    QByteArray hidden;
    if (out < 0)
        out = createKeptFile(dir, name, &hidden);
    if (out < 0)
        return false;
    const int in = ::open(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(),
                          O_RDONLY | O_CLOEXEC);
    bool ok = in >= 0 && copyContent(in, out, st, {}) == Result::Done;
    if (in >= 0)
        ::close(in);
    if (ok && ::geteuid() == 0)
        ok = ::fchown(out, st.st_uid, st.st_gid) == 0;
    ok = ok && ::fchmod(out, st.st_mode & 07777) == 0;
    struct timespec times[2];
    times[0] = st.st_atim;
    times[1] = st.st_mtim;
    ok = ok && ::futimens(out, times) == 0;
    if (hidden.isEmpty()) {
        const int keep = ok ? ::fcntl(out, F_DUPFD_CLOEXEC, 0) : -1;
        ok = ::close(out) == 0 && keep >= 0;
        ok = ok && linkUnnamed(keep, dir, name);
        if (keep >= 0)
            ::close(keep);
        return ok;
    }
    ok = ::close(out) == 0 && ok && renameIntoPlace(dir, hidden.constData(), name, false);
    if (!ok)
        ::unlinkat(dir, hidden.constData(), 0);
    return ok;
}

} // namespace FsCopy
