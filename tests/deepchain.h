#ifndef DEEPCHAIN_H
#define DEEPCHAIN_H

// A chain of nested folders named "d", for the deep-tree tests and the
// deep-chain benchmark: made and removed relative to the folder above, as
// its paths soon pass what the system takes at once.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DeepChain {

// Makes root (and the folders above it) and levels folders nested in it.
inline bool makeChain(const QString &root, int levels)
{
    if (!QDir().mkpath(root))
        return false;
    int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; fd >= 0 && i < levels; ++i) {
        const int next = ::mkdirat(fd, "d", 0755) == 0 ? ::openat(fd, "d", O_RDONLY | O_DIRECTORY) : -1;
        ::close(fd);
        fd = next;
    }
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// The number of levels of the chain in root, no link followed; -1 when
// root cannot be opened.
inline int chainDepth(const QString &root)
{
    int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY);
    int depth = -1;
    for (int next; fd >= 0; fd = next, ++depth) {
        next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        ::close(fd);
    }
    return depth;
}

// Removes the chain in root, one level at a time from the top: the folder
// below the top one takes its place. Root itself stays.
inline void removeChain(const QString &root)
{
    const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    while (::renameat(fd, "d/d", fd, "up") == 0 && ::unlinkat(fd, "d", AT_REMOVEDIR) == 0
           && ::renameat(fd, "up", fd, "d") == 0) {
    }
    ::unlinkat(fd, "d", AT_REMOVEDIR);
    ::close(fd);
}

// Removes the chains of its roots when it goes out of scope, before the
// temporary folder holding them tries to.
struct ChainRemover
{
    QStringList roots;
    ~ChainRemover()
    {
        for (const QString &root : std::as_const(roots))
            removeChain(root);
    }
};

} // namespace DeepChain

#endif // DEEPCHAIN_H
