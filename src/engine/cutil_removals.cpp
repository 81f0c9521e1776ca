// The removal steps: the entries of a list removed last to first, and a
// Move job's removals of what its copies hold.
#include "cutil_support.h"

#include "cjobstatic.h"
#include "clogfile.h"
#include "contentcompare.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace CUtilSupport;

// Whether two files hold the same bytes, both read through the held trees
// and neither through a link. firstSeen receives the stamp of the first as
// it was opened, before its bytes were read.
ContentCompare::Result CUtil::compareContents(const QString &first, const QString &second, FsStamp *firstSeen)
{
    QByteArray firstRel;
    QByteArray secondRel;
    FsTree *firstTree = treeOf(first, &firstRel);
    FsTree *secondTree = treeOf(second, &secondRel);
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
        ContentCompare::compareOpen(a, b, m_canceled, [this] { return isStoppedQuick(); });
    ::close(a);
    ::close(b);
    return result;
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
    // As removeDir(), the entry recorded with its removal.
    const QString parent = QDir(parentOf(path)).absolutePath();
    removePrimitive(joined(parent, nameOf(path)), parent, true, &entry);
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
            // Nothing is removed unless the copies reached the disk.
            if (m_failedCopies.contains(entry) || !m_copiesDurable)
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
    // A Clean's lines go out in blocks (it removes everything, and only
    // removes); the removals of the other jobs write each line at once.
    LogBlocks lines(m_logFile, type() == Clean && !isTestRun());
    for (qsizetype i = list->size() - 1; i >= 0; --i) {
        lines.changed();
        if (isStopped())
            return;
        const EngineEntry &entry = list->at(i);
        const QString path = entry.absoluteFilePath();
        // One side of a pair of two kinds, or anything below it: neither
        // side is touched. Nor is what the copy step refused to put among
        // Where's archives, nor a file that is its own twin, nor a file of
        // the user's that a run kept aside.
        if (m_kindMismatches.containsAtOrAbove(entry) || m_whatArchives.contains(entry)
            || m_sameFiles.contains(entry) || isKeptAside(entry)) {
            m_logFile->addLine(kept, path);
            continue;
        }
        if (entry.isDir()) {
            removeDirectoryEntry(entry);
            continue;
        }
        if (m_failedCopies.contains(entry) || (move && twinOf.at(i) < 0)) {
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
                compareContents(path, m_whereList->at(twinOf.at(i)).absoluteFilePath(), &seen);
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
        if (removePrimitive(path, parentOf(path), false, &entry))
            addDone(entry.size());
    }
}

bool CUtil::isKeptAside(const EngineEntry &entry)
{
    return !isRealDirectory(entry) && FsName::isKept(entry.nameBytes());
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
// read). It is first taken out of the way, renamed to a kept name that no
// writer reaches by its name and no run removes, and looked at again
// through its descriptor: only a file still as it was read is removed. One
// written to meanwhile goes back under its name; when it cannot, it stays
// under its kept name, with a line that names it. A write through a
// descriptor opened before, that comes between the last look and the
// removal, puts it back under its name.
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
    const int fd = dir < 0 ? -1 : FsTree::openReadAt(dir, name.constData(), &before, false).fd;
    // Where the volume numbers a file anew once the kernel forgets it, the
    // size and times tell alone whether it is the file read; from here on
    // the open descriptor keeps its number.
    if (fd < 0 || !FsStamp::of(before).same(expected, traitsAt(path).stableInodes)) {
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
    QByteArray aside;
    if (!FsCopy::keepAside(dir, name.constData(), name.constData(), &aside)) {
        ::close(fd);
        m_logFile->addLine(tr("Error while deleting : "), path);
        return false;
    }
    const QString asidePath = joined(parentOf(path), FsName::decode(aside));
    // The rename moves the change time on: the inode under the kept name,
    // the size and the modification time tell whether it is still the file
    // that was read.
    const auto sameContent = [&before](const struct stat &now) {
        return now.st_ino == before.st_ino && now.st_dev == before.st_dev && now.st_size == before.st_size
               && now.st_mtim.tv_sec == before.st_mtim.tv_sec && now.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
    };
    struct stat asideNow;
    struct stat now;
    const bool unchanged = ::fstatat(dir, aside.constData(), &asideNow, AT_SYMLINK_NOFOLLOW) == 0
                           && sameContent(asideNow) && ::fstat(fd, &now) == 0 && sameContent(now);
    if (!unchanged || ::unlinkat(dir, aside.constData(), 0) != 0) {
        // Changed meanwhile (or not to be removed): back under its name,
        // never over a file saved there since; else kept where it is.
        const bool back = FsCopy::renameFree(dir, aside.constData(), name.constData());
        ::close(fd);
        m_logFile->addLine(unchanged || !back ? tr("Error while deleting : ") : kept, path);
        if (!back)
            m_logFile->addLine(kept, asidePath);
        return false;
    }
    // Written to through a descriptor opened before, since the look above.
    struct stat after;
    const bool asLooked = ::fstat(fd, &after) == 0 && after.st_size == before.st_size
                          && after.st_mtim.tv_sec == before.st_mtim.tv_sec
                          && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
    if (!asLooked) {
        QByteArray keptAs;
        const bool back = FsCopy::putBack(fd, dir, name.constData(), &keptAs);
        ::close(fd);
        m_logFile->addLine(back ? kept : tr("Error while deleting : "), path);
        if (!keptAs.isEmpty())
            m_logFile->addLine(kept, joined(parentOf(path), FsName::decode(keptAs)));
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
    FsSeen asSeen = expected;
    asSeen.byInode = traitsAt(path).stableInodes;
    struct stat st;
    if (dir < 0 || ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)
        || !asSeen.matches(st)) {
        m_logFile->addLine(tr("Due to the previous error, the following file has not been deleted : "), path);
        return false;
    }
    const bool ok = ::unlinkat(dir, name.constData(), 0) == 0;
    m_logFile->addLine(ok ? tr("Deleting : ") : tr("Error while deleting : "), path);
    if (ok)
        addDone(size);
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
