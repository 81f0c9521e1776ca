/*
 * Splits and joins slash-separated paths, and asks the held tree under a path what lies there:
 * treeOf gives the tree and the path below it, stat there does not follow links, and a link is
 * then looked through by name in its parent directory.
 */
#include "cutil_support.h"

namespace CUtilSupport {

QString prefixOf(const QString &root)
{
    return root == QLatin1String("/") ? QString() : root;
}

bool isRealDirectory(const EngineEntry &entry)
{
    return entry.isDir() && !entry.isSymLink();
}

QString joined(const QString &dir, const QString &name)
{
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

QString nameOf(const QString &path)
{
    // With no "/", lastIndexOf gives -1, so the whole path is returned; "a/b" gives "b".
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString parentOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // "/x" (slash at 0) and a path with no slash both give "/"; "/a/b" gives "/a".
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace CUtilSupport

CUtil::Kind CUtil::kindAt(const QString &path)
{
    QByteArray rel;
    FsTree *tree = treeOf(path, &rel);
    if (!tree)
        return Kind::Blocked;
    struct stat st;
    const FsResult looked = tree->stat(rel, &st, false);
    if (!looked)
        return looked.error == ENOENT ? Kind::Missing : Kind::Blocked;
    if (S_ISLNK(st.st_mode))
        return Kind::Link;
    if (S_ISDIR(st.st_mode))
        return Kind::Directory;
    return Kind::Other;
}

bool CUtil::statFollowing(const QString &path, struct stat *st)
{
    QByteArray rel;
    FsTree *tree = treeOf(path, &rel);
    if (!tree || !tree->stat(rel, st, false))
        return false;
    if (!S_ISLNK(st->st_mode))
        return true;
    QByteArray name;
    const FsResult dir = tree->parentFd(rel, &name);
    // The link's target is read from its parent's fd and name, and the wait gives up once the job
    // is canceled.
    return dir && m_links.look(dir.fd, name.constData(), st, [this] { return isCanceled(); });
}

bool CUtil::isRegularFile(const QString &path)
{
    struct stat st;
    return statFollowing(path, &st) && S_ISREG(st.st_mode);
}
