// The paths of a job: its roots in their one form, paths carried between
// the trees, and the held tree a path lies in.
#include "cutil_support.h"

using namespace CUtilSupport;

QString CUtil::normalizedRoot(const QString &text)
{
    if (!text.startsWith(QLatin1Char('/')))
        return QString(); // empty or relative: refused
    return QDir::cleanPath(text);
}

QString CUtil::relativePath(const QString &path, const QString &root)
{
    if (path == root)
        return QString();
    return path.mid(prefixOf(root).size());
}

QString CUtil::mapPath(const QString &path, const QString &fromRoot, const QString &toRoot)
{
    if (path == fromRoot)
        return toRoot;
    return prefixOf(toRoot) + relativePath(path, fromRoot);
}

FsTree *CUtil::treeOf(const QString &path, QByteArray *relative)
{
    if (!m_rootsOpened)
        openRoots();
    FsTree *best = nullptr;
    qsizetype bestLength = -1;
    auto consider = [&](FsTree *tree, const QString &root) {
        if (!tree->isOpen() || root.size() <= bestLength)
            return;
        if (path == root) {
            best = tree;
            bestLength = root.size();
            relative->clear();
            return;
        }
        const QString prefix = prefixOf(root);
        if (path.size() > prefix.size() + 1 && path.startsWith(prefix)
            && path.at(prefix.size()) == QLatin1Char('/')) {
            best = tree;
            bestLength = root.size();
            *relative = FsName::encode(path.mid(prefix.size() + 1));
        }
    };
    consider(&m_whatTree, m_whatToBackup);
    consider(&m_whereTree, m_whereToBackup);
    return best;
}

bool CUtil::isInArchives(QString path)
{
    return path.startsWith(m_archivesRoot);
}
