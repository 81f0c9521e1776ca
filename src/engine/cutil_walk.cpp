// Exploring: the walks of both trees, their patterns, and the looks at
// the entries they find.
#include "cutil_support.h"

#include "cjobstatic.h"
#include "clogfile.h"
#include "engineclock.h"

#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

using namespace CUtilSupport;

QVector<QRegExp> CUtil::compiled(const QStringList &patterns) const
{
    QVector<QRegExp> result;
    result.reserve(patterns.size());
    for (const QString &p : patterns)
        result.append(Wildcard::compile(p));
    return result;
}

// The look pool for the walks made while it lives, unless one is there.
class LookPoolScope
{
public:
    explicit LookPoolScope(CUtil *util)
    {
        if (util->m_lookPool)
            return;
        m_util = util;
        util->m_lookPool = std::make_unique<LookPool>(LookPool::helperCount());
    }
    ~LookPoolScope()
    {
        if (m_util)
            m_util->m_lookPool.reset();
    }
    LookPoolScope(const LookPoolScope &) = delete;
    LookPoolScope &operator=(const LookPoolScope &) = delete;

private:
    CUtil *m_util = nullptr;
};

void CUtil::lookAll(QList<EngineEntry> *entries, int dirFd)
{
    if (!m_lookPool) {
        for (EngineEntry &entry : *entries)
            entry.lookIn(dirFd);
        return;
    }
    EngineEntry *data = entries->data();
    m_lookPool->forEachLook(entries->size(), [data, dirFd](qsizetype i) { data[i].lookIn(dirFd); });
}

bool CUtil::lookThroughLinks(Walk &walk, QList<EngineEntry> *entries, int dirFd)
{
    // Every link of the folder handed over at once, then waited for.
    std::vector<std::pair<qsizetype, std::shared_ptr<LinkAccess::Request>>> looks;
    for (qsizetype i = 0; i < entries->size(); ++i) {
        if (!entries->at(i).isSymLink())
            continue;
        std::shared_ptr<LinkAccess::Request> request = m_links.lookLater(dirFd, entries->at(i).nameBytes().data());
        if (request)
            looks.emplace_back(i, std::move(request));
    }
    const std::atomic<bool> *abandoned = walk.helper ? walk.abandoned : nullptr;
    const std::function<bool()> stopped = [this, abandoned] {
        return isCanceled() || (abandoned && abandoned->load(std::memory_order_relaxed));
    };
    bool stop = false;
    for (const auto &look : looks) {
        // Once stopped, the rest are given up without waiting.
        if (stop) {
            m_links.abandon(look.second);
            continue;
        }
        struct stat st;
        const FsResult seen = m_links.wait(look.second, &st, stopped);
        if (seen)
            (*entries)[look.first].lookedThrough(st);
        else if (seen.error == ECANCELED)
            stop = true;
    }
    return !stop;
}

void CUtil::explore(QList<EngineEntry> *out, QList<EngineEntry> entries, QStringList dirPatterns,
                    QStringList filePatterns)
{
    const LookPoolScope pool(this);
    // The job's own lists come compiled already.
    const QVector<QRegExp> dirs =
        dirPatterns == m_dirPatternTexts ? m_dirPatterns : compiled(dirPatterns);
    const QVector<QRegExp> files =
        filePatterns == m_filePatternTexts ? m_filePatterns : compiled(filePatterns);
    Walk walk;
    walk.out = out;
    walk.dirPatterns = &dirs;
    walk.filePatterns = &files;
    // Clean empties Where but for its archives, which it never lists.
    walk.skipArchives = type() == Clean;
    for (const EngineEntry &entry : std::as_const(entries)) {
        if (!exploreEntry(walk, entry, true))
            return;
    }
}

void CUtil::exploreBothTrees(const QString &whatDir, const QString &whereDir)
{
    if (isStoppedAtBoundary())
        return;
    const LookPoolScope pool(this);
    setCurrentStep(tr("exploring what Dir"));

    // Where is walked meanwhile, with patterns of its own (a compiled
    // pattern is never used by two threads) and through its own held tree,
    // which the job's thread leaves alone until the walk has ended.
    const Type t = type();
    const QStringList whereDirPatterns = t == Mirror ? QStringList() : m_dirPatternTexts;
    const QStringList whereFilePatterns = t == Mirror ? QStringList() : m_filePatternTexts;
    QList<EngineEntry> whereFound;
    std::atomic<bool> abandoned{false};
    Walk where;
    where.out = &whereFound;
    where.helper = true;
    where.abandoned = &abandoned;
    // Archives left by a Mirror job are neither copied back into What nor
    // paired with What files.
    where.skipArchives = t != Mirror;
    const EngineEntry whereRoot(whereDir);
    m_whereOnHelper = true;
    m_whatTree.setPartner(nullptr);
    m_whereTree.setPartner(nullptr);
    // What the helper's walk threw (memory exhausted), thrown again on the
    // job's thread once the helper has ended.
    std::exception_ptr whereFailure;
    // The helper takes the Where tree over for its walk and hands it back
    // to the job's thread when it ends, however it ends.
    const std::thread::id jobThread = std::this_thread::get_id();
    const auto walkWhere = [&] {
        struct WhereTreeTaken
        {
            FsTree &tree;
            std::thread::id back;
            ~WhereTreeTaken() { tree.handTo(back); }
        } taken{m_whereTree, jobThread};
        m_whereTree.handTo(std::this_thread::get_id());
        try {
            const QVector<QRegExp> dirs = compiled(whereDirPatterns);
            const QVector<QRegExp> files = compiled(whereFilePatterns);
            where.dirPatterns = &dirs;
            where.filePatterns = &files;
            exploreEntry(where, whereRoot, true);
        } catch (...) {
            whereFailure = std::current_exception();
        }
    };
    // When the system makes no thread (a process limit), Where is walked
    // the same way after What, on the job's thread.
    std::thread helper;
    try {
        helper = std::thread(walkWhere);
    } catch (const std::system_error &) {
    }
    // However the walk of What ends (a throw included), the helper is told
    // to stop and is waited for: it uses this object and the lists above.
    struct JoinHelper
    {
        std::thread &thread;
        std::atomic<bool> &abandoned;
        ~JoinHelper()
        {
            if (thread.joinable()) {
                abandoned.store(true);
                thread.join();
            }
        }
    } joinHelper{helper, abandoned};

    explore(m_whatList, QList<EngineEntry>() << EngineEntry(whatDir), m_dirPatternTexts, m_filePatternTexts);
    const bool stopped = isStoppedAtBoundary();
    if (stopped)
        abandoned.store(true);
    if (helper.joinable())
        helper.join();
    else if (!stopped)
        walkWhere();
    if (whereFailure) {
        m_whereOnHelper = false;
        m_whatTree.setPartner(&m_whereTree);
        m_whereTree.setPartner(&m_whatTree);
        std::rethrow_exception(whereFailure);
    }
    m_whereOnHelper = false;
    m_whatTree.setPartner(&m_whereTree);
    m_whereTree.setPartner(&m_whatTree);
    if (stopped || isStoppedAtBoundary())
        return;

    setCurrentStep(tr("Exploring where Dir"));
    // What the walk found, with its lines, as if it had been made now.
    *m_whereList = std::move(whereFound);
    for (const QString &path : std::as_const(where.unlistable)) {
        m_logFile->addLine(tr("Error while exploring : "), path);
        m_unlistable[m_whereList].append(path);
    }
    m_hiddenFound[&m_whereTree].append(where.hidden);
    if (where.rootInsideOther)
        m_rootInsideOther = true;
    for (const QPair<quint64, quint64> &key : std::as_const(where.directories)) {
        if (m_whatDirectories.contains(key))
            m_rootInsideOther = true;
    }
    for (auto it = where.volumes.cbegin(); it != where.volumes.cend(); ++it)
        m_whereVolumes.insert(it.key(), it.value());
}

void CUtil::noteUnlistable(Walk &walk, const QString &path)
{
    if (walk.helper) {
        walk.unlistable.append(path);
        return;
    }
    m_logFile->addLine(tr("Error while exploring : "), path);
    m_unlistable[walk.out].append(path);
}

// The stop test before every entry of a walk. The helper's walk ends with
// a cancel or when the job no longer waits for it, and checks the
// directories it holds below the root against their names as the job's
// thread would (the roots themselves are the job thread's to look at).
bool CUtil::walkStopped(Walk &walk)
{
    if (!walk.helper) {
        const qint64 now = EngineClock::steadyMs();
        m_recheckHeld = !walk.pace.allows(now);
        const qint64 before = m_lastRecheck;
        const bool stopped = isStopped();
        m_recheckHeld = false;
        if (m_lastRecheck != before)
            walk.pace.rechecked(now);
        return stopped;
    }
    if (isCanceled() || walk.abandoned->load(std::memory_order_relaxed))
        return true;
    const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    const bool paced = walk.pace.allows(now);
    if (walk.lastRecheck == 0 || (now - walk.lastRecheck >= recheckIntervalMs && paced)) {
        m_whereTree.recheck();
        walk.lastRecheck = now;
        walk.pace.rechecked(now);
    }
    return false;
}

// One entry and, for a directory, everything below it, in pre-order. The
// walk keeps its own stack of the folders still to visit (each folder's
// children not yet explored), never one native call per level: a chain of
// any depth is walked without its native stack growing. Each level keeps
// its folder's tree and path below the root, from which its children's
// come (a name added), so no path is made from the names at every level.
// False when a stop test ended the walk.
bool CUtil::exploreEntry(Walk &walk, const EngineEntry &entry, bool isRoot)
{
    struct Level
    {
        QList<EngineEntry> children;
        qsizetype next = 0;
        FsTree *tree = nullptr; // of the folder that holds them
        qsizetype relSize = 0;  // of its path, which begins the walk's path
    };
    std::vector<Level> stack;
    QList<EngineEntry> children;
    // The path of the folder last explored: each level's is the beginning
    // of it, so one path serves the whole stack.
    Place place;
    if (!exploreOne(walk, entry, isRoot, &children, &place))
        return false;
    if (!children.isEmpty())
        stack.push_back(Level{std::move(children), 0, place.tree, place.rel.size()});
    while (!stack.empty()) {
        Level &top = stack.back();
        if (top.next >= top.children.size()) {
            stack.pop_back();
            continue;
        }
        // Taken out of its level: the stack may grow meanwhile.
        const EngineEntry child = std::move(top.children[top.next++]);
        place.tree = top.tree;
        place.atTop = stack.size() == 1; // the root's own children
        place.rel.truncate(top.relSize);
        if (top.relSize > 0)
            place.rel += '/';
        place.rel += child.nameBytes();
        QList<EngineEntry> below;
        if (!exploreOne(walk, child, false, &below, &place))
            return false;
        if (!below.isEmpty())
            stack.push_back(Level{std::move(below), 0, place.tree, place.rel.size()});
    }
    return true;
}

// One entry: listed when accepted; for a directory, its children, looked
// at, go to children for the walk to explore next. place: where the entry
// lies, given for an entry below a root (its folder's tree and path, its
// name added); for a root, found here from its path.
bool CUtil::exploreOne(Walk &walk, const EngineEntry &entry, bool isRoot, QList<EngineEntry> *children,
                       Place *place)
{
    if (walkStopped(walk))
        return false;
    const Type t = type();
    const bool countSizes = (t == Clean || t == Move);
    QList<EngineEntry> *out = walk.out;
    // Only an entry right below the root can be among the archives: one
    // deeper lies in a folder explored, which is not.
    if (walk.skipArchives && !isRoot && place->atTop && isInArchives(entry.absoluteFilePath()))
        return true;

    // A link is listed, never followed; only a root given as a link to a
    // directory is explored as that directory.
    if (entry.isSymLink() && !(isRoot && entry.isDir())) {
        if (isAcceptedCompiled(entry, *walk.dirPatterns, &walk)) {
            out->append(entry);
            if (countSizes)
                addTotal(entry.size());
        }
        return true;
    }
    if (entry.isDir()) {
        if (!isAcceptedCompiled(entry, *walk.dirPatterns, &walk))
            return true;
        out->append(entry);
        // Read through the held root, one level at a time: a link put in
        // place of a directory is never followed. A directory we may not
        // search gives at best names without anything known about them, and
        // one we may not read looks empty: neither must pass for what it
        // holds.
        if (isRoot)
            place->tree = treeOf(entry.absoluteFilePath(), &place->rel);
        FsTree *tree = place->tree;
        const QByteArray &rel = place->rel;
        if (!tree || !tree->canSearch(rel)) {
            noteUnlistable(walk, entry.absoluteFilePath());
            return true;
        }
        FsTree *other = tree == &m_whatTree ? &m_whereTree : &m_whatTree;
        if (!rel.isEmpty() && other->isOpen() && tree->identityOf(rel) == other->identity()) {
            if (walk.helper)
                walk.rootInsideOther = true;
            else
                m_rootInsideOther = true;
        }
        // A directory of both trees: what one side removes or writes there,
        // the other loses or gains.
        const FsIdentity id = tree->identityOf(rel);
        if (id.valid && type() != Clean) {
            const QPair<quint64, quint64> key(quint64(id.dev), quint64(id.ino));
            if (walk.helper) {
                // Where, walked while What is: compared once both are known.
                walk.directories.append(key);
                if (id.dev != m_whereTree.identity().dev)
                    walk.volumes.insert(quint64(id.dev), rel);
            } else {
                if (tree == &m_whatTree)
                    m_whatDirectories.insert(key);
                else if (m_whatDirectories.contains(key))
                    m_rootInsideOther = true;
                if (tree == &m_whereTree && id.dev != m_whereTree.identity().dev)
                    m_whereVolumes.insert(quint64(id.dev), rel);
            }
        }
        // The children in the order the file system lists them, each looked
        // at once, before any of them is explored (so no directory stays
        // open for reading while the walk goes deeper). Each is named as it
        // is read, in the listed order, then looked at, one lstat each, on
        // the pool's threads too when the looks are slow.
        QList<EngineEntry> named;
        const auto nameOne = [&](QByteArrayView bytes) { named.append(EngineEntry::namedIn(entry, bytes)); };
        if (!tree->forEachName(rel, nameOne)) {
            // Unreadable, or its listing cut short by a read error: what
            // was listed is only part of it.
            noteUnlistable(walk, entry.absoluteFilePath());
            return true;
        }
        const int dirFd = tree->dirFd(rel).fd;
        // Top-level What entries named like Where's archives folder are
        // listed, never explored: their copies would land among Where's
        // archives.
        const bool whatTop = rel.isEmpty() && !walk.helper && tree == &m_whatTree && type() != Clean;
        qsizetype kept = 0;
        for (qsizetype i = 0; i < named.size(); ++i) {
            const QByteArrayView bytes = named.at(i).nameBytes();
            if (FsName::isLeftover(dirFd, bytes.data())) {
                // A copy a stopped run left behind: never user data.
                const QByteArray hidden = rel.isEmpty() ? bytes.toByteArray() : rel + '/' + bytes.toByteArray();
                if (walk.helper)
                    walk.hidden.append(hidden);
                else
                    m_hiddenFound[tree].append(hidden);
                continue;
            }
            if (kept != i)
                named[kept] = std::move(named[i]);
            ++kept;
        }
        named.resize(kept);
        children->reserve(named.size());
        lookAll(&named, dirFd);
        if (!lookThroughLinks(walk, &named, dirFd))
            return false;
        for (EngineEntry &child : named) {
            const QByteArrayView name = child.nameBytes();
            // The run's own log is no entry of either tree.
            if (m_logIdentity.valid && child.inode() == quint64(m_logIdentity.ino)) {
                struct stat st;
                if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
                    && FsIdentity::of(st) == m_logIdentity)
                    continue;
            }
            if (whatTop && namedLikeArchives(name)) {
                const bool directory = child.isDir() || child.isSymLink();
                if (isAcceptedCompiled(child, directory ? *walk.dirPatterns : *walk.filePatterns, &walk)) {
                    m_whatArchives.insert(child);
                    out->append(child);
                }
                continue;
            }
            children->append(std::move(child));
        }
        return true;
    }
    if (!entry.exists()) {
        // Listed by name but beyond reach (a directory without search
        // permission): nothing is known about it.
        noteUnlistable(walk, entry.absoluteFilePath());
        return true;
    }
    if (isAcceptedCompiled(entry, *walk.filePatterns, &walk)) {
        out->append(entry);
        if (countSizes)
            addTotal(entry.size());
    }
    return true;
}

bool CUtil::isAccepted(const EngineEntry &entry, QStringList patterns)
{
    return isAcceptedCompiled(entry, patterns == m_dirPatternTexts    ? m_dirPatterns
                                     : patterns == m_filePatternTexts ? m_filePatterns
                                                                      : compiled(patterns));
}

bool CUtil::isAcceptedCompiled(const EngineEntry &entry, const QVector<QRegExp> &patterns, const Walk *walk)
{
    const bool helper = walk && walk->helper;
    // On the helper thread: the cancel flag alone.
    auto stopped = [&] { return helper ? isCanceled() : isStoppedQuick(); };
    if (stopped())
        return false;
    if (patterns.isEmpty())
        return true;
    const QString name = entry.fileName();
    for (const QRegExp &rx : patterns) {
        if (stopped())
            return false;
        if (rx.exactMatch(name))
            return false;
    }
    return true;
}
