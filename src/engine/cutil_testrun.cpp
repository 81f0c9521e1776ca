// What a test run says of the disk: the changes it has named so far are
// taken as made, and what a real run could not do is found out beforehand.
#include "cutil_support.h"

#include <cerrno>

using namespace CUtilSupport;

CUtil::Kind CUtil::plannedKindAt(const QString &path)
{
    if (!isTestRun())
        return kindAt(path);
    // Made after it was removed, if at all; a directory the run makes holds
    // only what the run puts there.
    if (m_madeDirs.contains(path))
        return Kind::Directory;
    if (m_testRunPlan.contains(path) || m_madeDirs.contains(parentOf(path)))
        return Kind::Missing;
    return kindAt(path);
}

bool CUtil::writableInTestRun(const QString &dir, bool ownerOpens)
{
    if (m_madeDirs.contains(dir))
        return true;
    QByteArray rel;
    FsTree *tree = treeOf(dir, &rel);
    const int fd = tree ? tree->dirFd(rel).fd : -1;
    if (fd < 0)
        return false;
    const FsResult writable = FsTree::canChange(fd);
    if (writable)
        return true;
    struct stat st;
    return ownerOpens && writable.error == EACCES && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid();
}

bool CUtil::ownedByAnother(const QString &path)
{
    if (m_madeDirs.contains(path))
        return false;
    QByteArray rel;
    FsTree *tree = treeOf(path, &rel);
    struct stat st;
    if ((tree != &m_whereTree && tree != &m_whatTree) || !tree->stat(rel, &st, false) || st.st_uid == ::geteuid())
        return false;
    const QString twin = tree == &m_whereTree ? mapPath(path, m_whereToBackup, m_whatToBackup)
                                              : mapPath(path, m_whatToBackup, m_whereToBackup);
    FsTree *twinTree = treeOf(twin, &rel);
    struct stat other;
    return !twinTree || !twinTree->stat(rel, &other, false) || other.st_uid != st.st_uid;
}

bool CUtil::ownedInTestRun(const QString &path)
{
    QByteArray rel;
    FsTree *tree = treeOf(path, &rel);
    struct stat st;
    return ::geteuid() == 0 || !tree || !tree->stat(rel, &st, false) || st.st_uid == ::geteuid();
}

bool CUtil::emptyAfterTestRemovals(const QString &path)
{
    QByteArray rel;
    FsTree *tree = treeOf(path, &rel);
    QList<QByteArray> names;
    if (!tree || !tree->readNames(rel, &names))
        return false; // nothing known about it: taken as not empty
    // Each name looked for below the folder's own node (the file-system
    // root's entries by their paths: "/" is a name of its own there).
    const PathTree &removed = m_testRunPlan;
    const bool byNode = !path.endsWith(QLatin1Char('/'));
    const qsizetype folder = byNode && !names.isEmpty() ? removed.find(path) : -1;
    for (const QByteArray &name : std::as_const(names)) {
        const QString decoded = FsName::decode(name);
        const qsizetype node = byNode ? removed.childOf(folder, decoded) : removed.find(joined(path, decoded));
        if (node < 0 || !removed.inSet(node))
            return false;
    }
    return true;
}
