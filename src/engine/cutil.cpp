#include "cutil.h"
#include "cutil_support.h"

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
#include "cutil_support.h"

using namespace CUtilSupport;

namespace {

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
    learnVolumes();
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
    if (m_recheckDue || (!m_recheckHeld && (now - m_lastRecheck >= recheckIntervalMs || now < m_lastRecheck))) {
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
    // A test run changes nothing: its lines go out in blocks.
    const CUtilSupport::LogBlocks testRunLines(m_logFile, isTestRun());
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
    m_whereNames.clear();
    m_whatNames.clear();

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
            if (!m_removed.contains(entry) || isInArchives(entry.absoluteFilePath()))
                continue;
            last = mapToTwin(entry.absolutePath(), whereDir, whatDir);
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
            if (isRealDirectory(entry) ? !m_madeDirs.contains(mapToTwin(path, whatDir, whereDir))
                                       : !m_copiedFiles.contains(entry))
                continue;
            last = entry.absolutePath();
            directories.insert(last);
        }
        fixDirectories(&directories, whatDir, whereDir);
    }
}
