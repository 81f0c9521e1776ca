#include "fstree.h"

#include "fstree_support.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

using namespace FsTreeSupport;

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
    // Whoever ends the tree is its last user.
    handTo(std::this_thread::get_id());
    close();
}

bool FsTree::open(const QString &rootPath)
{
    close();
    handTo(std::this_thread::get_id());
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

std::atomic<quint64> FsTree::s_levelsLookedUp{0};

// Opens path (relative, one or more names) below the directory fromFd
// without following any link and without leaving it.
int FsTree::openBelow(int fromFd, const QByteArray &path)
{
    countLevels(quint64(path.count('/')) + 1);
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

bool FsTree::stillValid(const QByteArray &rel, quint64 epoch)
{
    // The name each held level was opened by must still lead to it, from
    // the highest this round has not checked yet down to rel: one look per
    // level, once per round. Gone up in a loop, not a call per level: the
    // held levels may be as many as the cache holds, and the walk runs on
    // a thread of small stack.
    QVector<QByteArray> unchecked; // rel first, then the levels above it
    QByteArray level = rel;
    int parentDescriptor = -1;
    for (;;) {
        const auto it = m_cache.constFind(level);
        if (it != m_cache.constEnd() && it->checked == epoch && level != rel) {
            parentDescriptor = it->fd;
            break;
        }
        if (it == m_cache.constEnd()) {
            // A level not held: looked up from the root, once this round.
            const int fd = openBelow(m_rootFd, level);
            struct stat st;
            if (fd < 0 || ::fstat(fd, &st) != 0) {
                if (fd >= 0)
                    ::close(fd);
                forget(level);
                return false;
            }
            insert(level, fd, FsIdentity::of(st), epoch);
            parentDescriptor = fd;
            break;
        }
        unchecked.append(level);
        const qsizetype slash = level.lastIndexOf('/');
        if (slash < 0) {
            parentDescriptor = m_rootFd;
            break;
        }
        level.truncate(slash);
    }
    for (qsizetype i = unchecked.size() - 1; i >= 0; --i) {
        const QByteArray &at = unchecked.at(i);
        const auto it = m_cache.find(at); // inserting above may have closed it
        if (it == m_cache.end())
            return false;
        struct stat st;
        countLevels(1);
        const qsizetype slash = at.lastIndexOf('/');
        if (parentDescriptor < 0
            || ::fstatat(parentDescriptor, at.constData() + slash + 1, &st, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISDIR(st.st_mode) || FsIdentity::of(st) != it->identity) {
            forget(at);
            return false;
        }
        it->checked = epoch;
        parentDescriptor = it->fd;
    }
    return true;
}

// nearLevels: also how many levels above a folder dirFd() looks among the
// held ones.

FsResult FsTree::dirFd(const QByteArray &rel)
{
    checkOwner();
    if (m_rootFd < 0)
        return FsResult::failed(EBADF);
    if (rel.isEmpty())
        return FsResult::done(m_rootFd);
    // One round for the whole call, however the epoch moves meanwhile.
    const quint64 epoch = m_epoch.load(std::memory_order_relaxed);
    auto it = m_cache.find(rel);
    if (it != m_cache.end()) {
        it->used = ++m_tick;
        if (it->checked == epoch) {
            m_lastRel = rel;
            return FsResult::done(it->fd);
        }
        if (stillValid(rel, epoch)) {
            it = m_cache.find(rel); // the check may have changed the cache
            if (it != m_cache.end()) {
                it->used = ++m_tick; // after the levels above it
                m_lastRel = rel;
                return FsResult::done(it->fd);
            }
        }
        forget(rel); // opened again below, if it can be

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
        if (m_cache.contains(above)) {
            // Checked against its name first when this round has not yet.
            const FsResult a = dirFd(above);
            if (a) {
                fromFd = a.fd;
                rest = rel.mid(slash + 1);
            }
            break;
        }
    }
    // A folder a few levels above the one found last (the folder-time
    // pass goes up a chain from its end): through "..", each level
    // checked to hold the one below under its name.
    if (fromFd == m_rootFd) {
        FsIdentity identity;
        const int up = openAbove(rel, epoch, &identity);
        if (up >= 0) {
            insert(rel, up, identity, epoch);
            m_lastRel = rel;
            return FsResult::done(up);
        }
    }
    int fd = openBelow(fromFd, rest);
    if (fd < 0 && outOfDescriptors(errno)) {
        // Once more with fewer held open; the level it started from may
        // be among those closed.
        const int shortage = errno;
        if (!relieveAll())
            return FsResult::failed(shortage);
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
    m_lastRel = rel;
    return FsResult::done(fd);
}

int FsTree::openAbove(const QByteArray &rel, quint64 epoch, FsIdentity *identity)
{
    if (m_lastRel.size() <= rel.size() || !m_lastRel.startsWith(rel) || m_lastRel.at(rel.size()) != '/')
        return -1;
    const auto last = m_cache.constFind(m_lastRel);
    if (last == m_cache.constEnd() || last->checked != epoch)
        return -1;
    const qsizetype steps = std::count(m_lastRel.cbegin() + rel.size(), m_lastRel.cend(), '/');
    if (steps > nearLevels)
        return -1;
    countLevels(quint64(steps));
    QByteArray below = m_lastRel;
    FsIdentity belowIdentity = last->identity;
    int belowFd = last->fd;
    bool owned = false;
    for (qsizetype step = 0; step < steps; ++step) {
        const qsizetype slash = below.lastIndexOf('/');
        const int up = ::openat(belowFd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (owned)
            ::close(belowFd);
        if (up < 0)
            return -1;
        struct stat st;
        if (::fstatat(up, below.constData() + slash + 1, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)
            || FsIdentity::of(st) != belowIdentity || ::fstat(up, &st) != 0) {
            ::close(up);
            return -1;
        }
        belowIdentity = FsIdentity::of(st);
        belowFd = up;
        owned = true;
        below.truncate(slash);
    }
    *identity = belowIdentity;
    return owned ? belowFd : -1;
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
    checkOwner();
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
    checkOwner();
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
    checkOwner();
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
    return forEachName(rel, [names](QByteArrayView name) { names->append(name.toByteArray()); });
}

bool FsTree::forEachName(const QByteArray &rel, const std::function<void(QByteArrayView)> &take)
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
        const char *name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        take(QByteArrayView(name, qsizetype(std::strlen(name))));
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
