#ifndef DEEPCHAIN_H
#define DEEPCHAIN_H

// A chain of nested folders named "d", for the deep-tree tests and the
// deep-chain benchmark: made and removed relative to the folder above, as
// its paths soon pass what the system takes at once.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DeepChain {

// Makes root (and the folders above it) and levels folders nested in it;
// with bottomFile, a small file of that name in the deepest folder; with
// folderTime (seconds), that modification time on root and every folder,
// once the file is made.
inline bool makeChain(const QString &root, int levels, const QByteArray &bottomFile = QByteArray(),
                      qint64 folderTime = -1)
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
    bool ok = true;
    if (!bottomFile.isEmpty()) {
        const int file = ::openat(fd, bottomFile.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ok = file >= 0 && ::write(file, "deep\n", 5) == 5;
        if (file >= 0)
            ::close(file);
    }
    ::close(fd);
    if (!ok || folderTime < 0)
        return ok;
    const struct timespec times[2] = {{time_t(folderTime), 0}, {time_t(folderTime), 0}};
    fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; fd >= 0 && i <= levels; ++i) {
        ok = ::futimens(fd, times) == 0 && ok;
        const int next = i < levels ? ::openat(fd, "d", O_RDONLY | O_DIRECTORY) : -1;
        ::close(fd);
        fd = next;
        ok = ok && (next >= 0 || i == levels);
    }
    return ok;
}

// Removes the chain in root and the files in its deepest folder, from the
// bottom up, each folder from the one above it (reached by ".."): a rename
// or a path per level would cost the chain's depth each. Root itself stays.
inline void removeChain(const QString &root)
{
    int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY);
    int depth = 0;
    for (int next; fd >= 0 && (next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW)) >= 0; ++depth) {
        ::close(fd);
        fd = next;
    }
    if (fd < 0)
        return;
    const int listed = ::dup(fd);
    if (DIR *dir = listed >= 0 ? ::fdopendir(listed) : nullptr) {
        while (const struct dirent *e = ::readdir(dir)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                ::unlinkat(fd, e->d_name, 0);
        }
        ::closedir(dir);
    }
    for (; depth > 0 && fd >= 0; --depth) {
        const int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = up;
        if (fd >= 0)
            ::unlinkat(fd, "d", AT_REMOVEDIR);
    }
    if (fd >= 0)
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
