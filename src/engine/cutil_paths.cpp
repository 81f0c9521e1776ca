// The paths of a job: its roots in their one form, paths carried between
// the trees, and the held tree a path lies in.
#include "cutil_support.h"

using namespace CUtilSupport;

// Refuses anything not starting with '/', so an empty or relative text yields an empty string;
// otherwise cleanPath folds the path, e.g. "/a//b/../c" becomes "/a/c".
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
    // The path is assumed to lie under root and this is not checked. Cutting at the prefix's
    // length keeps the separator that follows it, so mapPath can append the result directly to
    // another root's prefix.
    return path.mid(prefixOf(root).size());
}

QString CUtil::mapPath(const QString &path, const QString &fromRoot, const QString &toRoot)
{
    if (path == fromRoot)
        return toRoot;
    return prefixOf(toRoot) + relativePath(path, fromRoot);
}

// The caller must pass a non-null relative. It is left unchanged when neither open tree holds the
// path, and the result is then null.
FsTree *CUtil::treeOf(const QString &path, QByteArray *relative)
{
    if (!m_rootsOpened)
        openRoots();
    FsTree *best = nullptr;
    qsizetype bestLength = -1;
    auto consider = [&](FsTree *tree, const QString &root) {
        // The longest matching root wins. On equal lengths the tree considered first (What) is
        // kept, because only a strictly longer root replaces it.
        if (!tree->isOpen() || root.size() <= bestLength)
            return;
        if (path == root) {
            best = tree;
            bestLength = root.size();
            relative->clear();
            return;
        }
        const QString prefix = prefixOf(root);
        // The '/' check stops root "/data" from matching "/data2/x". The length test demands a
        // name after the slash, so "/data/x" gives relative "x".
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
    if (m_whereTraits.keepsCase)
        return path.startsWith(m_archivesRoot);
    // Where keeps no case: "_._archives" is the archives folder too.
    const QString top = prefixOf(m_whereToBackup) + QLatin1Char('/');
    const qsizetype n = m_archivesDirName.size();
    // Only the first name under Where's root is compared, without regard to case.
    return path.size() >= top.size() + n && path.startsWith(top)
           && QStringView(path).mid(top.size(), n).compare(m_archivesDirName, Qt::CaseInsensitive) == 0;
}

bool CUtil::namedLikeArchives(QByteArrayView name) const
{
    if (m_whereTraits.keepsCase)
        return name.startsWith(FsName::encode(m_archivesDirName));
    const QString text = FsName::decode(name.data(), name.size());
    return text.startsWith(m_archivesDirName, Qt::CaseInsensitive);
}

void CUtil::learnVolumes()
{
    // A real run tries, where looking leaves doubt, on a tree it writes
    // into: never on the What of a Mirror.
    const bool tries = !isTestRun();
    const Type t = type();
    const auto learn = [](FsTree &tree, bool writes) {
        const VolumeTraits looked = VolumeProbe::look(tree.rootFd());
        // A volume is tried only when looking left its traits unsettled and the tree is one the
        // run writes into.
        return looked.settled || !writes ? looked : VolumeProbe::trial(tree.rootFd());
    };
    if (m_whatTree.isOpen())
        m_whatTraits = learn(m_whatTree, tries && (t == Synchro || t == Move));
    if (m_whereTree.isOpen())
        m_whereTraits = learn(m_whereTree, tries);
}

const VolumeTraits &CUtil::traitsOfRoot(const QString &root) const
{
    // Any root other than What's gets Where's traits.
    return root == m_whatToBackup ? m_whatTraits : m_whereTraits;
}

const VolumeTraits &CUtil::traitsAt(const QString &path)
{
    QByteArray rel;
    // A path in neither tree also gets Where's traits.
    return treeOf(path, &rel) == &m_whatTree ? m_whatTraits : m_whereTraits;
}

mode_t CUtil::sourceMode(mode_t mode, const VolumeTraits &from)
{
    if (from.keepsModes)
        return mode;
    // Keeps the file-type bits and replaces the permission bits with those newMode gives a new
    // file or directory.
    return (mode & S_IFMT) | VolumeProbe::newMode(S_ISDIR(mode));
}

QString CUtil::mapToTwin(const QString &path, const QString &fromRoot, const QString &toRoot) const
{
    const QHash<QString, QString> &twins = fromRoot == m_whatToBackup ? m_whereNames : m_whatNames;
    if (twins.isEmpty() || path == fromRoot)
        return mapPath(path, fromRoot, toRoot);
    const QString rel = relativePath(path, fromRoot);
    // The deepest pair that holds the path, the path itself first.
    for (qsizetype end = rel.size(); end > 0; end = rel.lastIndexOf(QLatin1Char('/'), end - 1)) {
        const auto twin = twins.constFind(rel.left(end));
        if (twin != twins.constEnd())
            return prefixOf(toRoot) + twin.value() + rel.mid(end);
    }
    return mapPath(path, fromRoot, toRoot);
}
