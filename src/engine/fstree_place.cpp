// Whether the folders of a held tree still stand where the tree found
// them: the root at its path, and a folder below it at its path from the
// root (or, deep down, from a held folder near it that this round of
// checks found in place).
#include "fstree.h"

#include "fstree_support.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace FsTreeSupport;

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
    // The path from the root, not only the last name: a directory above
    // it moved out of the tree takes this one along. (A lookup that finds
    // another directory sets no error.) The whole path while it has at
    // most nearLevels levels; below that, its last nearLevels levels from
    // the held folder they start from, which this round of checks found
    // in place (its own path looked at once per round): a deep folder
    // costs a few levels, not its depth, at every change.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const FsIdentity identity = identityOf(rel);
        QByteArray rest;
        const FsResult from = checkFrom(rel, &rest);
        errno = from ? 0 : from.error;
        if (from && leadsTo(from.fd, rest, identity))
            return true;
        if (attempt > 0 || !outOfDescriptors(errno) || !relieveAll() || !dirFd(rel))
            break;
    }
    errno = ENOENT;
    return false;
}

FsResult FsTree::checkFrom(const QByteArray &rel, QByteArray *rest)
{
    qsizetype start = rel.size();
    for (int level = 0; level < nearLevels && start > 0; ++level)
        start = rel.lastIndexOf('/', start - 1);
    if (start <= 0) {
        *rest = rel;
        return m_rootFd >= 0 ? FsResult::done(m_rootFd) : FsResult::failed(EBADF);
    }
    *rest = rel.mid(start + 1);
    return dirFd(rel.left(start));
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
        countLevels(quint64(prefix.count('/')) + 1);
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
