// The primitives of the engine: the calls that change the disk, each
// used by the list operations (cutil_copies.cpp, cutil_removals.cpp,
// cutil_archive.cpp, cutil_dirstep.cpp).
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
//   takes no copies (CUtil::ownedByAnother); no copy is setuid
//   or setgid, and a folder keeps its sticky bit (FsCopy::madeMode);
// - a copy, a folder made and an entry whose permissions are fixed carry
//   their source's ACLs and none they inherited (cutil_acl.cpp).
//
// Once a line of the run log could not be written, every primitive refuses
#include "cutil_support.h"

#include "cjobstatic.h"
#include "clogfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace CUtilSupport;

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

} // namespace

bool CUtil::copyPrimitive(const QString &source, const QString &destination, bool replace, FsStamp *seen,
                          int mode, bool knownRegular, const FsSeen *expected,
                          const std::function<void(bool)> &writable, bool *permissionsRefused)
{
    if (logFailed())
        return false;
    if (isTestRun()) {
        // The real copy opens the source for reading (a link as its owner
        // could; a source its look found a regular file is none).
        QByteArray rel;
        FsTree *tree = treeOf(source, &rel);
        QByteArray name;
        const int dir = tree ? tree->parentFd(rel, &name).fd : -1;
        struct stat st = {};
        bool ok = dir >= 0 && (knownRegular || ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0);
        if (ok && !knownRegular && S_ISLNK(st.st_mode)) {
            const FsResult opened = m_links.openForCopy(dir, name.constData(), &st, [this] { return isCanceled(); });
            if (!opened && opened.error == ECANCELED)
                return false;
            if (opened)
                ::close(opened.fd);
            ok = opened.ok();
        } else {
            ok = ok && ::faccessat(dir, name.constData(), R_OK, 0) == 0;
        }
        m_logFile->addLine(ok ? tr("Copying : ") : tr("Error while copying : "), destination);
        return ok;
    }
    QByteArray fromRel;
    QByteArray toRel;
    FsTree *from = treeOf(source, &fromRel);
    FsTree *to = treeOf(destination, &toRel);
    FsCopy::Result result = FsCopy::Result::Failed;
    QByteArray kept;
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
                                   [this] { return isStoppedQuick(); }, mode, knownRegular, seen, expected,
                                   inPlace, writable, &m_links);
                result = outcome.result;
                error = outcome.error;
                kept = outcome.kept;
                if (permissionsRefused)
                    *permissionsRefused = outcome.permissionsRefused;
                ::close(toDir);
            }
            if (fromDir >= 0)
                ::close(fromDir);
            if (result != FsCopy::Result::Failed || !FsTree::outOfDescriptors(error) || attempt > 0
                || !relieveDescriptors())
                break;
        }
    }
    if (result == FsCopy::Result::Stopped)
        return false;
    const bool ok = result == FsCopy::Result::Done;
    m_logFile->addLine(ok ? tr("Copying : ") : tr("Error while copying : "), destination);
    // The user's file, changed meanwhile, that could not go back under its
    // name: where it is kept.
    if (!kept.isEmpty())
        m_logFile->addLine(tr("Due to the previous error, the following file has not been deleted : "),
                           joined(parentOf(destination), FsName::decode(kept)));
    return ok;
}

// ---- Primitives ------------------------------------------------------------

bool CUtil::copyFile(QString source, QString destination)
{
    return copyPrimitive(source, destination, false);
}

bool CUtil::makeDir(QDir directory, QString name, bool archive)
{
    const QString path = joined(directory.absolutePath(), name);
    if (logFailed())
        return false;
    if (isTestRun()) {
        // Made only into a directory that is there, under a free name.
        const bool ok = plannedKindAt(directory.absolutePath()) == Kind::Directory
                        && plannedKindAt(path) == Kind::Missing
                        && writableInTestRun(directory.absolutePath(), true);
        if (ok)
            m_madeDirs.insert(path);
        m_logFile->addLine(ok ? tr("Creating : ") : tr("Error while creating : "), path);
        return ok;
    }
    QByteArray rel;
    FsTree *tree = treeOf(path, &rel);
    // Private until it is given its mode: nobody enters it meanwhile.
    const bool ok = tree && !rel.isEmpty() && tree->makeDir(rel, 0700);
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
        bool ok = plannedKindAt(base) == Kind::Directory;
        QString level = base;
        for (const QString &name : relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            if (!ok)
                break;
            level = joined(level, name);
            const Kind kind = plannedKindAt(level);
            if (kind == Kind::Missing && !writableInTestRun(parentOf(level), false))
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
    bool ok = kindAt(base) == Kind::Directory;
    QString level = base;
    const QStringList names = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; ok && i < names.size(); ++i) {
        level = joined(level, names.at(i));
        QByteArray rel;
        FsTree *tree = treeOf(level, &rel);
        Kind kind = kindAt(level);
        const bool archive = isInArchives(level);
        if (kind == Kind::Missing && tree && tree->makeDir(rel, 0700)) {
            kind = Kind::Directory;
            if (archive)
                noteArchiveDirectory(level);
        } else if (kind == Kind::Missing)
            kind = kindAt(level); // made meanwhile by someone else
        ok = kind == Kind::Directory;
    }
    m_logFile->addLine(ok ? tr("Creating : ") : tr("Error while creating : "), path);
    return ok;
}

// One removal: in a test run the checks that tell whether the real run
// could make it, else the call through the held tree; one line either way.
// entry: what is removed, when it is an entry of a list the job walks.
bool CUtil::removePrimitive(const QString &path, const QString &parent, bool directory, const EngineEntry *entry)
{
    if (logFailed())
        return false;
    bool ok;
    if (isTestRun()) {
        // Only an empty directory goes; a read-only one the user owns is
        // opened for it.
        ok = (!directory || emptyAfterTestRemovals(path))
             && writableInTestRun(parent, true);
    } else {
        QByteArray rel;
        FsTree *tree = treeOf(path, &rel);
        // What a removal leaves of a file's other names matters to the
        // copies that follow it; a Clean makes none.
        FsNameDropped dropped;
        FsNameDropped *other = type() == Clean ? nullptr : &dropped;
        auto remove = [&] { return directory ? tree->removeDir(rel) : tree->removeFile(rel, other); };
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
    }
    if (ok)
        noteRemoved(entry, path);
    m_logFile->addLine(ok ? tr("Deleting : ") : tr("Error while deleting : "), path);
    return ok;
}

void CUtil::noteRemoved(const EngineEntry *entry, const QString &path)
{
    if (isTestRun())
        m_testRunPlan.insert(path);
    if (entry && type() == Mirror)
        m_removed.insert(*entry);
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

bool CUtil::setMode(QString path, mode_t mode, const QString &aclSource)
{
    if (logFailed())
        return false;
    // A volume that keeps no modes is given none: no line says one was set.
    if (!traitsAt(path).keepsModes)
        return true;
    if (isTestRun()) {
        const bool ok = ownedInTestRun(path);
        m_logFile->addLine(ok ? tr("Fixing permissions : ") : tr("Error while fixing permissions : "),
                           path);
        return ok;
    }
    // A link is never followed: its target may lie outside the tree.
    QByteArray rel;
    FsTree *tree = treeOf(path, &rel);
    // The ACLs first: giving them sets the mode bits they hold.
    const bool ok = tree && (aclSource.isEmpty() || takeSourceAcl(aclSource, path, &mode))
                    && tree->setMode(rel, FsCopy::madeMode(mode));
    m_logFile->addLine(ok ? tr("Fixing permissions : ") : tr("Error while fixing permissions : "),
                       path);
    return ok;
}

bool CUtil::setModificationDate(QString source, QString destination)
{
    if (isTestRun())
        return true;
    if (logFailed())
        return false;
    // Files and directories alike; a link at the destination is never
    // followed (its target may lie outside the tree), so it fails.
    QByteArray toRel;
    FsTree *to = treeOf(destination, &toRel);
    struct stat st;
    return to && statFollowing(source, &st) && to->setModificationTime(toRel, st.st_mtim);
}
