// The operations of the engine that change the disk: the six primitives
// and the list operations that call them.
//
// Every primitive makes one file-system call and writes one line to the run
// log. In a test run (check state other than 2) it writes the line that
// success would write and touches nothing.
//
// What the copy guarantees:
// - a file is written under a hidden temporary name in its destination
//   directory, given its source's permissions and modification time, and only
//   then renamed to its name in one step, so a file that exists under its
//   real name is always complete, and a failed update leaves the old file as
//   it was;
// - only regular files (or links to them) are copied: a FIFO, a socket or a
//   device would block or never end;
// - nothing is written, and no permission set, through a link inside the
//   destination tree.
//
// Once a line of the run log could not be written, every primitive refuses
// to act: a change the log does not record must not happen.
#include "cutil.h"

#include "cjobstatic.h"
#include "clogfile.h"
#include "contentcompare.h"

#include <QHash>
#include <QVector>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QFile::Permissions userFlags =
    QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// The kind of what lies at path, links not followed.
enum class Kind { Missing, Directory, Link, Other };

Kind kindAt(const QString &path)
{
    struct stat st;
    if (::lstat(nativePath(path).constData(), &st) != 0)
        return Kind::Missing;
    if (S_ISLNK(st.st_mode))
        return Kind::Link;
    if (S_ISDIR(st.st_mode))
        return Kind::Directory;
    return Kind::Other;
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

bool writeAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Copies the rest of in to out: in the kernel where it can, else through a
// buffer.
bool copyContent(int in, int out, qint64 expected)
{
    qint64 copied = 0;
    bool kernelCopy = true;
    while (kernelCopy) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
        if (n > 0) {
            copied += n;
            continue;
        }
        if (n == 0 && copied >= expected)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL
            && errno != EOPNOTSUPP && errno != EBADF && errno != EPERM)
            return false;
        // Not supported here, or a file that reports a size it does not
        // deliver this way (pseudo file systems): go on with plain reads.
        kernelCopy = false;
    }
    static const ssize_t bufferSize = 1 << 20;
    QByteArray buffer(int(bufferSize), Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), size_t(bufferSize));
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (!writeAll(out, buffer.constData(), n))
            return false;
    }
}

// Puts the file at temporary under the name destination. With replace, an
// existing destination is replaced in one step (a link is replaced as a link,
// never followed); without it, an existing destination is never touched.
bool moveIntoPlace(const QByteArray &temporary, const QByteArray &destination, bool replace)
{
    if (replace)
        return ::rename(temporary.constData(), destination.constData()) == 0;
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, destination.constData(),
                    RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    // A file system without RENAME_NOREPLACE: a hard link fails when the name
    // is taken, as the rename would have.
    if (::link(temporary.constData(), destination.constData()) == 0) {
        ::unlink(temporary.constData());
        return true;
    }
    if (errno == EEXIST)
        return false;
    struct stat st;
    if (::lstat(destination.constData(), &st) == 0)
        return false;
    return ::rename(temporary.constData(), destination.constData()) == 0;
}

// Copies the regular file at source (a link is followed) to destination,
// through a hidden temporary file in the destination's directory that gets
// the source's permissions and modification time before it takes its name.
// Without replace an existing destination makes the copy fail; with it the
// destination is replaced, but never when it is a directory. On any failure
// nothing is left behind and the destination is as it was.
bool copyRegularFile(const QString &source, const QString &destination, bool replace)
{
    const QByteArray src = nativePath(source);
    const QByteArray dst = nativePath(destination);

    struct stat st;
    // Look before opening: opening a FIFO blocks, opening a device may act.
    if (::stat(src.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;

    // Without replace, the final rename refuses an existing destination by
    // itself, so only a replacement needs a look at it first.
    if (replace) {
        struct stat existing;
        if (::lstat(dst.constData(), &existing) == 0 && S_ISDIR(existing.st_mode))
            return false;
    }

    const int in = ::open(src.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (in < 0)
        return false;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    // Back to blocking reads (O_NONBLOCK is the only status flag set).
    ::fcntl(in, F_SETFL, 0);

    QByteArray temporary = nativePath(joined(parentOf(destination), QStringLiteral(".tallowmere-copy.XXXXXX")));
    const int out = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (out < 0) {
        ::close(in);
        return false;
    }

    bool ok = copyContent(in, out, qint64(st.st_size));
    ::close(in);
    if (ok)
        ok = ::fchmod(out, st.st_mode & 0777) == 0;
    if (ok) {
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1] = st.st_mtim;
        ok = ::futimens(out, times) == 0;
    }
    if (::close(out) != 0)
        ok = false;
    if (ok)
        ok = moveIntoPlace(temporary, dst, replace);
    if (!ok)
        ::unlink(temporary.constData());
    return ok;
}

// Whether path (a link followed) is a regular file.
bool isRegularFile(const QString &path)
{
    struct stat st;
    return ::stat(nativePath(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether path is root or lies below it.
bool isUnder(const QString &path, const QString &root)
{
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == root || (path.startsWith(root) && path.at(root.size()) == QLatin1Char('/'));
}

// The copy primitive, for a new file or, with replace, over the file the
// comparison paired with the source. The lines are those of any copy.
bool copyPrimitive(CUtil *util, const QString &source, const QString &destination, bool replace)
{
    if (util->logFailed())
        return false;
    if (util->isTestRun()) {
        util->m_logFile->addLine(CUtil::tr("Copying : "), destination);
        return true;
    }
    const bool ok = copyRegularFile(source, destination, replace);
    util->m_logFile->addLine(ok ? CUtil::tr("Copying : ") : CUtil::tr("Error while copying : "),
                             destination);
    return ok;
}

// Decides, directory by directory, whether the copy may write into a
// directory of the destination tree. Every level between the root and the
// directory must be a real directory (or not exist yet): a link or a file in
// the way would carry the copy out of the tree. In a real run a directory
// that the program's user owns but may not write into (its mode was copied
// from a read-only source directory by an earlier run) is opened for the
// copy and closed again by restore(). Each directory is looked at once.
class DestinationGuard
{
public:
    DestinationGuard(const QString &root, bool testRun)
        : m_root(root), m_testRun(testRun) {}
    ~DestinationGuard() { restore(); }

    bool isSafeDirectory(const QString &dir)
    {
        const auto known = m_safe.constFind(dir);
        if (known != m_safe.constEnd())
            return known.value();
        bool safe = true;
        if (dir == m_root || !isUnder(dir, m_root)) {
            openForWriting(dir);
        } else {
            safe = isSafeDirectory(parentOf(dir));
            if (safe) {
                const Kind kind = kindAt(dir);
                safe = kind == Kind::Missing || kind == Kind::Directory;
                if (kind == Kind::Directory)
                    openForWriting(dir);
            }
        }
        m_safe.insert(dir, safe);
        return safe;
    }

    // Gives the directories opened for the copy their modes back, deepest
    // first.
    void restore()
    {
        for (int i = m_opened.size() - 1; i >= 0; --i)
            ::chmod(m_opened.at(i).first.constData(), m_opened.at(i).second);
        m_opened.clear();
    }

private:
    void openForWriting(const QString &dir)
    {
        if (m_testRun)
            return;
        const QByteArray native = nativePath(dir);
        if (::access(native.constData(), W_OK | X_OK) == 0 || errno != EACCES)
            return;
        struct stat st;
        if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            return;
        const mode_t mode = st.st_mode & 07777;
        if (::chmod(native.constData(), mode | S_IRUSR | S_IWUSR | S_IXUSR) == 0)
            m_opened.append(qMakePair(native, mode));
    }

    QString m_root;
    bool m_testRun;
    QHash<QString, bool> m_safe;
    QVector<QPair<QByteArray, mode_t>> m_opened;
};

} // namespace

// ---- Primitives ------------------------------------------------------------

bool CUtil::copyFile(QString source, QString destination)
{
    return copyPrimitive(this, source, destination, false);
}

bool CUtil::makeDir(QDir directory, QString name)
{
    const QString path = joined(directory.absolutePath(), name);
    if (logFailed())
        return false;
    if (isTestRun()) {
        m_logFile->addLine(tr("Creating : "), path);
        return true;
    }
    const bool ok = directory.mkdir(name);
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
        m_logFile->addLine(tr("Creating : "), path);
        return true;
    }
    // Makes every missing level. Every level found must be a real
    // directory: a link among them would carry what is put there somewhere
    // else, so it is neither followed nor made through.
    bool ok = true;
    QString level = base;
    const QStringList names = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; ok && i < names.size(); ++i) {
        const QString parent = level;
        level = joined(level, names.at(i));
        if (kindAt(level) == Kind::Missing)
            QDir(parent).mkdir(names.at(i));
        ok = kindAt(level) == Kind::Directory;
    }
    m_logFile->addLine(ok ? tr("Creating : ") : tr("Error while creating : "), path);
    return ok;
}

bool CUtil::removeDir(QDir directory, QString name)
{
    const QString path = joined(directory.absolutePath(), name);
    if (logFailed())
        return false;
    if (isTestRun()) {
        m_logFile->addLine(tr("Deleting : "), path);
        return true;
    }
    const bool ok = directory.rmdir(name);
    m_logFile->addLine(ok ? tr("Deleting : ") : tr("Error while deleting : "), path);
    return ok;
}

bool CUtil::removeFile(QString path)
{
    if (logFailed())
        return false;
    if (isTestRun()) {
        m_logFile->addLine(tr("Deleting : "), path);
        return true;
    }
    const bool ok = QFile::remove(path);
    m_logFile->addLine(ok ? tr("Deleting : ") : tr("Error while deleting : "), path);
    return ok;
}

bool CUtil::setPermissions(QString path, QFile::Permissions permissions)
{
    if (logFailed())
        return false;
    if (isTestRun()) {
        m_logFile->addLine(tr("Fixing permissions : "), path);
        return true;
    }
    // A link is never followed: its target may lie outside the tree. The
    // *User flags describe the user running the program, not the file, and
    // would otherwise add owner bits.
    const Kind kind = kindAt(path);
    const bool ok = kind != Kind::Link && kind != Kind::Missing
                    && QFile::setPermissions(path, permissions & ~userFlags);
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

    // Paths of the destination tree as it was explored: an existing
    // destination is replaced only when it is one of them, that is when the
    // comparison paired it with the entry (on a case-insensitive volume
    // another name may stand for the same file). Built when first needed.
    const QList<EngineEntry> *explored = toRoot == m_whereToBackup ? m_whereList
                                       : toRoot == m_whatToBackup ? m_whatList : nullptr;
    QSet<QString> pairedPaths;
    bool pairedPathsBuilt = false;

    DestinationGuard guard(toRoot, isTestRun());
    // Directories made here: their modification times, and the modes that
    // would keep the program from writing into them, are given once their
    // content is in place.
    struct MadeDirectory {
        QString source;
        QString destination;
        QFile::Permissions permissions;
        bool deferred;
    };
    QVector<MadeDirectory> made;

    for (int i = 0; i < list->size(); ++i) {
        if (isStopped())
            break;
        const EngineEntry &entry = list->at(i);
        const QString path = entry.absoluteFilePath();
        const QString destination = mapPath(path, fromRoot, toRoot);

        // A directory paired with a file (or the other way round): nothing
        // is made, copied or fixed, and the pair is named once.
        if (m_kindMismatches.contains(path)) {
            m_logFile->addLine(tr("Error while copying : "), destination);
            m_failedCopies.insert(path);
            continue;
        }

        if (entry.isDir() && !entry.isSymLink()) {
            if (!m_job->m_checkBox_UpdateMissingDirectories)
                continue;
            const QString mappedParent = parentOf(destination);
            const QString name = nameOf(destination);
            if (!guard.isSafeDirectory(mappedParent)) {
                m_logFile->addLine(tr("Error while creating : "), joined(mappedParent, name));
                continue;
            }
            if (!makeDir(QDir(mappedParent), name))
                continue;
            const QFile::Permissions wanted = entry.permissions();
            const QFile::Permissions needed =
                QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
            const bool deferred = (wanted & needed) != needed;
            setPermissions(joined(mappedParent, name), deferred ? wanted | needed : wanted);
            made.append({path, destination, wanted, deferred});
            continue;
        }

        if (!m_job->m_checkBox_UpdateMissingfiles)
            continue;

        bool refused = !guard.isSafeDirectory(parentOf(destination));
        bool replace = false;
        // Only a regular file, or a link to one, is copied (a real run's copy
        // tests this itself).
        if (!refused && isTestRun())
            refused = !isRegularFile(path);
        if (!refused && kindAt(destination) != Kind::Missing) {
            if (!pairedPathsBuilt) {
                if (explored) {
                    pairedPaths.reserve(explored->size());
                    for (const EngineEntry &e : *explored)
                        pairedPaths.insert(e.absoluteFilePath());
                }
                pairedPathsBuilt = true;
            }
            replace = pairedPaths.contains(destination);
            refused = !replace;
        }
        if (refused) {
            m_logFile->addLine(tr("Error while copying : "), destination);
            m_failedCopies.insert(path);
            continue;
        }
        if (!copyPrimitive(this, path, destination, replace)) {
            m_failedCopies.insert(path);
            continue;
        }
        m_copiedFiles.insert(path);
        addDone(entry.size());
        if (!EngineEntry(destination).sameModificationTime(entry)
            && !setModificationDate(path, destination))
            continue;
        setPermissions(destination, entry.permissions());
    }

    // Deepest first: a directory's time is given after its content is in
    // place, and a mode without owner write only once nothing more goes in.
    if (!isTestRun()) {
        for (int i = made.size() - 1; i >= 0; --i) {
            const MadeDirectory &d = made.at(i);
            if (d.deferred && kindAt(d.destination) == Kind::Directory
                && !QFile::setPermissions(d.destination, d.permissions & ~userFlags))
                m_logFile->addLine(tr("Error while fixing permissions : "), d.destination);
            setModificationDate(d.source, d.destination);
        }
    }
    guard.restore();
}

// A directory, or a link to one, of a removal list. Removing a directory
// never removes a link, so a link stays, with the line the real run writes,
// in a test run too.
void CUtil::removeDirectoryEntry(const EngineEntry &entry)
{
    const QString path = entry.absoluteFilePath();
    if (entry.isSymLink()) {
        m_logFile->addLine(tr("Error while deleting : "), path);
        return;
    }
    removeDir(QDir(parentOf(path)), nameOf(path));
}

// Drops the explored root, which therefore stays, and removes the rest.
void CUtil::removeAll(QList<EngineEntry> *list)
{
    if (!list->isEmpty())
        list->removeFirst();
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
        QHash<QString, qsizetype> whereByPath;
        whereByPath.reserve(m_whereList->size());
        for (qsizetype i = 0; i < m_whereList->size(); ++i)
            whereByPath.insert(relativePath(m_whereList->at(i).absoluteFilePath(), m_whereToBackup), i);
        twinOf.fill(-1, list->size());
        qint64 total = 0;
        for (qsizetype i = 0; i < list->size(); ++i) {
            const EngineEntry &entry = list->at(i);
            if (entry.isDir())
                continue;
            const QString path = entry.absoluteFilePath();
            if (m_failedCopies.contains(path))
                continue;
            if (m_copiedFiles.contains(path)) {
                twinOf[i] = m_whereList->size();
            } else {
                const auto twin = whereByPath.constFind(relativePath(path, m_whatToBackup));
                if (twin == whereByPath.constEnd())
                    continue;
                const EngineEntry &w = m_whereList->at(twin.value());
                if (w.isSymLink() || !w.isFile() || w.size() != entry.size()
                    || compareDates(entry, w) != 1)
                    continue;
                twinOf[i] = twin.value();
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
        // One side of a pair of two kinds: neither side is touched.
        if (m_kindMismatches.contains(path)) {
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
        if (move && twinOf.at(i) < m_whereList->size()) {
            const ContentCompare::Result same = ContentCompare::compareFiles(
                path, m_whereList->at(twinOf.at(i)).absoluteFilePath(), m_canceled);
            if (same == ContentCompare::Result::Canceled)
                return;
            if (same != ContentCompare::Result::Same) {
                m_logFile->addLine(kept, path);
                continue;
            }
        }
        if (removeFile(path))
            addDone(entry.size());
    }
}

// The Mirror deletion phase over the Where-only entries, archiving files
// first when the job asks for it. Archives are never touched.
void CUtil::removeOrArchive(QList<EngineEntry> *list)
{
    if (list->isEmpty() || isStopped())
        return;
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
            const bool archived =
                makePath(QDir(m_whereToBackup), m_archivesDirName + QLatin1Char('/') + m_archiveName)
                && makeArchiveDirs(parentOf(path))
                && copyFile(path, m_archivePath + relativePath(path, m_whereToBackup));
            if (!archived) {
                m_logFile->addLine(
                    tr("Due to the previous error, the following file has not been deleted : "),
                    path);
                continue;
            }
            m_logFile->addLine(tr("Archiving : "), path);
        }
        if (removeFile(path))
            addDone(entry.size());
    }
}

// Makes below the job's archive folder the directories that lie between
// Where and parentPath. Every level must be a real directory.
bool CUtil::makeArchiveDirs(QString parentPath)
{
    if (isTestRun())
        return true;
    const QStringList names =
        relativePath(parentPath, m_whereToBackup).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString base = m_archivePath;
    for (const QString &name : names) {
        const QString candidate = joined(base, name);
        if (kindAt(candidate) != Kind::Directory && !makeDir(QDir(base), name))
            return false;
        base = candidate;
    }
    return true;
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
    for (int i = list->size() - 1; i >= 0; --i) {
        if (isStopped())
            return;
        addDone(100);
        const QString path = list->at(i).absoluteFilePath();
        if (isInArchives(path))
            continue;
        const QString target = mapPath(path, m_whatToBackup, m_whereToBackup);
        // Permissions are never set through a link: a test run says so as
        // the real run does.
        if (kindAt(target) == Kind::Link) {
            m_logFile->addLine(tr("Error while fixing permissions : "), target);
            continue;
        }
        setPermissions(target, QFileInfo(path).permissions());
    }
}

// Gives the Where twins of the listed What directories, and of their
// ancestors up to the What directory, the times and permissions of those
// directories.
void CUtil::fixDirectories(QStringList directories, QString fromRoot, QString toRoot)
{
    if (directories.isEmpty() || isStopped())
        return;
    const int received = directories.size();
    for (int i = 0; i < received; ++i) {
        if (isStopped())
            return;
        const QString directory = directories.at(i);
        if (!isUnder(directory, fromRoot))
            continue;
        QDir d(directory);
        while (d.absolutePath() != fromRoot && d.cdUp())
            directories.append(d.absolutePath());
    }
    directories.removeDuplicates();
    directories.sort();
    addTotal(directories.size());
    for (int i = directories.size() - 1; i >= 0; --i) {
        if (isStopped())
            return;
        addTotal(100);
        addDone(100);
        const QString directory = directories.at(i);
        const QString twin = mapPath(directory, fromRoot, toRoot);
        // A twin that is not a directory itself (a link, a file) is taken
        // as missing, in a test run as in a real one.
        if (kindAt(twin) == Kind::Directory && QDir(directory).exists()
            && setModificationDate(directory, twin))
            setPermissions(twin, QFileInfo(directory).permissions());
    }
}
