// The copy step: the listed directories and files carried from one tree
// to the other, small files on a few worker threads.
#include "cutil_support.h"

#include "cjobstatic.h"
#include "clogfile.h"
#include "copyqueue.h"
#include "pathtree.h"

#include <QHash>
#include <QVector>

#include <deque>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace CUtilSupport;

namespace {

// Gives the folder a real run made at made the group its source at source
// calls for (FsCopy::groupFor: a folder made in one whose group or setgid
// bit is another's takes its source's group, as a copy does). False when it
// had to and could not.
bool takeSourceGroup(CUtil *util, const QString &source, const QString &made, mode_t mode)
{
    struct stat from;
    struct stat to;
    QByteArray rel;
    FsTree *tree = util->treeOf(made, &rel);
    if (!statFollowing(util, source, &from) || !tree || !tree->stat(rel, &to, false) || !S_ISDIR(to.st_mode))
        return false;
    const gid_t group = FsCopy::groupFor(from, to.st_gid, FsCopy::madeMode(mode));
    return group == gid_t(-1) || tree->setGroup(rel, group);
}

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

// Decides, directory by directory, whether the copy may write into a
// directory of the destination tree: every level that exists must be a real
// directory (a missing one is made by the run, or the copy fails); a link or
// a file in the way would carry the copy out of the tree. The copy itself
// goes through the same levels again, so a link put in place afterwards
// fails it too. It also tells which directories a real run opens around
// each change made in them (OpenedForChange).
class DestinationGuard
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
        const bool anothers = ownedByAnother(m_util, dir);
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

// The copies of small files in a real run, made on a few worker threads
// (copyqueue.h). Each file's lines are written, and its records kept, when
// the job's thread takes its slot back, in the order the files were handed
// over: the log reads as if the copies had been made one after the other.
class ParallelCopies
{
public:
    // Files up to this size are handed to the workers; a larger one is
    // copied by the job's thread, chunk by chunk between its stop tests.
    static constexpr qint64 smallFileLimit = qint64(1) << 20;

    // move: the job removes what it copied, so the copies' sources are noted.
    ParallelCopies(CUtil *util, int workers, bool move)
        : m_util(util), m_move(move),
          m_queue(workers, &util->m_canceled, &m_aborted) {}
    ~ParallelCopies() { finishAll(true); }

    // Whether any copy thread could be made.
    bool hasWorkers() const { return m_queue.threadCount() > 0; }

    bool isEmpty() const { return m_pending.empty(); }
    // True once a copy found the process out of descriptors: the job's
    // thread then copies the rest itself, two descriptors at a time.
    bool shortOfDescriptors() const { return m_short; }

    // Hands over the copy of the file at path (explored as entry) to
    // destination; when as many are under way as the queue holds, first
    // takes back the oldest.
    // False, with nothing handed over, when the process is out of
    // descriptors for it: the caller copies it itself.
    bool add(const EngineEntry &entry, const QString &path, const QString &destination, bool replace, int mode,
             const FsSeen *expected)
    {
        if (m_pending.size() >= size_t(CopyQueue::window))
            finishFront();
        if (m_aborted.load())
            return true; // a line could not be written: this copy never starts
        Pending p;
        p.entry = entry;
        p.destination = destination;
        p.size = entry.size();
        p.slot.reset(new CopySlot);
        CopySlot *slot = p.slot.get();
        slot->replace = replace;
        slot->mode = mode;
        slot->knownRegular = entry.isFile() && !entry.isSymLink();
        if (expected) {
            slot->hasExpected = true;
            slot->expected = *expected;
        }
        QByteArray fromRel;
        QByteArray toRel;
        FsTree *from = m_util->treeOf(path, &fromRel);
        FsTree *to = m_util->treeOf(destination, &toRel);
        if (from && to && !toRel.isEmpty()) {
            int error = 0;
            slot->from = directoryOf(m_from, from, fromRel, &slot->fromName, false, &error);
            slot->to = slot->from ? directoryOf(m_to, to, toRel, &slot->toName, true, &error) : nullptr;
            if (!slot->to && FsTree::outOfDescriptors(error)) {
                m_short = true;
                return false;
            }
        }
        if (slot->from && slot->to) {
            m_queue.submit(slot);
            p.submitted = true;
        } else {
            slot->state.store(CopySlot::Done); // failed without a worker
        }
        m_pending.push_back(std::move(p));
        return true;
    }

    // Takes back every slot; with stopping, no worker starts another file.
    void finishAll(bool stopping)
    {
        if (stopping)
            m_aborted.store(true);
        while (!m_pending.empty())
            finishFront();
    }

private:
    struct Pending
    {
        std::unique_ptr<CopySlot> slot;
        EngineEntry entry;
        QString destination;
        qint64 size = 0;
        bool submitted = false;
    };
    // The directory of the files last handed over from one tree, shared by
    // their slots while it stays the directory its name leads to.
    struct Directory
    {
        FsTree *tree = nullptr;
        QByteArray rel;
        FsIdentity identity;
        std::shared_ptr<HeldDirectory> held;
    };

    // destination: the copies go into it. error receives why none was
    // found (0 when no reason is known).
    std::shared_ptr<HeldDirectory> directoryOf(Directory &last, FsTree *tree, const QByteArray &rel, QByteArray *name,
                                               bool destination, int *error)
    {
        *error = 0;
        const qsizetype slash = rel.lastIndexOf('/');
        const QByteArray parent = slash < 0 ? QByteArray() : rel.left(slash);
        *name = rel.mid(slash + 1);
        if (name->isEmpty())
            return nullptr;
        const FsResult dir = tree->dirFd(parent); // checked against its name when due
        if (!dir) {
            *error = dir.error;
            return nullptr;
        }
        const int fd = dir.fd;
        const FsIdentity identity = tree->identityOf(parent);
        if (!(last.held && last.tree == tree && last.rel == parent && last.identity == identity)) {
            auto held = std::make_shared<HeldDirectory>(fd);
            if (!held->valid() && FsTree::outOfDescriptors(held->error()) && m_util->relieveDescriptors()) {
                const FsResult again = tree->dirFd(parent);
                if (!again) {
                    *error = again.error;
                    return nullptr;
                }
                held = std::make_shared<HeldDirectory>(again.fd);
            }
            if (!held->valid()) {
                *error = held->error();
                return nullptr;
            }
            // Each copy into it asks, before it takes its name, whether the
            // directory still stands at its name, and every one above it at
            // theirs (the destination; the source side only reads).
            if (destination && !parent.isEmpty() && !held->watch(tree->rootFd(), parent, identity)) {
                *error = held->error();
                return nullptr;
            }
            // And whether the root itself still stands at its path.
            if (destination)
                held->watchRoot(tree);
            last.tree = tree;
            last.rel = parent;
            last.identity = identity;
            last.held = held;
        }
        return last.held;
    }

    void finishFront()
    {
        Pending p = std::move(m_pending.front());
        m_pending.pop_front();
        if (p.submitted)
            m_queue.wait(p.slot.get());
        if (p.slot->state.load() == CopySlot::Skipped)
            return; // never started: the job stopped before it
        // Out of descriptors: once more, here, with fewer directories held.
        if (p.slot->result == FsCopy::Result::Failed && FsTree::outOfDescriptors(p.slot->error))
            m_short = true;
        if (p.slot->result == FsCopy::Result::Failed && FsTree::outOfDescriptors(p.slot->error)
            && m_util->relieveDescriptors()) {
            CopySlot *slot = p.slot.get();
            const FsCopy::Outcome outcome =
                FsCopy::copyAt(slot->from->fd(), slot->fromName.constData(), slot->to->fd(),
                               slot->toName.constData(), slot->replace, [this] { return m_util->isStoppedQuick(); },
                               slot->mode, slot->knownRegular, &slot->seen,
                               slot->hasExpected ? &slot->expected : nullptr,
                               [slot] { return slot->to->stillInPlace(); });
            slot->result = outcome.result;
            slot->error = outcome.error;
        }
        switch (p.slot->result) {
        case FsCopy::Result::Stopped:
            m_util->m_failedCopies.insert(p.entry);
            break;
        case FsCopy::Result::Failed:
            m_util->m_logFile->addLine(CUtil::tr("Error while copying : "), p.destination);
            m_util->m_failedCopies.insert(p.entry);
            break;
        case FsCopy::Result::Done:
            m_util->m_logFile->addLine(CUtil::tr("Copying : "), p.destination);
            m_util->m_copiedFiles.insert(p.entry);
            if (m_move)
                m_util->m_copiedSources.insert(p.entry.name(), p.slot->seen);
            m_util->addDone(p.size);
            m_util->m_logFile->addLine(CUtil::tr("Fixing permissions : "), p.destination);
            break;
        }
        // A line that could not be written: no copy starts any more.
        if (m_util->logFailed())
            m_aborted.store(true);
    }

    CUtil *m_util;
    bool m_move;
    std::atomic<bool> m_aborted{false};
    bool m_short = false;
    Directory m_from;
    Directory m_to;
    std::deque<Pending> m_pending;
    // Last: its workers are gone before the rest.
    CopyQueue m_queue;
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

    // In a real run small files are copied on a few threads. Whatever the
    // job's thread does itself for an entry (a directory, a line) waits
    // until the copies handed over before it are back, and so does every
    // look at the roots: the log keeps the list's order, and a lost root
    // is reported after the copies that were made.
    m_copiedFiles.reserve(m_copiedFiles.size() + list->size());
    const int workers = isTestRun() ? 1 : CopyQueue::workerCount();
    std::unique_ptr<ParallelCopies> parallel;
    if (workers > 1)
        parallel.reset(new ParallelCopies(this, workers, type() == Move));
    // Without any copy thread the job's own thread copies everything.
    if (parallel && !parallel->hasWorkers())
        parallel.reset();
    auto catchUp = [&parallel] {
        if (parallel)
            parallel->finishAll(false);
    };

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
        const QString path = entry.absoluteFilePath();
        const QString destination = mapPath(path, fromRoot, toRoot);

        // A directory paired with a file (or the other way round): nothing
        // is made, copied or fixed, and the pair is named once.
        if (m_kindMismatches.contains(entry) || m_whatArchives.contains(entry)) {
            catchUp();
            m_logFile->addLine(tr("Error while copying : "), destination);
            m_failedCopies.insert(entry);
            continue;
        }

        if (entry.isDir() && !entry.isSymLink()) {
            if (!m_job->m_checkBox_UpdateMissingDirectories)
                continue;
            catchUp();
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
            const mode_t wanted = entry.mode();
            if (!isTestRun() && !takeSourceGroup(this, path, destination, wanted)) {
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
        }
        const FsSeen *expected = replacing ? &ownExpected : nullptr;
        // A real run's copy tests these itself: it needs its directory,
        // copies only a regular file or a link to one, and a new file never
        // takes a taken name.
        if (!refused && isTestRun()) {
            refused = plannedKindAt(this, parentOf(destination)) != Kind::Directory
                      || !writableInTestRun(this, parentOf(destination), true)
                      || !isRegularFile(this, path)
                      || (!replace && plannedKindAt(this, destination) != Kind::Missing);
        }
        if (refused) {
            catchUp();
            m_logFile->addLine(tr("Error while copying : "), destination);
            m_failedCopies.insert(entry);
            continue;
        }
        // The copy gets the explored permissions and its source's time
        // before it takes its name: its "Fixing permissions" line needs no
        // further call.
        const int mode = int(FsCopy::madeMode(entry.mode()));
        // A read-only directory is opened around each copy, by this thread.
        const bool readOnly = guard.isReadOnly(parentOf(destination));
        if (parallel && !readOnly && !parallel->shortOfDescriptors()
            && entry.size() <= ParallelCopies::smallFileLimit
            && parallel->add(entry, path, destination, replace, mode, expected))
            continue;
        catchUp();
        FsStamp seen;
        bool copied;
        {
            // Opened around the copy's creation and its naming, not while
            // its bytes are written.
            OpenedForChange open(this, readOnly ? parentOf(destination) : QString(), true);
            copied = copyPrimitive(this, path, destination, replace, &seen, mode,
                                   entry.isFile() && !entry.isSymLink(), expected, open.switcher());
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
        m_logFile->addLine(tr("Fixing permissions : "), destination);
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
            const QString destination = mapPath(source, fromRoot, toRoot);
            QByteArray rel;
            FsTree *tree = treeOf(destination, &rel);
            if (d.deferred && kindAt(this, destination) == Kind::Directory
                && !(tree && tree->setMode(rel, FsCopy::madeMode(d.mode))))
                m_logFile->addLine(tr("Error while fixing permissions : "), destination);
            setModificationDate(source, destination);
        }
    }
}
