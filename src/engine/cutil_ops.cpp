// The operations of the engine that change the disk: the six primitives
// and the list operations that call them.
//
// Every primitive makes one file-system call and writes one line to the run
// log. In a test run (check state other than 2) it writes the line that the
// real run would write, given the changes the test run has named before,
// and touches nothing.
//
// Every call goes through the job's held roots (fstree.h): relative to the
// descriptor of its directory, each level of which was opened without
// following a link. What the copy guarantees:
// - a file is written as an unnamed file in its destination directory (or
//   under a hidden name where the file system has no unnamed files), given
//   its source's permissions and modification time, and only then takes its
//   name, so a file that exists under its real name is always complete, and
//   a failed or stopped update leaves the old file as it was;
// - a stop request is honoured between the chunks of a large file;
// - only regular files (or links to them) are copied: a FIFO, a socket or a
//   device would block or never end;
// - nothing is written, and no permission set, through a link inside the
//   destination tree;
// - nobody reads a copy who could not read its source: another user's link
//   is followed only as he could follow it, a copy never takes a group its
//   source did not give access to, and a folder of Where of a third user
//   takes no copies (fstree.h, ownedByAnother); no copy is setuid or setgid, and a
//   folder keeps its sticky bit (FsCopy::madeMode).
//
// Once a line of the run log could not be written, every primitive refuses
// to act: a change the log does not record must not happen.
#include "cutil.h"

#include "cjobstatic.h"
#include "clogfile.h"
#include "contentcompare.h"
#include "copyqueue.h"
#include "pathtree.h"

#include <QHash>
#include <QVector>

#include <deque>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QFile::Permissions userFlags =
    QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;

const struct { mode_t bit; QFile::Permission permission; } permissionBits[] = {
    {S_IRUSR, QFile::ReadOwner}, {S_IWUSR, QFile::WriteOwner}, {S_IXUSR, QFile::ExeOwner},
    {S_IRGRP, QFile::ReadGroup}, {S_IWGRP, QFile::WriteGroup}, {S_IXGRP, QFile::ExeGroup},
    {S_IROTH, QFile::ReadOther}, {S_IWOTH, QFile::WriteOther}, {S_IXOTH, QFile::ExeOther},
};

mode_t modeOf(QFile::Permissions permissions)
{
    mode_t mode = 0;
    for (const auto &b : permissionBits) {
        if (permissions & b.permission)
            mode |= b.bit;
    }
    return mode;
}

// The kind of what lies at path, links not followed. Blocked: a level above
// it is a link or not a directory, so it cannot be reached.
enum class Kind { Missing, Directory, Link, Other, Blocked };

Kind kindAt(CUtil *util, const QString &path)
{
    QByteArray rel;
    FsTree *tree = util->treeOf(path, &rel);
    if (!tree)
        return Kind::Blocked;
    struct stat st;
    const FsResult looked = tree->stat(rel, &st, false);
    if (!looked)
        return looked.error == ENOENT ? Kind::Missing : Kind::Blocked;
    if (S_ISLNK(st.st_mode))
        return Kind::Link;
    if (S_ISDIR(st.st_mode))
        return Kind::Directory;
    return Kind::Other;
}

// What path (a link at the last level followed) is; false when it cannot
// be looked at.
bool statFollowing(CUtil *util, const QString &path, struct stat *st)
{
    QByteArray rel;
    FsTree *tree = util->treeOf(path, &rel);
    return tree && tree->stat(rel, st, true);
}

// "dir/name" without a doubled "/" when dir is the file-system root.
QString joined(const QString &dir, const QString &name)
{
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

// Everything after the last "/".
QString nameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Everything before the last "/" ("/" for an entry of the file-system root).
QString parentOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// The kind of what lies at path once the changes that a test run has named
// so far are made: a directory it says it made is there, what it says it
// removed is not. In a real run, kindAt.
Kind plannedKindAt(CUtil *util, const QString &path)
{
    if (!util->isTestRun())
        return kindAt(util, path);
    // Made after it was removed, if at all; a directory the run makes holds
    // only what the run puts there.
    if (util->m_madeDirs.contains(path))
        return Kind::Directory;
    if (util->m_removed.contains(path) || util->m_madeDirs.contains(parentOf(path)))
        return Kind::Missing;
    return kindAt(util, path);
}

// Whether a real run could add or remove a name in the directory at dir
// (for a test run): one the test run says it makes is the run's own; an
// existing one must let the program's user write into it, or, with
// ownerOpens, be that user's (a real run opens it, see OpenedForChange).
bool writableInTestRun(CUtil *util, const QString &dir, bool ownerOpens)
{
    if (util->m_madeDirs.contains(dir))
        return true;
    QByteArray rel;
    FsTree *tree = util->treeOf(dir, &rel);
    const int fd = tree ? tree->dirFd(rel).fd : -1;
    if (fd < 0)
        return false;
    const FsResult writable = FsTree::canChange(fd);
    if (writable)
        return true;
    struct stat st;
    return ownerOpens && writable.error == EACCES && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid();
}

// Whether the directory dir of Where belongs to a user other than the one
// running the job and the owner of its twin in What: what went into it
// would be his to read (his folder, his group, his setgid bit), though its
// source may have been kept from him by a folder above it, so nothing goes
// in. One the run makes is its own. (What is not held to it: Where keeps
// no owners, so the folders a Synchro copies back into would all be
// another's.)
bool ownedByAnother(CUtil *util, const QString &dir)
{
    if (util->m_madeDirs.contains(dir))
        return false;
    QByteArray rel;
    FsTree *tree = util->treeOf(dir, &rel);
    struct stat st;
    if (tree != &util->m_whereTree || !tree->stat(rel, &st, false) || !S_ISDIR(st.st_mode)
        || st.st_uid == ::geteuid())
        return false;
    FsTree *twinTree = util->treeOf(CUtil::mapPath(dir, util->m_whereToBackup, util->m_whatToBackup), &rel);
    struct stat twin;
    return !twinTree || !twinTree->stat(rel, &twin, false) || twin.st_uid != st.st_uid;
}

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

// Whether a real run could change the mode or time of what lies at path
// (for a test run): only its owner, or root, may; what is not there yet is
// the run's own.
bool ownedInTestRun(CUtil *util, const QString &path)
{
    QByteArray rel;
    FsTree *tree = util->treeOf(path, &rel);
    struct stat st;
    return ::geteuid() == 0 || !tree || !tree->stat(rel, &st, false) || st.st_uid == ::geteuid();
}

// Whether the directory at path holds nothing but what a test run has said
// it removes (the engine's hidden files among them, where the job removes
// them: in a tree it copies into).
bool emptyAfterTestRemovals(CUtil *util, const QString &path)
{
    QByteArray rel;
    FsTree *tree = util->treeOf(path, &rel);
    QList<QByteArray> names;
    if (!tree || !tree->readNames(rel, &names))
        return false; // nothing known about it: taken as not empty
    for (const QByteArray &name : std::as_const(names)) {
        if (!util->m_removed.contains(joined(path, FsName::decode(name))))
            return false;
    }
    return true;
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

// Whether path is one of paths or lies below one of them.
bool atOrBelowAny(const QString &path, const QSet<QString> &paths)
{
    if (paths.isEmpty())
        return false;
    if (paths.contains(path))
        return true;
    for (qsizetype i = path.indexOf(QLatin1Char('/'), 1); i > 0; i = path.indexOf(QLatin1Char('/'), i + 1)) {
        if (paths.contains(path.left(i)))
            return true;
    }
    return false;
}

// Whether path (a link followed) is a regular file.
bool isRegularFile(CUtil *util, const QString &path)
{
    struct stat st;
    return statFollowing(util, path, &st) && S_ISREG(st.st_mode);
}

// Whether path is root or lies below it.
bool isUnder(const QString &path, const QString &root)
{
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == root || (path.startsWith(root) && path.at(root.size()) == QLatin1Char('/'));
}

// Whether two files hold the same bytes, both read through the held trees
// and neither through a link. firstSeen receives the stamp of the first as
// it was opened, before its bytes were read.
ContentCompare::Result compareContents(CUtil *util, const QString &first, const QString &second,
                                       FsStamp *firstSeen)
{
    QByteArray firstRel;
    QByteArray secondRel;
    FsTree *firstTree = util->treeOf(first, &firstRel);
    FsTree *secondTree = util->treeOf(second, &secondRel);
    if (!firstTree || !secondTree)
        return ContentCompare::Result::Unreadable;
    struct stat st;
    const int a = firstTree->openRead(firstRel, &st, false).fd;
    if (a < 0)
        return ContentCompare::Result::Unreadable;
    *firstSeen = FsStamp::of(st);
    const int b = secondTree->openRead(secondRel, &st, false).fd;
    if (b < 0) {
        ::close(a);
        return ContentCompare::Result::Unreadable;
    }
    const ContentCompare::Result result =
        ContentCompare::compareOpen(a, b, util->m_canceled, [util] { return util->isStoppedQuick(); });
    ::close(a);
    ::close(b);
    return result;
}

// The copy primitive, for a new file or, with replace, over the file the
// comparison paired with the source. The lines are those of any copy; a
// copy stopped by the user writes none. seen, when given, receives the
// stamp of the source as a real copy read it. mode: the permission bits the
// copy gets (-1: those madeMode keeps of the source's); knownRegular: the source was explored as a
// regular file, not a link.
bool copyPrimitive(CUtil *util, const QString &source, const QString &destination, bool replace,
                   FsStamp *seen = nullptr, int mode = -1, bool knownRegular = false,
                   const FsSeen *expected = nullptr, const std::function<void(bool)> &writable = {})
{
    if (util->logFailed())
        return false;
    if (util->isTestRun()) {
        // The real copy opens the source for reading.
        QByteArray rel;
        FsTree *tree = util->treeOf(source, &rel);
        QByteArray name;
        const int dir = tree ? tree->parentFd(rel, &name).fd : -1;
        const bool ok = dir >= 0 && ::faccessat(dir, name.constData(), R_OK, 0) == 0
                        && FsTree::linkOwnerMayRead(dir, name.constData());
        util->m_logFile->addLine(ok ? CUtil::tr("Copying : ") : CUtil::tr("Error while copying : "),
                                 destination);
        return ok;
    }
    QByteArray fromRel;
    QByteArray toRel;
    FsTree *from = util->treeOf(source, &fromRel);
    FsTree *to = util->treeOf(destination, &toRel);
    FsCopy::Result result = FsCopy::Result::Failed;
    if (from && to && !toRel.isEmpty()) {
        QByteArray toParent = toRel;
        toParent.truncate(qMax<qsizetype>(0, toRel.lastIndexOf('/')));
        const auto inPlace = [to, &toParent] { return to->stillAt(toParent); };
        // Each directory on a descriptor of the copy's own: a lookup made
        // meanwhile (the other directory's, the look before the naming) may
        // close the trees' cached ones, and their numbers go to other
        // directories. Out of descriptors: once more with fewer held.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QByteArray fromName;
            QByteArray toName;
            const FsResult fromOpened = from->ownParentFd(fromRel, &fromName);
            const FsResult toOpened = fromOpened ? to->ownParentFd(toRel, &toName) : fromOpened;
            const int fromDir = fromOpened.fd;
            const int toDir = toOpened.fd;
            int error = toOpened.error;
            if (toDir >= 0) {
                const FsCopy::Outcome outcome =
                    FsCopy::copyAt(fromDir, fromName.constData(), toDir, toName.constData(), replace,
                                   [util] { return util->isStoppedQuick(); }, mode, knownRegular, seen, expected,
                                   inPlace, writable);
                result = outcome.result;
                error = outcome.error;
                ::close(toDir);
            }
            if (fromDir >= 0)
                ::close(fromDir);
            if (result != FsCopy::Result::Failed || !FsTree::outOfDescriptors(error) || attempt > 0
                || !util->relieveDescriptors())
                break;
        }
    }
    if (result == FsCopy::Result::Stopped)
        return false;
    const bool ok = result == FsCopy::Result::Done;
    util->m_logFile->addLine(ok ? CUtil::tr("Copying : ") : CUtil::tr("Error while copying : "),
                             destination);
    return ok;
}

// Archives the Where file at path by moving it to archiveCopy, in one step
// within Where, with the line its copy would have; a real run only. False,
// with nothing changed and no line, when it cannot be moved: a link (its
// archive holds what it leads to), a file with other names (its archive
// must not change with them), one on another file system than its archive
// (a volume mounted inside Where) or any failed move. The caller then
// copies it and removes it.
bool moveIntoArchive(CUtil *util, const QString &path, const QString &archiveCopy)
{
    if (util->logFailed())
        return false;
    QByteArray fromRel;
    QByteArray toRel;
    FsTree *tree = util->treeOf(path, &fromRel);
    if (!tree || tree != util->treeOf(archiveCopy, &toRel) || fromRel.isEmpty() || toRel.isEmpty())
        return false;
    if (util->isTestRun()) {
        // The real run's move: a regular file with one name, on the
        // archive's volume, and both folders open to a change (a rename
        // reads nothing, so the file itself may be unreadable).
        struct stat st;
        struct stat archive;
        const QString archiveParent = parentOf(archiveCopy);
        QByteArray archiveRel;
        FsTree *archiveTree = nullptr;
        // The nearest level of the archive's path that stands already
        // tells its volume (the archive folder may be one the run makes).
        for (QString level = archiveParent; !archiveTree; level = parentOf(level)) {
            archiveTree = util->treeOf(level, &archiveRel);
            if (!archiveTree)
                return false;
            if (!archiveTree->stat(archiveRel, &archive, false)) {
                if (archiveRel.isEmpty())
                    return false;
                archiveTree = nullptr;
            }
        }
        if (!tree->stat(fromRel, &st, false) || !S_ISREG(st.st_mode) || st.st_nlink != 1
            || st.st_dev != archive.st_dev || !writableInTestRun(util, parentOf(path), false)
            || !writableInTestRun(util, archiveParent, false))
            return false;
    } else if (!tree->moveFile(fromRel, toRel)) {
        return false;
    }
    // Goes out with the lines that follow it (removeOrArchive).
    util->m_logFile->addLineLater(CUtil::tr("Copying : "), archiveCopy);
    return true;
}

// A directory that the program's user owns but may not write into (its
// mode was copied from a read-only source directory by an earlier run, or
// the user made it so), opened for one change made in it and given its
// mode back at once: a run stopped or killed at any moment leaves it as the
// user left it, but for the change in progress. Nothing in a test run, nor
// for a directory the user may write into or does not own.
class OpenedForChange
{
public:
    // later: the directory is opened only by open(), and may be opened and
    // closed again around each of several changes (a copy's creation and its
    // naming, not the writing of its bytes between them).
    OpenedForChange(CUtil *util, const QString &dir, bool later = false)
    {
        if (dir.isEmpty() || util->isTestRun())
            return;
        QByteArray rel;
        FsTree *tree = util->treeOf(dir, &rel);
        const int fd = tree ? tree->dirFd(rel).fd : -1;
        if (!needsOpening(fd, &m_mode))
            return;
        m_tree = tree;
        m_rel = rel;
        if (!later)
            open();
    }
    ~OpenedForChange() { close(); }
    OpenedForChange(const OpenedForChange &) = delete;
    OpenedForChange &operator=(const OpenedForChange &) = delete;
    bool opened() const { return m_open; }
    void open()
    {
        if (m_tree && !m_open)
            m_open = m_tree->setMode(m_rel, m_mode | S_IRWXU).ok();
    }
    void close()
    {
        if (m_open)
            m_tree->setMode(m_rel, m_mode);
        m_open = false;
    }
    // open() or close(), for a copy (FsCopy::copyAt).
    std::function<void(bool)> switcher()
    {
        if (!m_tree)
            return {};
        return [this](bool on) { on ? open() : close(); };
    }

    // Whether the directory fd is one the user owns but may not change;
    // mode receives its permission bits.
    static bool needsOpening(int fd, mode_t *mode)
    {
        if (fd < 0)
            return false;
        const FsResult writable = FsTree::canChange(fd);
        if (writable || writable.error != EACCES)
            return false;
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            return false;
        *mode = st.st_mode & 07777;
        return true;
    }

private:
    FsTree *m_tree = nullptr;
    QByteArray m_rel;
    mode_t m_mode = 0;
    bool m_open = false;
};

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
        p.path = path;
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
        QString path;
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
            m_util->m_failedCopies.insert(p.path);
            break;
        case FsCopy::Result::Failed:
            m_util->m_logFile->addLine(CUtil::tr("Error while copying : "), p.destination);
            m_util->m_failedCopies.insert(p.path);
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

// ---- Primitives ------------------------------------------------------------

bool CUtil::copyFile(QString source, QString destination)
{
    return copyPrimitive(this, source, destination, false);
}

bool CUtil::makeDir(QDir directory, QString name, bool archive)
{
    const QString path = joined(directory.absolutePath(), name);
    if (logFailed())
        return false;
    if (isTestRun()) {
        // Made only into a directory that is there, under a free name.
        const bool ok = plannedKindAt(this, directory.absolutePath()) == Kind::Directory
                        && plannedKindAt(this, path) == Kind::Missing
                        && writableInTestRun(this, directory.absolutePath(), true);
        if (ok)
            m_madeDirs.insert(path);
        m_logFile->addLine(ok ? tr("Creating : ") : tr("Error while creating : "), path);
        return ok;
    }
    QByteArray rel;
    FsTree *tree = treeOf(path, &rel);
    const bool ok = tree && !rel.isEmpty() && tree->makeDir(rel, archive ? 0700 : 0777);
    if (ok)
        m_madeDirs.insert(path);
    if (ok && archive)
        noteArchiveDirectory(path);
    m_logFile->addLine(ok ? tr("Creating : ") : tr("Error while creating : "), path);
    return ok;
}

bool CUtil::makePath(QDir directory, QString relativePath)
{
    const QString base = directory.absolutePath();
    const QString path = joined(base, relativePath);
    if (logFailed())
        return false;
    if (isTestRun()) {
        bool ok = plannedKindAt(this, base) == Kind::Directory;
        QString level = base;
        for (const QString &name : relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            if (!ok)
                break;
            level = joined(level, name);
            const Kind kind = plannedKindAt(this, level);
            if (kind == Kind::Missing && !writableInTestRun(this, parentOf(level), false))
                ok = false;
            else if (kind == Kind::Missing)
                m_madeDirs.insert(level);
            else
                ok = kind == Kind::Directory;
        }
        m_logFile->addLine(ok ? tr("Creating : ") : tr("Error while creating : "), path);
        return ok;
    }
    // Makes every missing level. Every level found must be a real
    // directory: a link among them would carry what is put there somewhere
    // else, so it is neither followed nor made through.
    bool ok = kindAt(this, base) == Kind::Directory;
    QString level = base;
    const QStringList names = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; ok && i < names.size(); ++i) {
        level = joined(level, names.at(i));
        QByteArray rel;
        FsTree *tree = treeOf(level, &rel);
        Kind kind = kindAt(this, level);
        const bool archive = isInArchives(level);
        if (kind == Kind::Missing && tree && tree->makeDir(rel, archive ? 0700 : 0777)) {
            kind = Kind::Directory;
            if (archive)
                noteArchiveDirectory(level);
        } else if (kind == Kind::Missing)
            kind = kindAt(this, level); // made meanwhile by someone else
        ok = kind == Kind::Directory;
    }
    m_logFile->addLine(ok ? tr("Creating : ") : tr("Error while creating : "), path);
    return ok;
}

// One removal: in a test run the checks that tell whether the real run
// could make it, else the call through the held tree; one line either way.
bool CUtil::removePrimitive(const QString &path, const QString &parent, bool directory)
{
    if (logFailed())
        return false;
    bool ok;
    if (isTestRun()) {
        // Only an empty directory goes; a read-only one the user owns is
        // opened for it.
        ok = (!directory || emptyAfterTestRemovals(this, path))
             && writableInTestRun(this, parent, true);
        if (ok)
            m_removed.insert(path);
    } else {
        QByteArray rel;
        FsTree *tree = treeOf(path, &rel);
        FsNameDropped dropped;
        auto remove = [&] { return directory ? tree->removeDir(rel) : tree->removeFile(rel, &dropped); };
        const FsResult removed = tree && !rel.isEmpty() ? remove() : FsResult();
        ok = removed.ok();
        // A directory the user owns but may not change is opened around
        // the removal, as around a copy.
        if (!ok && removed.error == EACCES) {
            OpenedForChange open(this, parent);
            ok = open.opened() && remove();
        }
        if (ok && dropped.valid)
            noteOwnChange(quint64(dropped.ino), dropped.before, dropped.after);
        if (ok && type() == Mirror)
            m_removed.insert(path);
    }
    m_logFile->addLine(ok ? tr("Deleting : ") : tr("Error while deleting : "), path);
    return ok;
}

void CUtil::noteOwnChange(quint64 ino, const struct timespec &before, const struct timespec &after)
{
    m_ownChangeTimes.insert(OwnChangeKey{ino, qint64(before.tv_sec), quint32(before.tv_nsec)}, after);
}

struct timespec CUtil::withOwnChanges(quint64 ino, struct timespec ctime) const
{
    // One step for every name the job removed from it, from the change
    // time it was seen with.
    for (int steps = 0; steps < 64 && !m_ownChangeTimes.isEmpty(); ++steps) {
        const auto next = m_ownChangeTimes.constFind(OwnChangeKey{ino, qint64(ctime.tv_sec), quint32(ctime.tv_nsec)});
        if (next == m_ownChangeTimes.constEnd())
            break;
        ctime = next.value();
    }
    return ctime;
}

bool CUtil::removeDir(QDir directory, QString name)
{
    return removePrimitive(joined(directory.absolutePath(), name), directory.absolutePath(), true);
}

bool CUtil::removeFile(QString path)
{
    return removePrimitive(path, parentOf(path), false);
}

bool CUtil::setPermissions(QString path, QFile::Permissions permissions)
{
    // The *User flags describe the user running the program, not the file,
    // and would otherwise add owner bits.
    return setMode(path, modeOf(permissions & ~userFlags));
}

bool CUtil::setMode(QString path, mode_t mode)
{
    if (logFailed())
        return false;
    if (isTestRun()) {
        const bool ok = ownedInTestRun(this, path);
        m_logFile->addLine(ok ? tr("Fixing permissions : ") : tr("Error while fixing permissions : "),
                           path);
        return ok;
    }
    // A link is never followed: its target may lie outside the tree.
    QByteArray rel;
    FsTree *tree = treeOf(path, &rel);
    const bool ok = tree && tree->setMode(rel, FsCopy::madeMode(mode));
    m_logFile->addLine(ok ? tr("Fixing permissions : ") : tr("Error while fixing permissions : "),
                       path);
    return ok;
}

// ---- List operations -------------------------------------------------------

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
        if (m_kindMismatches.contains(path) || m_whatArchives.contains(path)) {
            catchUp();
            m_logFile->addLine(tr("Error while copying : "), destination);
            m_failedCopies.insert(path);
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
                m_failedCopies.insert(path);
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
        const auto replacing = replace ? m_replacing.constFind(path) : m_replacing.constEnd();
        FsSeen ownExpected;
        if (replacing != m_replacing.constEnd()) {
            ownExpected = replacing.value();
            ownExpected.ctime = withOwnChanges(quint64(ownExpected.ino), ownExpected.ctime);
        }
        const FsSeen *expected = replacing == m_replacing.constEnd() ? nullptr : &ownExpected;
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
            m_failedCopies.insert(path);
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
            m_failedCopies.insert(path);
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

// A directory, or a link to one, of a removal list. Removing a directory
// never removes a link, so a link stays, with the line the real run writes,
// in a test run too.
void CUtil::removeDirectoryEntry(const EngineEntry &entry)
{
    const QString path = entry.absoluteFilePath();
    // Nor is a directory that could not be listed: nothing is known of what
    // it holds.
    bool unlistable = false;
    for (const QStringList &paths : std::as_const(m_unlistable))
        unlistable = unlistable || paths.contains(path);
    if (entry.isSymLink() || unlistable) {
        m_logFile->addLine(tr("Error while deleting : "), path);
        return;
    }
    removeDir(QDir(parentOf(path)), nameOf(path));
}

// Drops the explored root, which therefore stays, and removes the rest.
void CUtil::removeAll(QList<EngineEntry> *list)
{
    if (!list->isEmpty()) {
        list->removeFirst();
        if (list == m_whatList && !m_whatTwins.isEmpty())
            m_whatTwins.removeFirst();
    }
    if (isStopped())
        return;
    setCurrentStep(tr("deleting"));
    removeEntries(list);
}

// Removes every listed entry, last to first, so that the content of a
// directory goes before the directory. A Move job removes a What file only
// when Where is known to hold its content.
void CUtil::removeEntries(QList<EngineEntry> *list)
{
    if (list->isEmpty() || isStopped())
        return;

    const bool move = type() == Move;
    // For a Move job, per file: -1 no removal, else the position in
    // m_whereList of the twin whose bytes must equal the file's, or
    // m_whereList->size() when the file was copied in this job.
    QVector<qsizetype> twinOf;
    if (move) {
        // Where holds a What file's content when the file was copied in this
        // job (a test run's copy counts), or when it paired with a Where file
        // (not a link) of the same size and, within the tolerance, the same
        // date, and the two hold the same bytes. Any other file stays.
        // The twins are the comparison's, in the list's order; a list
        // that is not the compared one has none.
        const bool twinsKnown = list == m_whatList && m_whatTwins.size() == list->size();
        twinOf.fill(-1, list->size());
        qint64 total = 0;
        for (qsizetype i = 0; i < list->size(); ++i) {
            const EngineEntry &entry = list->at(i);
            if (entry.isDir())
                continue;
            const QString path = entry.absoluteFilePath();
            // Nothing is removed unless the copies reached the disk.
            if (m_failedCopies.contains(path) || !m_copiesDurable)
                continue;
            if (m_copiedFiles.contains(entry)) {
                twinOf[i] = m_whereList->size();
            } else {
                const qsizetype twin = twinsKnown ? m_whatTwins.at(i) : -1;
                if (twin < 0 || twin >= m_whereList->size())
                    continue;
                const EngineEntry &w = m_whereList->at(twin);
                if (w.isSymLink() || !w.isFile() || w.size() != entry.size()
                    || compareDates(entry, w) != 1)
                    continue;
                twinOf[i] = twin;
            }
            total += entry.size();
        }
        // This phase counts against what it removes.
        setCounters(0, total);
    }

    const QString kept = tr("Due to the previous error, the following file has not been deleted : ");
    for (qsizetype i = list->size() - 1; i >= 0; --i) {
        if (isStopped())
            return;
        const EngineEntry &entry = list->at(i);
        const QString path = entry.absoluteFilePath();
        // One side of a pair of two kinds, or anything below it: neither
        // side is touched. Nor is what the copy step refused to put among
        // Where's archives, nor a file that is its own twin.
        if (atOrBelowAny(path, m_kindMismatches) || m_whatArchives.contains(path)
            || m_sameFiles.contains(path)) {
            m_logFile->addLine(kept, path);
            continue;
        }
        if (entry.isDir()) {
            removeDirectoryEntry(entry);
            continue;
        }
        if (m_failedCopies.contains(path) || (move && twinOf.at(i) < 0)) {
            m_logFile->addLine(kept, path);
            continue;
        }
        if (move && twinOf.at(i) == m_whereList->size() && !isTestRun() && !entry.isSymLink()) {
            // Copied in this job: it goes only while it is still the file
            // whose bytes were copied (not written to since, nor replaced).
            const auto seen = m_copiedSources.constFind(entry.name());
            if (seen == m_copiedSources.constEnd()) {
                m_logFile->addLine(kept, path);
                continue;
            }
            // Removing another name of it (a hard link) was the job's own
            // change, not the user's.
            FsStamp expected = seen.value();
            expected.ctime = withOwnChanges(quint64(expected.ino), expected.ctime);
            removeMovedFile(path, expected, entry.size());
            continue;
        }
        if (move && twinOf.at(i) == m_whereList->size() && !isTestRun()) {
            // A link copied in this job goes only while it is still the
            // link explored: an editor's save puts a new file at its name.
            removeLinkAsSeen(path, entry.seen(), entry.size());
            continue;
        }
        if (move && twinOf.at(i) < m_whereList->size()) {
            FsStamp seen;
            const ContentCompare::Result same =
                compareContents(this, path, m_whereList->at(twinOf.at(i)).absoluteFilePath(), &seen);
            if (same == ContentCompare::Result::Canceled)
                return;
            if (same != ContentCompare::Result::Same) {
                m_logFile->addLine(kept, path);
                continue;
            }
            // Nor written to while it was compared, nor since.
            if (!isTestRun()) {
                removeMovedFile(path, seen, entry.size());
                continue;
            }
        }
        if (removeFile(path))
            addDone(entry.size());
    }
}

// The held directory of path's folder, its whole path from the root
// checked, and path's last name; -1 when the folder is not in its place.
int CUtil::parentInPlaceOf(const QString &path, QByteArray *name)
{
    QByteArray rel;
    FsTree *tree = treeOf(path, &rel);
    return tree && !rel.isEmpty() ? tree->parentInPlace(rel, name).fd : -1;
}

// Removes the What file at path for a Move job only while it holds the
// bytes that went to Where: it must still be the file expected (as it was
// read), and a write that comes between that look and the removal puts it
// back under its name.
bool CUtil::removeMovedFile(const QString &path, const FsStamp &expected, qint64 size)
{
    const QString kept = tr("Due to the previous error, the following file has not been deleted : ");
    if (logFailed())
        return false;
    // A read-only folder the user owns is opened around the removal (and a
    // putting back), as around a copy.
    OpenedForChange open(this, parentOf(path));
    QByteArray name;
    const int dir = parentInPlaceOf(path, &name);
    struct stat before;
    const int fd = dir < 0 ? -1 : FsTree::openReadAt(dir, name.constData(), &before, false);
    if (fd < 0 || FsStamp::of(before) != expected) {
        if (fd >= 0)
            ::close(fd);
        m_logFile->addLine(kept, path);
        return false;
    }
    // The name must still lead to that file when it goes.
    struct stat named;
    if (::fstatat(dir, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_ino != before.st_ino
        || named.st_dev != before.st_dev) {
        ::close(fd);
        m_logFile->addLine(kept, path);
        return false;
    }
    if (::unlinkat(dir, name.constData(), 0) != 0) {
        ::close(fd);
        m_logFile->addLine(tr("Error while deleting : "), path);
        return false;
    }
    // The removal itself moves the change time on: the size and the
    // modification time tell whether it was written to since the look
    // above.
    struct stat after;
    const bool asLooked = ::fstat(fd, &after) == 0 && after.st_size == before.st_size
                          && after.st_mtim.tv_sec == before.st_mtim.tv_sec
                          && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
    if (!asLooked) {
        // Written to meanwhile: back under its name.
        const bool back = FsCopy::putBack(fd, dir, name.constData());
        ::close(fd);
        m_logFile->addLine(back ? kept : tr("Error while deleting : "), path);
        return false;
    }
    // Its other names see the change time this removal gave it.
    if (after.st_nlink > 0)
        noteOwnChange(quint64(after.st_ino), before.st_ctim, after.st_ctim);
    ::close(fd);
    m_logFile->addLine(tr("Deleting : "), path);
    addDone(size);
    return true;
}

bool CUtil::removeLinkAsSeen(const QString &path, const FsSeen &expected, qint64 size)
{
    if (logFailed())
        return false;
    OpenedForChange open(this, parentOf(path));
    QByteArray name;
    const int dir = parentInPlaceOf(path, &name);
    struct stat st;
    if (dir < 0 || ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)
        || !expected.matches(st)) {
        m_logFile->addLine(tr("Due to the previous error, the following file has not been deleted : "), path);
        return false;
    }
    const bool ok = ::unlinkat(dir, name.constData(), 0) == 0;
    m_logFile->addLine(ok ? tr("Deleting : ") : tr("Error while deleting : "), path);
    if (ok)
        addDone(size);
    return ok;
}

// The Mirror deletion phase over the Where-only entries, archiving files
// first when the job asks for it. Archives are never touched.
void CUtil::removeOrArchive(QList<EngineEntry> *list)
{
    if (list->isEmpty() || isStopped())
        return;
    // However the phase ends, what was archived gets its modes.
    struct Finish
    {
        CUtil *util;
        ~Finish() { util->finishArchiveDirs(); }
    } finish{this};
    for (int i = list->size() - 1; i >= 0; --i) {
        if (isStopped())
            return;
        const EngineEntry &entry = list->at(i);
        const QString path = entry.absoluteFilePath();
        if (isInArchives(path))
            continue;
        if (entry.isDir()) {
            if (m_job->m_checkBox_DeleteDirectories)
                removeDirectoryEntry(entry);
            continue;
        }
        if (!m_job->m_checkBox_DeleteFiles)
            continue;
        if (m_job->m_checkBox_Archive) {
            // Only a regular file (or a link to one) can be copied: for
            // anything else no archive folder is made, in a test run too. A
            // file explored as a regular file is not looked at again here:
            // the move or the copy looks at it before it touches it.
            const bool copyable = (entry.isFile() && !entry.isSymLink()) || isRegularFile(this, path);
            const bool free = !copyable || claimArchiveFolder();
            const QString archiveCopy = m_archivePath + relativePath(path, m_whereToBackup);
            if (!copyable)
                m_logFile->addLine(tr("Error while copying : "), archiveCopy);
            if (!free)
                m_logFile->addLine(tr("Error while creating : "), m_archivePath);
            // Moved into the archive where it can be, else copied there and
            // removed; the lines are the same.
            bool moved = false;
            FsStamp copied;
            const bool archived =
                copyable && free && makeArchiveFolder() && makeArchiveDirs(parentOf(path))
                && ((moved = moveIntoArchive(this, path, archiveCopy))
                    || copyPrimitive(this, path, archiveCopy, false, &copied));
            if (!moved && !isTestRun()) {
                m_archiveFolderReady.clear();
                m_archiveParentReady.clear();
            }
            if (!archived) {
                if (isCanceled())
                    return; // the archive copy was stopped: nothing changed
                m_logFile->addLine(
                    tr("Due to the previous error, the following file has not been deleted : "),
                    path);
                continue;
            }
            m_logFile->addLineLater(tr("Archiving : "), path);
            if (moved) {
                // Gone from its place already: the line of its removal.
                if (logFailed())
                    return;
                m_logFile->addLine(tr("Deleting : "), path);
                if (type() == Mirror)
                    m_removed.insert(path);
                addDone(entry.size());
                continue;
            }
            if (!isTestRun()) {
                // Copied: the name goes only while it is still what was
                // copied (a link: still that link), as a Move removes.
                const bool removed = entry.isSymLink() ? removeLinkAsSeen(path, entry.seen(), entry.size())
                                                       : removeMovedFile(path, copied, entry.size());
                if (removed && type() == Mirror)
                    m_removed.insert(path);
                continue;
            }
        }
        if (removeFile(path))
            addDone(entry.size());
    }
}

// Makes below the job's archive folder the directories that lie between
// Where and parentPath. Every level must be a real directory.
bool CUtil::makeArchiveDirs(QString parentPath)
{
    if (parentPath == m_archiveParentReady)
        return true;
    const QStringList names =
        relativePath(parentPath, m_whereToBackup).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString base = m_archivePath;
    for (const QString &name : names) {
        const QString candidate = joined(base, name);
        if (plannedKindAt(this, candidate) != Kind::Directory && !makeDir(QDir(base), name, true))
            return false;
        base = candidate;
    }
    m_archiveParentReady = parentPath;
    return true;
}

// The archive folder's path made, with its line, before every file archived;
// the folder is looked at until it has been found standing once.
bool CUtil::makeArchiveFolder()
{
    if (m_archiveFolderReady.isEmpty()) {
        const QDir where(m_whereToBackup);
        const QString relative = m_archivesDirName + QLatin1Char('/') + m_archiveName;
        if (!makePath(where, relative))
            return false;
        m_archiveFolderReady = joined(where.absolutePath(), relative);
        return true;
    }
    if (logFailed())
        return false;
    // Nothing made: the line goes out with the next one.
    m_logFile->addLineLater(tr("Creating : "), m_archiveFolderReady);
    return true;
}

bool CUtil::claimArchiveFolder()
{
    if (m_archiveClaimed)
        return m_archiveFree;
    m_archiveClaimed = true;
    QByteArray rel;
    FsTree *tree = treeOf(m_archivesRoot, &rel);
    if (!tree || logFailed())
        return true;
    Kind kind = plannedKindAt(this, m_archivesRoot);
    if (kind == Kind::Missing && !isTestRun()) {
        if (tree->makeDir(rel, 0700)) {
            noteArchiveDirectory(m_archivesRoot);
            kind = Kind::Directory;
        } else {
            kind = kindAt(this, m_archivesRoot); // made meanwhile by someone else
        }
    }
    if (kind != Kind::Directory && !(kind == Kind::Missing && isTestRun()))
        return true; // makePath names the failure
    const QString base = m_archiveName;
    for (int n = 1; n <= 1000; ++n) {
        const QString name = n == 1 ? base : base + QLatin1Char('_') + QString::number(n);
        const QString path = m_archivesRoot + QLatin1Char('/') + name;
        bool taken;
        bool made = false;
        if (isTestRun()) {
            taken = plannedKindAt(this, path) != Kind::Missing;
        } else {
            const FsResult making = treeOf(path, &rel) == tree ? tree->makeDir(rel, 0700) : FsResult();
            made = making.ok();
            taken = making.error == EEXIST;
        }
        if (taken)
            continue;
        m_archiveName = name;
        m_archivePath = path;
        if (made)
            noteArchiveDirectory(path);
        return true;
    }
    m_archiveFree = false;
    return false;
}

void CUtil::noteArchiveDirectory(const QString &path)
{
    // The archive folder and the archives folder stand for Where itself.
    const QString twin = path.startsWith(m_archivePath + QLatin1Char('/'))
                             ? (m_whereToBackup == QLatin1String("/") ? QString() : m_whereToBackup)
                                   + path.mid(m_archivePath.size())
                             : m_whereToBackup;
    QByteArray rel;
    FsTree *tree = treeOf(twin, &rel);
    struct stat st;
    const bool known = tree == &m_whereTree && tree->stat(rel, &st, false) && S_ISDIR(st.st_mode);
    m_archiveDirs.append({path, known ? FsCopy::madeMode(st.st_mode) : mode_t(0700)});
}

void CUtil::finishArchiveDirs()
{
    // Deepest first: a directory its owner may not search would keep the
    // ones below it from being reached.
    for (qsizetype i = m_archiveDirs.size() - 1; i >= 0; --i) {
        const ArchiveDirectory &d = m_archiveDirs.at(i);
        QByteArray rel;
        FsTree *tree = treeOf(d.path, &rel);
        if (!(tree && tree->setMode(rel, d.mode)) && !logFailed())
            m_logFile->addLine(tr("Error while fixing permissions : "), d.path);
    }
    m_archiveDirs.clear();
}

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
            for (const QString &removed : std::as_const(m_removed))
                count(removed);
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
        setMode(target, st.st_mode);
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
    for (qsizetype i = order.size() - 1; i >= 0; --i) {
        if (isStopped())
            return;
        addTotal(100);
        addDone(100);
        const QString directory = directories->path(order.at(i));
        const QString twin = mapPath(directory, fromRoot, toRoot);
        // A twin that is not a directory itself (a link, a file) is taken
        // as missing, in a test run as in a real one; one that cannot be
        // reached without passing a link is an error.
        struct stat st;
        const Kind kind = plannedKindAt(this, twin);
        if (kind == Kind::Blocked && !logFailed())
            m_logFile->addLine(tr("Error while fixing permissions : "), twin);
        // Only the owner may set a time: a test run asks as the real run.
        if (kind == Kind::Directory && statFollowing(this, directory, &st) && S_ISDIR(st.st_mode)
            && (isTestRun() ? ownedInTestRun(this, twin) : setModificationDate(directory, twin)))
            setMode(twin, st.st_mode);
    }
}
