// What a test run says of the disk: the changes it has named so far are
// taken as made, and what a real run could not do is found out beforehand.
#include "cutil_support.h"

#include <cerrno>

using namespace CUtilSupport;

namespace {

// What m_testRunFolders keeps of a folder.
enum FolderKnown : quint8 {
    IsDirectory = 1,      // found to be a directory
    WritableKnown = 2,    // whether the user may write into it...
    Writable = 4,         // ...was asked, and he may
    OwnerOpensKnown = 8,  // the same, a folder the user owns counting
    OwnerOpens = 16,
};

} // namespace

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
    // A folder, once found, is asked about once: the files of a folder
    // share its answer.
    const qsizetype known = m_testRunFolders.find(path);
    if (known >= 0 && (m_testRunFolders.value(known) & IsDirectory))
        return Kind::Directory;
    const Kind kind = kindAt(path);
    if (kind == Kind::Directory) {
        const qsizetype node = m_testRunFolders.node(path);
        m_testRunFolders.setValue(node, m_testRunFolders.value(node) | IsDirectory);
    }
    return kind;
}

bool CUtil::writableInTestRun(const QString &dir, bool ownerOpens)
{
    if (m_madeDirs.contains(dir))
        return true;
    const qsizetype node = m_testRunFolders.node(dir);
    const quint8 known = m_testRunFolders.value(node);
    const quint8 askedBit = ownerOpens ? OwnerOpensKnown : WritableKnown;
    const quint8 answerBit = ownerOpens ? OwnerOpens : Writable;
    if (known & askedBit)
        return known & answerBit;
    QByteArray rel;
    FsTree *tree = treeOf(dir, &rel);
    const int fd = tree ? tree->dirFd(rel).fd : -1;
    bool answer = false;
    if (fd >= 0) {
        const FsResult writable = FsTree::canChange(fd);
        struct stat st;
        answer = writable
                 || (ownerOpens && writable.error == EACCES && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid());
    }
    // A folder that descriptors ran short for is asked again next time.
    if (fd >= 0 || tree == nullptr)
        m_testRunFolders.setValue(node, known | askedBit | (answer ? answerBit : 0));
    return answer;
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
