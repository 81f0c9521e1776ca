// The changes made through a held tree: folders made and removed, files
// moved, removed and opened, modes, times and groups set, and the
// file system synced.
#include "fstree.h"

#include "fsrename.h"
#include "fstree_support.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace FsTreeSupport;

namespace {

std::function<void(dev_t)> syncHook;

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
        else if (moved) {
            const int error = FsRename::withoutReplacing(fromDir.fd, fromName.constData(), toDir.fd,
                                                         toName.constData(), FsRename::Way::RenameOnly);
            moved = error == 0 ? FsResult::done() : FsResult::failed(error);
        }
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

FsResult FsTree::parentOfLoneName(const QByteArray &rel, QByteArray *name)
{
    struct stat st;
    const FsResult dir = parentOfNonLink(rel, name, &st);
    if (dir && hasOtherNames(st))
        return FsResult::failed(EMLINK);
    return dir;
}

FsResult FsTree::setMode(const QByteArray &rel, mode_t mode)
{
    if (!stillInPlace())
        return FsResult::failed(ENOENT);
    if (rel.isEmpty())
        return m_rootFd >= 0 ? answer(::fchmodat(m_rootFd, ".", mode, 0) == 0) : FsResult::failed(EBADF);
    QByteArray name;
    FsResult dir = parentOfLoneName(rel, &name);
    if (!dir)
        return dir;
    // No link is followed, even one put in place after the look above.
    const FsResult set = answer(::fchmodat(dir.fd, name.constData(), mode, AT_SYMLINK_NOFOLLOW) == 0);
    // Without a link-safe call in the kernel, the C library opens the entry
    // for it.
    if (set || !outOfDescriptors(set.error) || !relieveAll())
        return set;
    dir = parentOfLoneName(rel, &name);
    if (!dir)
        return dir;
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
    const FsResult dir = parentOfLoneName(rel, &name);
    if (!dir)
        return dir;
    return answer(::utimensat(dir.fd, name.constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
}

FsResult FsTree::setGroup(const QByteArray &rel, gid_t gid)
{
    QByteArray name;
    const FsResult dir = parentOfLoneName(rel, &name);
    if (!dir)
        return dir;
    return answer(::fchownat(dir.fd, name.constData(), uid_t(-1), gid, AT_SYMLINK_NOFOLLOW) == 0);
}

FsResult FsTree::openRead(const QByteArray &rel, struct stat *st, bool follow)
{
    QByteArray name;
    FsResult dir = parentFd(rel, &name);
    FsResult file = dir ? openReadAt(dir.fd, name.constData(), st, follow) : dir;
    if (!file && dir && outOfDescriptors(file.error) && relieveAll()) {
        dir = parentFd(rel, &name);
        file = dir ? openReadAt(dir.fd, name.constData(), st, follow) : dir;
    }
    return file;
}

FsResult FsTree::openReadAt(int dir, const char *name, struct stat *st, bool follow, bool lookFirst)
{
    if (!lookFirst)
        follow = false;
    // Look before opening: a FIFO would block, a device might act. Anything
    // but a regular file is refused without an error of its own.
    if (lookFirst) {
        if (::fstatat(dir, name, st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
            return FsResult::failed(errno);
        if (!S_ISREG(st->st_mode))
            return FsResult::failed(0);
    }
    const int fd = ::openat(dir, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return FsResult::failed(errno);
    if (::fstat(fd, st) != 0) {
        const int error = errno;
        ::close(fd);
        return FsResult::failed(error);
    }
    if (!S_ISREG(st->st_mode)) {
        ::close(fd);
        return FsResult::failed(0);
    }
    ::fcntl(fd, F_SETFL, 0); // back to blocking reads
    return FsResult::done(fd);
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
