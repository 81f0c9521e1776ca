// The directory step: the Where twins of What entries given their
// permissions, and of What directories their times too.
#include "cutil_support.h"

#include "cjobstatic.h"
#include "clogfile.h"
#include "pathtree.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace CUtilSupport;

namespace {

// Whether path is root or lies below it.
bool isUnder(const QString &path, const QString &root)
{
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == root || (path.startsWith(root) && path.at(root.size()) == QLatin1Char('/'));
}

} // namespace

// Gives the Where twins of the listed What entries the permissions of those
// entries.
void CUtil::fixPermissions(QList<EngineEntry> *list)
{
    if (list->isEmpty())
        return;
    if (list->first().absoluteFilePath() == m_whatToBackup)
        list->removeFirst();
    if (list->isEmpty() || isStopped())
        return;
    addTotal(list->size());
    // A test run counts, per file, the names it says the deletion phase
    // removed, and those it says the copy step or this one replaced with a
    // new file: the real run no longer finds them. Counted once, when first
    // needed.
    QHash<QPair<quint64, quint64>, int> removedNames;
    bool removedCounted = false;
    auto namesRemoved = [&](const struct stat &st) {
        if (!isTestRun())
            return 0;
        if (!removedCounted) {
            removedCounted = true;
            auto count = [&](const QString &gone) {
                QByteArray rel;
                FsTree *tree = treeOf(gone, &rel);
                struct stat named;
                if (tree && tree->stat(rel, &named, false) && S_ISREG(named.st_mode) && named.st_nlink > 1)
                    ++removedNames[qMakePair(quint64(named.st_dev), quint64(named.st_ino))];
            };
            for (const qsizetype removed : m_testRunPlan.sorted())
                count(m_testRunPlan.path(removed));
            for (const EngineEntry &entry : std::as_const(*m_toWhereList)) {
                if (entry.isPaired() && m_copiedFiles.contains(entry))
                    count(mapToTwin(entry.absoluteFilePath(), m_whatToBackup, m_whereToBackup));
            }
        }
        return removedNames.value(qMakePair(quint64(st.st_dev), quint64(st.st_ino)));
    };
    for (int i = list->size() - 1; i >= 0; --i) {
        if (isStopped())
            return;
        addDone(100);
        const QString path = list->at(i).absoluteFilePath();
        if (isInArchives(path))
            continue;
        const QString target = mapToTwin(path, m_whatToBackup, m_whereToBackup);
        // Permissions are never set through a link, nor below one: a test
        // run says so as the real run does.
        struct stat st;
        const Kind kind = kindAt(target);
        // Nor those of a third user's entry (neither the running user's nor
        // its twin's owner's): his to decide.
        if (kind == Kind::Link || kind == Kind::Blocked || !statFollowing(path, &st) || ownedByAnother(target)) {
            m_logFile->addLine(tr("Error while fixing permissions : "), target);
            continue;
        }
        // A file that has another name besides this one (a hard link): its
        // mode would change under that name too, wherever it lies. It is
        // replaced by a copy of its own instead, which leaves the other
        // name as it is.
        QByteArray rel;
        FsTree *tree = treeOf(target, &rel);
        struct stat twin;
        if (kind == Kind::Other && tree && tree->stat(rel, &twin, false) && S_ISREG(twin.st_mode)
            && qint64(twin.st_nlink) > 1 + namesRemoved(twin)) {
            const EngineEntry &entry = list->at(i);
            bool copied = false;
            bool permissionsRefused = false;
            if ((isTestRun() && !writableInTestRun(parentOf(target), false))
                || ownedByAnother(parentOf(target)))
                m_logFile->addLine(tr("Error while copying : "), target);
            else
                copied = copyPrimitive(path, target, true, nullptr,
                                       int(FsCopy::madeMode(sourceMode(st.st_mode, m_whatTraits))),
                                       entry.isFile() && !entry.isSymLink(), nullptr, {}, &permissionsRefused);
            if (copied && isTestRun())
                ++removedNames[qMakePair(quint64(twin.st_dev), quint64(twin.st_ino))];
            if (copied)
                m_logFile->addLine(permissionsRefused ? tr("Error while fixing permissions : ")
                                                      : tr("Fixing permissions : "),
                                   target);
            continue;
        }
        setMode(target, sourceMode(st.st_mode, m_whatTraits), path);
    }
}

// Gives the Where twins of the listed What directories, and of their
// ancestors up to the What directory, the times and permissions of those
// directories.
void CUtil::fixDirectories(QStringList directories, QString fromRoot, QString toRoot)
{
    PathTree tree;
    for (QString &directory : directories)
        tree.insert(std::exchange(directory, QString()));
    fixDirectories(&tree, fromRoot, toRoot);
}

void CUtil::fixDirectories(PathTree *directories, const QString &fromRoot, const QString &toRoot)
{
    if (directories->isEmpty() || isStopped())
        return;
    // Every folder above one received, up to the root, once: the walk up
    // from a folder stops at the first one kept already, whose own walk
    // (it was received, or met on the way up) goes on above it. A deep
    // chain thus adds each folder once, not once per folder below it, and
    // keeps its last name alone (the tree of names), not its path.
    const qsizetype rootNode = directories->node(fromRoot);
    const qsizetype slashNode = directories->node(u"/");
    const qsizetype emptyNode = directories->find(u"");
    // The folder holding a node's path, as parentOf() gives it.
    const auto parentNode = [&](qsizetype node) {
        const qsizetype parent = directories->parent(node);
        return parent < 0 || parent == emptyNode ? slashNode : parent;
    };
    QVector<qsizetype> received;
    for (const qsizetype node : directories->sorted())
        received.append(node);
    for (const qsizetype node : std::as_const(received)) {
        if (isStopped())
            return;
        if (!isUnder(directories->path(node), fromRoot))
            continue;
        qsizetype directory = node;
        while (directory != rootNode && directory != slashNode) {
            directory = parentNode(directory);
            if (directories->inSet(directory))
                break;
            directories->add(directory);
        }
    }
    received.clear();
    const QVector<qsizetype> order = directories->sorted();
    addTotal(order.size());
    // The pass goes up a chain from its end: a folder right after one of
    // its own takes its path from that one's, not from a walk up the tree
    // of names, which would cost the chain's depth squared.
    QString directory;
    qsizetype named = -1;
    for (qsizetype i = order.size() - 1; i >= 0; --i) {
        if (isStopped())
            return;
        addTotal(100);
        addDone(100);
        const qsizetype node = order.at(i);
        const qsizetype slash = named >= 0 && directories->parent(named) == node ? directory.lastIndexOf(u'/') : -1;
        if (slash > 0)
            directory.truncate(slash);
        else
            directory = directories->path(node);
        named = node;
        const QString twin = mapToTwin(directory, fromRoot, toRoot);
        // A twin that is not a directory itself (a link, a file) is taken
        // as missing, in a test run as in a real one; one that cannot be
        // reached without passing a link is an error.
        struct stat st;
        const Kind kind = plannedKindAt(twin);
        const bool anothers = kind == Kind::Directory && ownedByAnother(twin);
        if ((kind == Kind::Blocked || anothers) && !logFailed())
            m_logFile->addLine(tr("Error while fixing permissions : "), twin);
        if (anothers)
            continue;
        // Only the owner may set a time: a test run asks as the real run.
        if (kind == Kind::Directory && statFollowing(directory, &st) && S_ISDIR(st.st_mode)
            && (isTestRun() ? ownedInTestRun(twin) : setModificationDate(directory, twin)))
            setMode(twin, sourceMode(st.st_mode, traitsOfRoot(fromRoot)), directory);
    }
}
