// The copy step: the listed directories and files carried from one tree
// to the other, small files on a few worker threads (parallelcopies.h).
#include "cutil_support.h"

#include "cjobstatic.h"
#include "clogfile.h"
#include "copyqueue.h"
#include "parallelcopies.h"
#include "pathtree.h"

#include <QHash>
#include <QVector>

#include <exception>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace CUtilSupport;

// Gives the folder a real run made at made the group its source at source
// calls for (FsCopy::groupFor: a folder made in one whose group or setgid
// bit is another's takes its source's group, as a copy does). False when it
// had to and could not.
bool CUtil::takeSourceGroup(const QString &source, const QString &made, mode_t mode)
{
    struct stat from;
    struct stat to;
    QByteArray rel;
    FsTree *tree = treeOf(made, &rel);
    if (!statFollowing(source, &from) || !tree || !tree->stat(rel, &to, false) || !S_ISDIR(to.st_mode))
        return false;
    const gid_t group = FsCopy::groupFor(from, to.st_gid, FsCopy::madeMode(mode));
    return group == gid_t(-1) || tree->setGroup(rel, group);
}

// Decides, directory by directory, whether the copy may write into a
// directory of the destination tree: every level that exists must be a real
// directory (a missing one is made by the run, or the copy fails); a link or
// a file in the way would carry the copy out of the tree. The copy itself
// goes through the same levels again, so a link put in place afterwards
// fails it too. It also tells which directories a real run opens around
// each change made in them (OpenedForChange).
class CUtil::DestinationGuard
{
public:
    DestinationGuard(CUtil *util, bool testRun)
        : m_util(util), m_testRun(testRun) {}

    bool isSafeDirectory(const QString &dir)
    {
        // One a test run says it makes is the run's own.
        if (m_testRun && m_util->m_madeDirs.contains(dir))
            return true;
        const qsizetype node = m_known.node(dir);
        const quint8 known = m_known.value(node);
        if (known & SafeKnown)
            return known & Safe;
        QByteArray rel;
        FsTree *tree = m_util->treeOf(dir, &rel);
        bool safe = false;
        quint8 value = known | SafeKnown;
        if (tree) {
            const FsResult found = tree->dirFd(rel);
            safe = found || found.error == ENOENT;
            mode_t mode;
            if (!m_testRun && OpenedForChange::needsOpening(found.fd, &mode))
                value |= ReadOnly;
        }
        m_known.setValue(node, safe ? value | Safe : value);
        return safe;
    }

    // Whether a real run opens dir around each change (after
    // isSafeDirectory(dir)).
    bool isReadOnly(const QString &dir) const
    {
        const qsizetype node = m_known.find(dir);
        return node >= 0 && (m_known.value(node) & ReadOnly);
    }

    // Whether dir belongs to another user, so that nothing may go in
    // (ownedByAnother).
    bool isAnothers(const QString &dir)
    {
        const qsizetype node = m_known.node(dir);
        const quint8 known = m_known.value(node);
        if (known & AnothersKnown)
            return known & Anothers;
        const bool anothers = m_util->ownedByAnother(dir);
        m_known.setValue(node, known | AnothersKnown | (anothers ? Anothers : 0));
        return anothers;
    }

private:
    CUtil *m_util;
    bool m_testRun;
    // What is known of each directory asked about, by its path: kept as a
    // tree of names, so that a deep chain costs its names, not a path
    // each.
    enum Known : quint8 { SafeKnown = 1, Safe = 2, ReadOnly = 4, AnothersKnown = 8, Anothers = 16 };
    PathTree m_known;
};

namespace {

// Whether the last name of path has the exact form of the engine's hidden
// copies.
bool isHiddenName(const QString &path)
{
    static const QString prefix = QString::fromLatin1(FsName::hiddenPrefix);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (QStringView(path).mid(slash + 1, prefix.size()) != prefix)
        return false;
    return FsName::isHidden(FsName::encode(path.mid(slash + 1)).constData());
}

// The lines of the job's own work on one entry, kept behind the copies
// under way (not when an exception leaves: the copies are then taken back
// as the job ends).
class OwnLines
{
public:
    explicit OwnLines(ParallelCopies *parallel) : m_parallel(parallel)
    {
        if (m_parallel)
            m_parallel->beginOwn();
    }
    ~OwnLines()
    {
        if (m_parallel && std::uncaught_exceptions() == 0)
            m_parallel->endOwn();
    }
    OwnLines(const OwnLines &) = delete;
    OwnLines &operator=(const OwnLines &) = delete;

private:
    ParallelCopies *m_parallel;
};

} // namespace

// Copies the listed directories and files from the fromRoot tree to the
// toRoot tree; the list comes parents before children.
void CUtil::copyEntries(QList<EngineEntry> *list, QString fromRoot, QString toRoot)
{
    if (list->isEmpty() || isStopped())
        return;

    DestinationGuard guard(this, isTestRun());
    // Directories made here: their modification times, and the modes that
    // would keep the program from writing into them, are given once their
    // content is in place. Kept by their place in the list, their paths
    // made again then: a deep chain keeps no path per folder.
    struct MadeDirectory {
        int entry;
        mode_t mode;
        bool deferred;
    };
    QVector<MadeDirectory> made;

    // In a real run small files are copied on a few threads. What the
    // job's thread does itself for an entry (a directory made, a refused
    // entry, a file it copies) is done at once, and its lines wait in list
    // order behind those of the copies handed over before it. Every look
    // at the roots waits until the copies are back and their lines written:
    // the log keeps the list's order, and a lost root is reported after
    // the copies that were made.
    m_copiedFiles.reserve(m_copiedFiles.size() + list->size());
    const int workers = isTestRun() ? 1 : CopyQueue::workerCount();
    std::unique_ptr<ParallelCopies> parallel;
    if (workers > 1)
        parallel.reset(new ParallelCopies(this, workers, type() == Move));
    // Without any copy thread the job's own thread copies everything.
    if (parallel && !parallel->hasWorkers())
        parallel.reset();
    // A volume that keeps no modes is given none, and the lines say so; a
    // copy from one gets the mode of a new file, never the one it shows.
    const VolumeTraits &from = traitsOfRoot(fromRoot);
    const bool modesKept = traitsOfRoot(toRoot).keepsModes;
    if (parallel)
        parallel->setModeLines(modesKept);
    auto catchUp = [&parallel] {
        if (parallel)
            parallel->finishAll(false);
    };
    // The folder of the small files last handed over the short way: its
    // paths and its checks are made once for all its files.
    const EngineEntry::Name *folderName = nullptr;
    ParallelCopies::Folder folder;
    bool folderTakesCopies = false;

    bool stopped = false;
    for (int i = 0; i < list->size(); ++i) {
        // With copies under way, the roots are looked at only once their
        // lines are written.
        bool lookLater = false;
        if (parallel && !parallel->isEmpty()) {
            if (logFailed()) {
                parallel->finishAll(true); // nothing more may change
            } else if (rootLookDue()) {
                catchUp();
                m_rootLookDue = true;
            } else {
                lookLater = true;
            }
        }
        if (lookLater ? isStoppedQuick() : isStopped()) {
            stopped = true;
            break;
        }
        const EngineEntry &entry = list->at(i);

        // The short way: a small file found by listing its folder, handed
        // to the copy threads without its own paths (its destination is
        // made for its lines only). Anything else takes the long way below.
        if (parallel && entry.parentName() && m_job->m_checkBox_UpdateMissingfiles
            && !(entry.isDir() && !entry.isSymLink()) && entry.size() <= ParallelCopies::smallFileLimit
            && !parallel->shortOfDescriptors() && !FsName::isHidden(entry.name()->bytes())) {
            if (entry.parentName() != folderName) {
                folderName = entry.parentName();
                const QString source = entry.absolutePath();
                const QString destination = mapToTwin(source, fromRoot, toRoot);
                folderTakesCopies = !guard.isAnothers(destination) && guard.isSafeDirectory(destination)
                                    && !guard.isReadOnly(destination);
                folder = ParallelCopies::Folder();
                folder.fromTree = treeOf(source, &folder.fromRel);
                folder.toPath = destination;
                folder.toTree = treeOf(destination, &folder.toRel);
            }
            if (folderTakesCopies && !m_kindMismatches.contains(entry) && !m_whatArchives.contains(entry)) {
                FsSeen ownExpected;
                const FsSeen *expected = nullptr;
                if (const FsSeen *replacing = entry.isPaired() ? m_replacing.find(entry) : nullptr) {
                    ownExpected = *replacing;
                    ownExpected.ctime = withOwnChanges(quint64(ownExpected.ino), ownExpected.ctime);
                    ownExpected.byInode = traitsOfRoot(toRoot).stableInodes;
                    expected = &ownExpected;
                }
                if (parallel->add(entry, folder, entry.nameBytes().toByteArray(), entry.isPaired(),
                                  int(FsCopy::madeMode(sourceMode(entry.mode(), from))), expected))
                    continue;
            }
        }

        const QString path = entry.absoluteFilePath();
        const QString destination = mapToTwin(path, fromRoot, toRoot);

        // A directory paired with a file (or the other way round): nothing
        // is made, copied or fixed, and the pair is named once.
        if (m_kindMismatches.contains(entry) || m_whatArchives.contains(entry)) {
            OwnLines own(parallel.get());
            m_logFile->addLine(tr("Error while copying : "), destination);
            m_failedCopies.insert(entry);
            continue;
        }

        if (entry.isDir() && !entry.isSymLink()) {
            if (!m_job->m_checkBox_UpdateMissingDirectories)
                continue;
            OwnLines own(parallel.get());
            const QString mappedParent = parentOf(destination);
            const QString name = nameOf(destination);
            if (guard.isAnothers(mappedParent)) {
                m_logFile->addLine(tr("Error while copying : "), destination);
                m_failedCopies.insert(entry);
                continue;
            }
            if (!guard.isSafeDirectory(mappedParent)) {
                m_logFile->addLine(tr("Error while creating : "), joined(mappedParent, name));
                continue;
            }
            bool madeHere;
            {
                OpenedForChange open(this, guard.isReadOnly(mappedParent) ? mappedParent : QString());
                madeHere = makeDir(QDir(mappedParent), name);
            }
            if (!madeHere)
                continue;
            mode_t wanted = sourceMode(entry.mode(), from);
            if (!modesKept) {
                made.append({i, wanted, false});
                continue;
            }
            if (!isTestRun()
                && !(takeSourceGroup(path, destination, wanted) && takeSourceAcl(path, destination, &wanted))) {
                // Kept private rather than open to a group its source kept out.
                setMode(destination, S_IFDIR | S_IRWXU);
                m_logFile->addLine(tr("Error while fixing permissions : "), destination);
                continue;
            }
            const bool deferred = (wanted & S_IRWXU) != S_IRWXU;
            setMode(joined(mappedParent, name), deferred ? wanted | S_IRWXU : wanted);
            made.append({i, wanted, deferred});
            continue;
        }

        if (!m_job->m_checkBox_UpdateMissingfiles)
            continue;

        // An entry that bears the exact name of the engine's own hidden
        // copies, and is not a regular file (a link), is the user's, but
        // its copy would be a regular file of that name, which every later
        // run takes for a leftover: it is never copied.
        bool refused = isHiddenName(path) || guard.isAnothers(parentOf(destination))
                       || !guard.isSafeDirectory(parentOf(destination));
        // An existing destination is replaced only when the comparison paired
        // it with the entry (on a case-insensitive volume another name may
        // stand for the same file); any other copy refuses a taken name.
        const bool replace = entry.isPaired();
        const FsSeen *replacing = replace ? m_replacing.find(entry) : nullptr;
        FsSeen ownExpected;
        if (replacing) {
            ownExpected = *replacing;
            ownExpected.ctime = withOwnChanges(quint64(ownExpected.ino), ownExpected.ctime);
            ownExpected.byInode = traitsOfRoot(toRoot).stableInodes;
        }
        const FsSeen *expected = replacing ? &ownExpected : nullptr;
        // A real run's copy tests these itself: it needs its directory,
        // copies only a regular file or a link to one, and a new file never
        // takes a taken name.
        // The source's kind is the one its look found (a link's target is
        // looked at again), its folder's answers are asked once per folder.
        if (!refused && isTestRun()) {
            refused = plannedKindAt(parentOf(destination)) != Kind::Directory
                      || !writableInTestRun(parentOf(destination), true)
                      || !(entry.isSymLink() ? isRegularFile(path) : entry.isFile())
                      || (!replace && plannedKindAt(destination) != Kind::Missing);
        }
        if (refused) {
            OwnLines own(parallel.get());
            m_logFile->addLine(tr("Error while copying : "), destination);
            m_failedCopies.insert(entry);
            continue;
        }
        // The copy gets the explored permissions and its source's time
        // before it takes its name: its "Fixing permissions" line needs no
        // further call.
        const int mode = int(FsCopy::madeMode(sourceMode(entry.mode(), from)));
        // A read-only directory is opened around each copy, by this thread.
        const bool readOnly = guard.isReadOnly(parentOf(destination));
        if (parallel && !readOnly && !parallel->shortOfDescriptors()
            && entry.size() <= ParallelCopies::smallFileLimit
            && parallel->add(entry, parallel->folderOf(path, destination), FsName::encode(nameOf(destination)),
                             replace, mode, expected))
            continue;
        OwnLines own(parallel.get());
        FsStamp seen;
        bool copied;
        bool permissionsRefused = false;
        {
            // Opened around the copy's creation and its naming, not while
            // its bytes are written.
            OpenedForChange open(this, readOnly ? parentOf(destination) : QString(), true);
            copied = copyPrimitive(path, destination, replace, &seen, mode,
                                   entry.isFile() && !entry.isSymLink(), expected, open.switcher(),
                                   &permissionsRefused);
        }
        if (!copied) {
            m_failedCopies.insert(entry);
            continue;
        }
        m_copiedFiles.insert(entry);
        // Only a Move job removes what it copied.
        if (!isTestRun() && type() == Move)
            m_copiedSources.insert(entry.name(), seen);
        addDone(entry.size());
        if (modesKept)
            m_logFile->addLine(permissionsRefused ? tr("Error while fixing permissions : ")
                                                  : tr("Fixing permissions : "),
                               destination);
    }
    if (parallel)
        parallel->finishAll(stopped);
    parallel.reset();

    // Deepest first: a directory's time is given after its content is in
    // place, and a mode without owner write only once nothing more goes in.
    if (!isTestRun()) {
        for (int i = made.size() - 1; i >= 0; --i) {
            const MadeDirectory &d = made.at(i);
            const QString source = list->at(d.entry).absoluteFilePath();
            const QString destination = mapToTwin(source, fromRoot, toRoot);
            QByteArray rel;
            FsTree *tree = treeOf(destination, &rel);
            if (d.deferred && kindAt(destination) == Kind::Directory
                && !(tree && tree->setMode(rel, FsCopy::madeMode(d.mode))))
                m_logFile->addLine(tr("Error while fixing permissions : "), destination);
            setModificationDate(source, destination);
        }
    }
}
