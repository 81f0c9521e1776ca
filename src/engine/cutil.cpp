#include "cutil.h"

#include <QMap>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "cjobstatic.h"
#include "clogfile.h"
#include "engineclock.h"

namespace {

// Root "/" is the empty prefix: its children are "/" + name.
QString prefixOf(const QString &root)
{
    return root == QLatin1String("/") ? QString() : root;
}

// A directory itself, not a link to one.
bool isRealDirectory(const EngineEntry &entry)
{
    return entry.isDir() && !entry.isSymLink();
}

// Whether one side of a pair is a directory (itself, or where a link leads)
// and the other is not: neither can stand for the other.
bool kindsDiffer(const EngineEntry &a, const EngineEntry &b)
{
    return a.isDir() != b.isDir() || isRealDirectory(a) != isRealDirectory(b);
}

// Whether key is one of paths or lies below one of them. Keys are relative
// paths: "" for the root, otherwise beginning with "/".
bool atOrBelowAny(const QString &key, const QSet<QString> &paths)
{
    if (paths.isEmpty())
        return false;
    if (paths.contains(key))
        return true;
    for (qsizetype i = key.indexOf(QLatin1Char('/')); i >= 0;
         i = key.indexOf(QLatin1Char('/'), i + 1)) {
        if (paths.contains(key.left(i)))
            return true;
    }
    return false;
}

// An entry of a tree by its directory and its own name.
struct NameKey
{
    const EngineEntry::Name *directory;
    QByteArrayView name;
    bool operator==(const NameKey &other) const
    {
        return directory == other.directory && name == other.name;
    }
    bool operator<(const NameKey &other) const
    {
        if (directory != other.directory)
            return std::less<const EngineEntry::Name *>()(directory, other.directory);
        return name.compare(other.name) < 0;
    }
};

// The folder holding path, as EngineEntry::absolutePath() names it, without
// making a string of it.
QStringView folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringView(u"/") : QStringView(path).left(slash);
}

} // namespace

CUtil::CUtil(CJobStatic *job, CLogFile *log)
    : QObject(nullptr)
    , m_job(job)
    , m_logFile(log)
    , m_canceled(false)
    , m_dirsAvailable(true)
    , m_percent(0)
    , m_total(0)
    , m_done(0)
    , m_archivesDirName(QStringLiteral("_._Archives"))
    , m_whatList(new QList<EngineEntry>)
    , m_whereList(new QList<EngineEntry>)
    , m_whereOnlyList(new QList<EngineEntry>)
    , m_toWhatList(new QList<EngineEntry>)
    , m_toWhereList(new QList<EngineEntry>)
    , m_toFixList(new QList<EngineEntry>)
    , m_stopTests(0)
{
    m_type = typeOfText();
    m_whatToBackup = normalizedRoot(job->m_whatToBackup);
    m_whereToBackup = normalizedRoot(job->m_whereToBackup);
    m_whatRootValid = !m_whatToBackup.isEmpty();
    m_whereRootValid = !m_whereToBackup.isEmpty();

    m_archiveName = EngineClock::fillMoment(QStringLiteral("Archive_%1_%2_%3_%4H_%5'_%6"),
                                            EngineClock::now(), false);
    m_archivesRoot = prefixOf(m_whereToBackup) + QLatin1Char('/') + m_archivesDirName;
    m_archivePath = m_archivesRoot + QLatin1Char('/') + m_archiveName;

    m_dirPatternTexts = job->m_excludeDir;
    m_filePatternTexts = job->m_excludeFiles;
    m_dirPatterns = compiled(m_dirPatternTexts);
    m_filePatterns = compiled(m_filePatternTexts);

    // The run's log may lie inside a tree (a log folder below Where): it is
    // never taken for the user's.
    struct stat st;
    if (log && log->m_file && log->m_file->isOpen() && ::fstat(log->m_file->handle(), &st) == 0)
        m_logIdentity = FsIdentity::of(st);
}

CUtil::~CUtil()
{
    delete m_whatList;
    delete m_whereList;
    delete m_whereOnlyList;
    delete m_toWhatList;
    delete m_toWhereList;
    delete m_toFixList;
}

// ---- Worker and GUI thread interface --------------------------------------

bool CUtil::isCanceled() const
{
    return m_canceled.load(std::memory_order_relaxed);
}

void CUtil::cancel()
{
    m_canceled.store(true, std::memory_order_relaxed);
}

QString CUtil::getCurrentStep() const
{
    QMutexLocker locker(&m_lock);
    return m_currentStep;
}

void CUtil::progressCounters(qint64 *done, qint64 *total) const
{
    QMutexLocker locker(&m_lock);
    *done = m_done;
    *total = m_total;
}

void CUtil::setCurrentStep(const QString &step)
{
    m_recheckDue = true; // a new phase
    m_rootLookDue = true;
    QMutexLocker locker(&m_lock);
    m_currentStep = step;
}

void CUtil::addTotal(qint64 amount)
{
    QMutexLocker locker(&m_lock);
    m_total += amount;
}

void CUtil::addDone(qint64 amount)
{
    QMutexLocker locker(&m_lock);
    m_done += amount;
}

void CUtil::setCounters(qint64 done, qint64 total)
{
    QMutexLocker locker(&m_lock);
    m_done = done;
    m_total = total;
}

bool CUtil::isTestRun() const
{
    return m_job->m_checkState != Qt::Checked;
}

bool CUtil::logFailed() const
{
    return m_logFile && m_logFile->hasFailed();
}

CUtil::Type CUtil::typeOfText() const
{
    const QString &text = m_job->m_backupType;
    if (text == tr("Mirror"))
        return Mirror;
    if (text == tr("Synchro"))
        return Synchro;
    if (text == tr("Clean"))
        return Clean;
    if (text == tr("Move"))
        return Move;
    return Unknown;
}

// ---- Paths ----------------------------------------------------------------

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

// ---- Stopping -------------------------------------------------------------

void CUtil::callStopTestHook()
{
    ++m_stopTests;
    if (m_stopTestHook)
        m_stopTestHook(m_stopTests);
}

bool CUtil::isStopped()
{
    callStopTestHook();
    if (isCanceled() || logFailed() || !m_dirsAvailable)
        return true;
    if (!rootLookDue())
        return false;
    return !checkDirectories();
}

bool CUtil::isStoppedAtBoundary()
{
    m_rootLookDue = true;
    return isStopped();
}

bool CUtil::rootLookDue() const
{
    if (m_rootLookDue || !m_rootsOpened)
        return true;
    const qint64 now = EngineClock::steadyMs();
    return now - m_lastRootLook >= rootLookIntervalMs || now < m_lastRootLook;
}

bool CUtil::isStoppedQuick()
{
    callStopTestHook();
    return isCanceled() || !m_dirsAvailable || logFailed();
}

void CUtil::openRoots()
{
    m_rootsOpened = true;
    if (type() != Clean && m_whatRootValid)
        m_whatTree.open(m_whatToBackup);
    if (m_whereRootValid)
        m_whereTree.open(m_whereToBackup);
    // A tree out of descriptors may close some of the other's too, except
    // while the other is walked on the helper thread.
    m_whatTree.setPartner(&m_whereTree);
    m_whereTree.setPartner(&m_whatTree);
}

bool CUtil::relieveDescriptors()
{
    const bool what = m_whatTree.relieve();
    const bool where = !m_whereOnHelper && m_whereTree.relieve();
    return what || where;
}

bool CUtil::checkDirectories()
{
    if (!m_dirsAvailable)
        return false;
    if (!m_rootsOpened)
        openRoots();
    // A fresh look at the disk every time: a volume may go at any moment,
    // and a path may come to name another directory.
    if (type() != Clean && !m_whatTree.stillInPlace()) {
        m_logFile->addLine(tr("Error : the \"What\" directory has been unmounted during the process of this job."));
        m_dirsAvailable = false;
        return false;
    }
    if (!m_whereTree.stillInPlace()) {
        m_logFile->addLine(tr("Error : the \"Where\"directory has been unmounted during the process of this job."));
        m_dirsAvailable = false;
        return false;
    }
    const qint64 now = EngineClock::steadyMs();
    m_lastRootLook = now;
    m_rootLookDue = false;
    // The directories below them are checked again at their next use.
    if (m_recheckDue || now - m_lastRecheck >= recheckIntervalMs || now < m_lastRecheck) {
        m_whatTree.recheck();
        if (!m_whereOnHelper)
            m_whereTree.recheck();
        m_lastRecheck = now;
        m_recheckDue = false;
    }
    return true;
}

// ---- Control flow ---------------------------------------------------------

// The path with every link resolved, as FsName::decode's text; empty when
// it cannot be resolved.
static QString canonicalOf(const QString &path)
{
    char *resolved = ::realpath(FsName::encode(path).constData(), nullptr);
    if (!resolved)
        return QString();
    const QString text = FsName::decode(resolved, qsizetype(std::strlen(resolved)));
    std::free(resolved);
    return text;
}

bool CUtil::rootsOverlap() const
{
    const QString what = canonicalOf(m_whatToBackup);
    const QString where = canonicalOf(m_whereToBackup);
    if (what.isEmpty() || where.isEmpty())
        return false; // gone; the next stop test says so
    auto inside = [](const QString &inner, const QString &outer) {
        return outer == QLatin1String("/") || inner.startsWith(outer + QLatin1Char('/'));
    };
    if (what == where || inside(what, where) || inside(where, what))
        return true;
    // The same directory may be reached by two paths (a bind mount): one
    // held root is the other or lies below it.
    const QVector<FsIdentity> whatChain = m_whatTree.identityChain();
    const QVector<FsIdentity> whereChain = m_whereTree.identityChain();
    return whatChain.contains(m_whereTree.identity()) || whereChain.contains(m_whatTree.identity());
}

void CUtil::execute()
{
    const Type t = type();
    if (t == Unknown)
        return;
    if (isStoppedAtBoundary())
        return;
    if (t == Mirror || t == Synchro || t == Move) {
        if (rootsOverlap()) {
            m_logFile->addLine(tr("Error : the \"What\" and \"Where\" directories overlap, nothing has been done for this job."));
            return;
        }
        synchronize(m_whatToBackup, m_whereToBackup);
        if (m_rootInsideOther)
            return;
    }
    if (isStoppedAtBoundary())
        return;
    if (t == Move) {
        // The copies that the removal relies on reach the disk first, on
        // every volume they went to.
        if (!isTestRun()) {
            m_copiesDurable = m_whereTree.syncFileSystem();
            for (const QByteArray &rel : std::as_const(m_whereVolumes))
                m_copiesDurable = m_whereTree.syncFileSystem(rel) && m_copiesDurable;
        }
        // removeEntries keeps every What file whose content Where is not
        // known to hold, and counts the removal against what it removes.
        removeAll(m_whatList);
    } else if (t == Clean) {
        m_whereList->clear();
        setCurrentStep(tr("Exploring where Dir"));
        if (!isStopped()) {
            explore(m_whereList, QList<EngineEntry>() << EngineEntry(m_whereToBackup), m_dirPatternTexts,
                    m_filePatternTexts);
        }
        if (!isStoppedAtBoundary()) {
            removeHiddenFiles(&m_whereTree);
            removeAll(m_whereList);
        }
    }
}

void CUtil::removeHiddenFiles(FsTree *tree)
{
    const QList<QByteArray> found = m_hiddenFound.take(tree);
    const QString prefix = prefixOf(tree == &m_whatTree ? m_whatToBackup : m_whereToBackup);
    for (const QByteArray &rel : found) {
        if (isStopped())
            return;
        removeFile(prefix + QLatin1Char('/') + FsName::decode(rel));
    }
}

void CUtil::synchronize(QString whatDir, QString whereDir)
{
    const Type t = type();
    m_whatList->clear();
    m_whereList->clear();
    m_whereOnlyList->clear();
    m_toWhatList->clear();
    m_toWhereList->clear();
    m_toFixList->clear();
    m_unlistable.clear();
    m_kindMismatches.clear();
    m_whatArchives.clear();
    m_sameFiles.clear();
    m_replacing.clear();
    m_ownChangeTimes.clear();
    m_whatDirectories.clear();
    m_whereVolumes.clear();

    exploreBothTrees(whatDir, whereDir);
    if (isStoppedAtBoundary())
        return;
    if (m_rootInsideOther) {
        m_logFile->addLine(tr("Error : the \"What\" and \"Where\" directories overlap, nothing has been done for this job."));
        return;
    }
    // An unmounted volume leaves its mount point behind, empty. A Mirror job
    // would then take the whole backup for Where-only entries.
    if (t == Mirror && m_whatList->size() == 1
        && !m_unlistable.value(m_whatList).contains(m_whatList->first().absoluteFilePath())) {
        bool whereHoldsSomething = false;
        for (qsizetype i = 1; i < m_whereList->size() && !whereHoldsSomething; ++i)
            whereHoldsSomething = !isInArchives(m_whereList->at(i).absoluteFilePath());
        if (whereHoldsSomething) {
            m_logFile->addLine(tr("Error : the \"What\" directory has been unmounted during the process of this job."));
            m_dirsAvailable = false;
            return;
        }
    }
    // Copies that a stopped run left under the engine's hidden name go
    // from the trees that this job copies into: What only for a Synchro
    // job's copies back.
    removeHiddenFiles(&m_whereTree);
    if (t == Synchro)
        removeHiddenFiles(&m_whatTree);
    setCurrentStep(tr("Comparing Dirs"));
    compare(m_whatList, m_whereList, m_whereOnlyList, m_toWhatList, m_toWhereList, m_toFixList);

    if (isStoppedAtBoundary())
        return;
    if (t == Mirror) {
        setCurrentStep(tr("Deleting"));
        removeOrArchive(m_whereOnlyList);
    }

    if (isStoppedAtBoundary())
        return;
    setCurrentStep(tr("Copying"));
    copyEntries(m_toWhereList, whatDir, whereDir);

    if (isStoppedAtBoundary())
        return;
    if (t == Synchro) {
        setCurrentStep(tr("Copying"));
        copyEntries(m_toWhatList, whereDir, whatDir);
    }

    if (isStoppedAtBoundary())
        return;
    setCounters(0, 100);
    if (t == Mirror) {
        setCounters(0, 100 * qint64(m_toFixList->size()));
        setCurrentStep(tr("Fixing"));
        fixPermissions(m_toFixList);
    }

    if (isStoppedAtBoundary())
        return;
    if (t == Mirror) {
        // The folders changed, as a tree of names (never a path each: a
        // deep chain would cost its depth times its length).
        PathTree directories;
        QString last; // the folder named last
        for (const EngineEntry &entry : std::as_const(*m_whereOnlyList)) {
            if (isStopped())
                return;
            // Only a folder that this job changed: archives are never
            // deleted, and what the job kept (by its options, a link to a
            // directory, a directory not empty) did not change its folder.
            if (isInArchives(entry.absoluteFilePath()) || !m_removed.contains(entry.absoluteFilePath()))
                continue;
            last = mapPath(entry.absolutePath(), whereDir, whatDir);
            directories.insert(last);
        }
        for (const EngineEntry &entry : std::as_const(*m_toWhereList)) {
            if (isStopped())
                return;
            // Nor did what was not copied (a pair of two kinds, a failed
            // copy, what the options leave out). An entry of the folder
            // named last would only name it again: it needs no look.
            const QString path = entry.absoluteFilePath();
            if (!directories.isEmpty() && folderOf(path) == QStringView(last))
                continue;
            if (isRealDirectory(entry) ? !m_madeDirs.contains(mapPath(path, whatDir, whereDir))
                                       : !m_copiedFiles.contains(entry))
                continue;
            last = entry.absolutePath();
            directories.insert(last);
        }
        fixDirectories(&directories, whatDir, whereDir);
    }
}

// ---- Exploring ------------------------------------------------------------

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
    m_lookPool->forEach(entries->size(), [data, dirFd](qsizetype i) { data[i].lookIn(dirFd); },
                        LookPool::callsPerHelper());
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
    const auto walkWhere = [&] {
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
    if (!walk.helper)
        return isStopped();
    if (isCanceled() || walk.abandoned->load(std::memory_order_relaxed))
        return true;
    const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    if (walk.lastRecheck == 0 || now - walk.lastRecheck >= recheckIntervalMs) {
        m_whereTree.recheck();
        walk.lastRecheck = now;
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
        // open for reading while the walk goes deeper).
        QList<QByteArray> names;
        if (!tree->readNames(rel, &names)) {
            // Unreadable, or its listing cut short by a read error: what
            // was listed is only part of it.
            noteUnlistable(walk, entry.absoluteFilePath());
            return true;
        }
        children->reserve(names.size());
        const int dirFd = tree->dirFd(rel).fd;
        // Top-level What entries named like Where's archives folder are
        // listed, never explored: their copies would land among Where's
        // archives.
        const bool whatTop = rel.isEmpty() && !walk.helper && tree == &m_whatTree && type() != Clean;
        const QByteArray archivesName = whatTop ? FsName::encode(m_archivesDirName) : QByteArray();
        // Named in the listed order, then looked at, one lstat each, on the
        // pool's threads too when there are many.
        QList<EngineEntry> named;
        named.reserve(names.size());
        for (const QByteArray &name : std::as_const(names)) {
            if (FsName::isLeftover(dirFd, name.constData())) {
                // A copy a stopped run left behind: never user data.
                const QByteArray hidden = rel.isEmpty() ? name : rel + '/' + name;
                if (walk.helper)
                    walk.hidden.append(hidden);
                else
                    m_hiddenFound[tree].append(hidden);
                continue;
            }
            named.append(EngineEntry::namedIn(entry, name));
        }
        names.clear();
        lookAll(&named, dirFd);
        for (EngineEntry &child : named) {
            const QByteArrayView name = child.nameBytes();
            // The run's own log is no entry of either tree.
            if (m_logIdentity.valid && child.inode() == quint64(m_logIdentity.ino)) {
                struct stat st;
                if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
                    && FsIdentity::of(st) == m_logIdentity)
                    continue;
            }
            if (whatTop && name.startsWith(archivesName)) {
                const bool directory = child.isDir() || child.isSymLink();
                if (isAcceptedCompiled(child, directory ? *walk.dirPatterns : *walk.filePatterns, &walk)) {
                    m_whatArchives.insert(child.absoluteFilePath());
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

// ---- Comparing ------------------------------------------------------------

void CUtil::compare(QList<EngineEntry> *what, QList<EngineEntry> *where, QList<EngineEntry> *whereOnly,
                    QList<EngineEntry> *toWhat, QList<EngineEntry> *toWhere, QList<EngineEntry> *toFix)
{
    if (isStopped())
        return;
    if (what->isEmpty() || where->isEmpty())
        return;
    const Type t = type();

    const QString whatRoot = what->first().absoluteFilePath();
    const QString whereRoot = where->first().absoluteFilePath();
    // Relative paths below which a tree could not be read: nothing is known
    // there, so nothing there is queued.
    QSet<QString> whatUnknown;
    for (const QString &p : m_unlistable.value(what))
        whatUnknown.insert(relativePath(p, whatRoot));
    QSet<QString> whereUnknown;
    for (const QString &p : m_unlistable.value(where))
        whereUnknown.insert(relativePath(p, whereRoot));

    auto append = [this](QList<EngineEntry> *list, const EngineEntry &entry) {
        list->append(entry);
        addTotal(entry.size());
    };

    // Where's entries by their directory and their name: the twin of a What
    // entry is the entry of that name in its directory's twin. The keys look
    // into the names that where holds, which stay as they are while the
    // index lives.
    const qsizetype wherePrefix = prefixOf(whereRoot).size();
    const qsizetype whatPrefix = prefixOf(whatRoot).size();
    // The path of a tree's entry relative to its root, as relativePath()
    // gives it.
    const auto keyOf = [](const EngineEntry &entry, const QString &root, qsizetype prefix) {
        const QString path = entry.absoluteFilePath();
        return path == root ? QString() : path.mid(prefix);
    };
    // The positions of the entries found by listing, sorted by their
    // directory's name and their own: a word per entry, looked up by halves.
    const auto keyAt = [where](qsizetype i) {
        const EngineEntry &entry = where->at(i);
        return NameKey{entry.parentName(), entry.nameBytes()};
    };
    std::vector<qsizetype> index;
    index.reserve(size_t(where->size()));
    for (qsizetype i = 0; i < where->size(); ++i) {
        if (where->at(i).parentName())
            index.push_back(i);
    }
    if (isStopped())
        return;
    std::sort(index.begin(), index.end(), [&](qsizetype a, qsizetype b) { return keyAt(a) < keyAt(b); });
    const auto indexed = [&](const NameKey &key) -> qsizetype {
        const auto it = std::lower_bound(index.cbegin(), index.cend(), key,
                                         [&](qsizetype a, const NameKey &k) { return keyAt(a) < k; });
        return it != index.cend() && keyAt(*it) == key ? *it : -1;
    };
    // The roots are each other's twins.
    qsizetype whereRootAt = -1;
    for (qsizetype k = 0; k < where->size() && whereRootAt < 0; ++k) {
        if (!where->at(k).parentName() && where->at(k).absoluteFilePath() == whereRoot)
            whereRootAt = k;
    }
    const auto isWhatRoot = [&](const EngineEntry &entry) { return entry.absoluteFilePath() == whatRoot; };
    // Any other entry whose directory was not met before it (a list made by
    // hand) is looked for by its relative path, in a map made the first time
    // one is.
    QHash<QString, qsizetype> byPath;
    bool byPathMade = false;
    // Where entries paired with a What entry (or left alone for it), by
    // position; the Where twin of every What directory paired, and the What
    // directories without one, by name.
    QList<bool> taken(where->size(), false);
    QHash<const EngineEntry::Name *, const EngineEntry::Name *> twinDirectories;
    QSet<const EngineEntry::Name *> lonelyDirectories;
    // The position of the Where twin of a What entry, or -1.
    const auto twinOf = [&](const EngineEntry &entry) -> qsizetype {
        qsizetype found = -1;
        const EngineEntry::Name *parent = entry.parentName();
        const auto parentTwin = parent ? twinDirectories.constFind(parent) : twinDirectories.constEnd();
        if (parentTwin != twinDirectories.constEnd()) {
            found = indexed(NameKey{parentTwin.value(), entry.nameBytes()});
        } else if (parent && lonelyDirectories.contains(parent)) {
            return -1;
        } else if (!parent && isWhatRoot(entry)) {
            found = whereRootAt;
        } else {
            if (!byPathMade) {
                byPath.reserve(where->size());
                for (qsizetype k = 0; k < where->size(); ++k)
                    byPath.insert(keyOf(where->at(k), whereRoot, wherePrefix), k);
                byPathMade = true;
            }
            found = byPath.value(keyOf(entry, whatRoot, whatPrefix), -1);
        }
        return found < 0 || taken.at(found) ? -1 : found;
    };
    // Records the pairing (or its absence) that the entries below a What
    // directory look for.
    const auto take = [&](const EngineEntry &entry, qsizetype twin) {
        if (twin >= 0)
            taken[twin] = true;
        if (!entry.isDir() || !entry.name())
            return;
        if (twin >= 0)
            twinDirectories.insert(entry.name(), where->at(twin).name());
        else
            lonelyDirectories.insert(entry.name());
    };

    const bool byDate = m_job->m_checkBox_UpdateOnModifiedDate;
    const bool bySize = (t == Mirror && m_job->m_checkBox_UpdateOnFileSize);
    const bool byPermissions = (t == Mirror && m_job->m_checkBox_UpdatePermissions);
    QStringList whereMismatchedDirs;
    // A Move job removes a What file only when its twin holds its bytes.
    m_whatTwins.clear();
    if (t == Move && what == m_whatList && where == m_whereList)
        m_whatTwins.fill(-1, what->size());
    for (qsizetype i = 0; i < what->size(); ++i) {
        if (isStopped())
            return;
        const EngineEntry &entry = what->at(i);
        // The path only where a line or a look needs it.
        QString pathText;
        const auto path = [&]() -> const QString & {
            if (pathText.isNull())
                pathText = entry.absoluteFilePath();
            return pathText;
        };
        const qsizetype twinAt = twinOf(entry);
        if (!m_whatTwins.isEmpty())
            m_whatTwins[i] = twinAt;
        if (!whereUnknown.isEmpty() && atOrBelowAny(keyOf(entry, whatRoot, whatPrefix), whereUnknown)) {
            take(entry, twinAt);
            continue;
        }
        // Named like Where's archives: the copy step names it and refuses.
        if (!m_whatArchives.isEmpty() && m_whatArchives.contains(path())) {
            take(entry, twinAt);
            append(toWhere, entry);
            continue;
        }
        if (twinAt < 0) {
            take(entry, twinAt);
            append(toWhere, entry);
            continue;
        }
        const EngineEntry &twin = where->at(twinAt);
        take(entry, twinAt);
        const bool isRoot = i == 0 || (!entry.parentName() && path() == whatRoot);

        // A directory against anything else: neither side can stand for
        // the other. The copy step names the pair; nothing is replaced,
        // fixed or removed for it.
        if (!isRoot && kindsDiffer(entry, twin)) {
            m_kindMismatches.insert(path());
            if (isRealDirectory(twin))
                whereMismatchedDirs.append(keyOf(entry, whatRoot, whatPrefix));
            append(toWhere, entry);
            continue;
        }

        // One file reached from both trees (a file bound onto its twin):
        // copying it onto itself or removing it would lose it.
        if (!entry.isDir() && entry.inode() != 0 && entry.inode() == twin.inode()
            && isSameFile(path(), twin.absoluteFilePath())) {
            m_sameFiles.insert(path());
            continue;
        }

        // A copy queued for a pair replaces its twin, only while the twin is
        // still what was seen now.
        if (byDate) {
            const int dates = compareDates(entry, twin);
            if (dates == 0) {
                append(toWhere, entry);
                toWhere->last().setPaired(true);
                m_replacing.insert(path(), twin.seen());
                continue;
            }
            if (dates == 2) {
                append(toWhat, twin);
                toWhat->last().setPaired(true);
                m_replacing.insert(twin.absoluteFilePath(), entry.seen());
                continue;
            }
        }
        if (bySize && !compareSizes(entry, twin)) {
            append(toWhere, entry);
            toWhere->last().setPaired(true);
            m_replacing.insert(path(), twin.seen());
            continue;
        }
        if (byPermissions && !comparePermissions(entry, twin))
            append(toFix, entry);
    }

    if (isStopped())
        return;
    // The Where entries left, in the order of their relative paths.
    QMap<QString, qsizetype> left;
    for (qsizetype i = 0; i < where->size(); ++i) {
        if (!taken.at(i))
            left.insert(keyOf(where->at(i), whereRoot, wherePrefix), i);
    }
    // Where entries whose What twins lie in a directory that could not be
    // read are no leftovers: they are left alone.
    for (const QString &p : std::as_const(whatUnknown)) {
        left.remove(p);
        const QString below = p + QLatin1Char('/');
        auto it = left.lowerBound(below);
        while (it != left.end() && it.key().startsWith(below))
            it = left.erase(it);
    }
    // Nor is what lies in a Where directory whose What twin is a file: a
    // Mirror job does not delete it.
    if (t == Mirror) {
        for (const QString &p : std::as_const(whereMismatchedDirs)) {
            const QString below = p + QLatin1Char('/');
            auto it = left.lowerBound(below);
            while (it != left.end() && it.key().startsWith(below))
                it = left.erase(it);
        }
    }
    for (auto it = left.cbegin(); it != left.cend(); ++it) {
        if (isStopped())
            return;
        if (t == Mirror)
            append(whereOnly, where->at(it.value()));
        else if (t == Synchro)
            append(toWhat, where->at(it.value()));
    }
}

bool CUtil::isSameFile(const QString &first, const QString &second)
{
    QByteArray firstRel;
    QByteArray secondRel;
    FsTree *firstTree = treeOf(first, &firstRel);
    FsTree *secondTree = treeOf(second, &secondRel);
    struct stat a;
    struct stat b;
    return firstTree && secondTree && firstTree->stat(firstRel, &a, false)
           && secondTree->stat(secondRel, &b, false) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int CUtil::compareDates(const EngineEntry &what, const EngineEntry &where)
{
    if (what.isDir())
        return 1;
    // Whole seconds on both sides, then the difference.
    const qint64 d = where.lastModifiedSecs() - what.lastModifiedSecs();
    const qint64 tolerance = qMax(0, m_job->m_spinBox_DeltaSecond);
    if (qAbs(d) <= tolerance)
        return 1;
    return d < 0 ? 0 : 2;
}

bool CUtil::compareSizes(const EngineEntry &what, const EngineEntry &where)
{
    if (what.isDir())
        return true;
    return what.size() == where.size();
}

bool CUtil::comparePermissions(const EngineEntry &a, const EngineEntry &b)
{
    // The bits a made entry gets: a folder's sticky bit among them.
    return FsCopy::madeMode(a.mode()) == FsCopy::madeMode(b.mode());
}

bool CUtil::setModificationDate(QString source, QString destination)
{
    if (isTestRun())
        return true;
    if (logFailed())
        return false;
    // Files and directories alike; a link at the destination is never
    // followed (its target may lie outside the tree), so it fails.
    QByteArray fromRel;
    QByteArray toRel;
    FsTree *from = treeOf(source, &fromRel);
    FsTree *to = treeOf(destination, &toRel);
    struct stat st;
    return from && to && from->stat(fromRel, &st, true) && to->setModificationTime(toRel, st.st_mtim);
}
