// The directory step: the Where twins of What entries given their
// permissions, and of What directories their times too.
#include "cutil_support.h"

#include "cjobstatic.h"
#include "clogfile.h"
#include "fslevels.h"
#include "pathtree.h"

#include <QVarLengthArray>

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

// What the directory step knows of a Where twin that is a directory.
struct TwinState
{
    bool onDisk = false; // a directory stands there, as look tells
    FsLevels::Look look;
    bool made = false; // made by the run (in a test run: said to be)
    quint8 marks = 0;  // a test run's marks (CUtil::PlanMark)
};

// Whether the directory step gives a twin the time and mode of its What
// folder. A folder the run made takes them, as ever; any other only when
// they differ, so that the folders above those a run changed, whose times
// it did not move, take no change and no line. A real run looks at the
// twin; a test run takes as made what it says the run changes before: a
// folder in which a name is added or removed gets a new time, one the
// permission step fixes gets its mode.
bool twinDiffers(const FsLevels::Look &folder, const TwinState &twin, bool testRun)
{
    if (twin.made || !twin.onDisk || (testRun && (twin.marks & CUtil::NamesChanged)))
        return true;
    const bool time = twin.look.mtime.tv_sec != folder.mtime.tv_sec || twin.look.mtime.tv_nsec != folder.mtime.tv_nsec;
    const bool mode = (twin.look.mode & 07777) != (FsCopy::madeMode(folder.mode) & 07777);
    return time || (mode && !(testRun && (twin.marks & CUtil::ModeSet)));
}

// The change itself, through the primitives: only the owner may set a
// time, and a test run asks as the real run.
void fixTwin(CUtil *util, const QString &directory, const QString &twin, mode_t mode)
{
    if (util->isTestRun() ? ownedInTestRun(util, twin) : util->setModificationDate(directory, twin))
        util->setMode(twin, mode);
}

// The step for one folder, looked at by its path: a twin that is not a
// directory itself (a link, a file) is taken as missing, in a test run as
// in a real one; one that cannot be reached without passing a link is an
// error.
void fixByPath(CUtil *util, const QString &directory, const QString &fromRoot, const QString &toRoot)
{
    const QString twin = CUtil::mapPath(directory, fromRoot, toRoot);
    const Kind kind = plannedKindAt(util, twin);
    if (kind == Kind::Blocked && !util->logFailed())
        util->m_logFile->addLine(CUtil::tr("Error while fixing permissions : "), twin);
    struct stat st;
    if (kind != Kind::Directory || !statFollowing(util, directory, &st) || !S_ISDIR(st.st_mode))
        return;
    TwinState state;
    QByteArray rel;
    FsTree *tree = util->treeOf(twin, &rel);
    struct stat seen;
    state.onDisk = tree && tree->stat(rel, &seen, false) && S_ISDIR(seen.st_mode);
    if (state.onDisk)
        state.look = FsLevels::Look::of(seen);
    state.made = util->m_madeDirs.contains(twin);
    if (util->isTestRun()) {
        const qsizetype node = util->m_testRunPlan.find(twin);
        state.marks = node < 0 ? 0 : util->m_testRunPlan.value(node);
    }
    if (twinDiffers(FsLevels::Look::of(st), state, util->isTestRun()))
        fixTwin(util, directory, twin, st.st_mode);
}

Kind kindOf(FsLevels::Kind kind)
{
    switch (kind) {
    case FsLevels::Kind::Directory:
        return Kind::Directory;
    case FsLevels::Kind::Missing:
        return Kind::Missing;
    case FsLevels::Kind::Link:
        return Kind::Link;
    case FsLevels::Kind::Other:
        return Kind::Other;
    case FsLevels::Kind::Blocked:
        break;
    }
    return Kind::Blocked;
}

// The folders of the directory step at and below the root, with their
// twins, walked as a tree of levels (FsLevels): each reached from the
// folder above it by its name, so that a folder costs its name, not its
// path. The step for each is fixByPath's; the path of a folder is made only
// for its line and for a change (which checks the whole path of what it
// changes).
class DirectoryWalk
{
public:
    DirectoryWalk(CUtil *util, const PathTree *directories, const QString &fromRoot, const QString &toRoot,
                  qsizetype rootNode)
        : m_util(util), m_directories(directories), m_fromRoot(fromRoot), m_toRoot(toRoot),
          m_testRun(util->isTestRun()), m_what(true), m_where(false)
    {
        QByteArray fromRel;
        QByteArray toRel;
        FsTree *from = util->treeOf(fromRoot, &fromRel);
        FsTree *to = util->treeOf(toRoot, &toRel);
        // The file-system root is no name of its own in a tree of names:
        // its folders are looked at by their paths.
        if (!from || !to || rootNode < 0 || fromRoot == QLatin1String("/") || toRoot == QLatin1String("/"))
            return;
        m_stackAt.fill(-1, directories->nodeCount());
        m_what.start(from, fromRel);
        m_where.start(to, toRel);
        m_nodes.append(rootNode);
        m_stackAt[rootNode] = 0;
        m_madeAbove = util->m_madeDirs.find(parentOf(toRoot));
        m_made.append(util->m_madeDirs.find(toRoot));
        if (m_testRun)
            m_plan.append(util->m_testRunPlan.find(toRoot));
    }

    // Whether the walk reaches node (which lies at or below the root).
    bool reaches() const { return !m_nodes.isEmpty(); }

    void fix(qsizetype node)
    {
        moveTo(node);
        const Kind kind = plannedKind();
        if (kind == Kind::Blocked && !m_util->logFailed())
            m_util->m_logFile->addLine(CUtil::tr("Error while fixing permissions : "), twinPath(node));
        FsLevels::Look folder;
        if (kind != Kind::Directory || !m_what.look(&folder) || !S_ISDIR(folder.mode))
            return;
        TwinState twin;
        twin.onDisk = m_where.kind() == FsLevels::Kind::Directory && m_where.look(&twin.look);
        twin.made = m_made.last() >= 0 && m_util->m_madeDirs.inSet(m_made.last());
        if (m_testRun)
            twin.marks = m_plan.last() >= 0 ? m_util->m_testRunPlan.value(m_plan.last()) : 0;
        if (!twinDiffers(folder, twin, m_testRun))
            return;
        const QString directory = m_directories->path(node);
        fixTwin(m_util, directory, CUtil::mapPath(directory, m_fromRoot, m_toRoot), folder.mode);
    }

private:
    QString twinPath(qsizetype node) const
    {
        return CUtil::mapPath(m_directories->path(node), m_fromRoot, m_toRoot);
    }

    // The levels from the root to node: up to the nearest folder they hold
    // that lies above it, then down its names.
    void moveTo(qsizetype node)
    {
        QVarLengthArray<qsizetype, 16> below;
        qsizetype at = node;
        while (m_stackAt.at(at) < 0) {
            below.append(at);
            at = m_directories->parent(at);
        }
        while (m_nodes.last() != at)
            pop();
        for (qsizetype i = below.size() - 1; i >= 0; --i)
            push(below.at(i));
    }

    void push(qsizetype node)
    {
        const QString &name = m_directories->name(node);
        const QByteArray bytes = FsName::encode(name);
        m_what.down(bytes);
        m_where.down(bytes);
        m_stackAt[node] = int(m_nodes.size());
        m_nodes.append(node);
        m_made.append(m_util->m_madeDirs.childOf(m_made.last(), name));
        if (m_testRun)
            m_plan.append(m_util->m_testRunPlan.childOf(m_plan.last(), name));
    }

    void pop()
    {
        m_what.up();
        m_where.up();
        m_stackAt[m_nodes.last()] = -1;
        m_nodes.removeLast();
        m_made.removeLast();
        if (m_testRun)
            m_plan.removeLast();
    }

    // What stands at the deepest level's twin once the changes a test run
    // has named are made, as plannedKindAt() tells: a folder it makes is
    // there, what it removes and what lies in a folder it makes is not.
    Kind plannedKind() const
    {
        if (m_testRun) {
            const PathTree &made = m_util->m_madeDirs;
            const qsizetype above = m_made.size() > 1 ? m_made.at(m_made.size() - 2) : m_madeAbove;
            if (m_made.last() >= 0 && made.inSet(m_made.last()))
                return Kind::Directory;
            if ((m_plan.last() >= 0 && m_util->m_testRunPlan.inSet(m_plan.last()))
                || (above >= 0 && made.inSet(above)))
                return Kind::Missing;
        }
        return kindOf(m_where.kind());
    }

    CUtil *m_util;
    const PathTree *m_directories;
    const QString &m_fromRoot;
    const QString &m_toRoot;
    bool m_testRun;
    FsLevels m_what;
    FsLevels m_where;
    // The folders of the levels, from the root down, and where each node
    // stands among them (-1: not there).
    QVector<qsizetype> m_nodes;
    QVector<int> m_stackAt;
    // The twin of each level in the tree of the folders the run made, and
    // in a test run's record of changes (-1: never named there); the
    // folder holding the twin root in the first.
    QVector<qsizetype> m_made;
    QVector<qsizetype> m_plan;
    qsizetype m_madeAbove = -1;
};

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
                    count(mapPath(entry.absoluteFilePath(), m_whatToBackup, m_whereToBackup));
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
        const QString target = mapPath(path, m_whatToBackup, m_whereToBackup);
        // Permissions are never set through a link, nor below one: a test
        // run says so as the real run does.
        struct stat st;
        const Kind kind = kindAt(this, target);
        if (kind == Kind::Link || kind == Kind::Blocked || !statFollowing(this, path, &st)) {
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
            if ((isTestRun() && !writableInTestRun(this, parentOf(target), false))
                || ownedByAnother(this, parentOf(target)))
                m_logFile->addLine(tr("Error while copying : "), target);
            else
                copied = copyPrimitive(this, path, target, true, nullptr, int(FsCopy::madeMode(st.st_mode)),
                                       entry.isFile() && !entry.isSymLink());
            if (copied && isTestRun())
                ++removedNames[qMakePair(quint64(twin.st_dev), quint64(twin.st_ino))];
            if (copied)
                m_logFile->addLine(tr("Fixing permissions : "), target);
            continue;
        }
        // A folder's mode given here is its twin's when the directory step
        // comes to it.
        if (setMode(target, st.st_mode) && S_ISDIR(st.st_mode))
            notePlanned(this, target, ModeSet);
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
    // The nodes at or below the root, by their names (a node comes after
    // its parent); below "/", every path, by its text.
    const bool belowSlash = fromRoot == QLatin1String("/");
    QVector<bool> under(directories->nodeCount(), false);
    for (qsizetype node = 0; node < under.size(); ++node) {
        const qsizetype parent = directories->parent(node);
        under[node] = node == rootNode || (parent >= 0 && under.at(parent));
    }
    QVector<qsizetype> received;
    for (const qsizetype node : directories->sorted())
        received.append(node);
    for (const qsizetype node : std::as_const(received)) {
        if (isStopped())
            return;
        if (belowSlash ? !isUnder(directories->path(node), fromRoot) : !under.at(node))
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
    // Deepest first: the reverse of the sorted order.
    DirectoryWalk walk(this, directories, fromRoot, toRoot, rootNode);
    for (qsizetype i = order.size() - 1; i >= 0; --i) {
        if (isStopped())
            return;
        addTotal(100);
        addDone(100);
        const qsizetype node = order.at(i);
        if (walk.reaches() && under.at(node))
            walk.fix(node);
        else
            fixByPath(this, directories->path(node), fromRoot, toRoot);
    }
}
