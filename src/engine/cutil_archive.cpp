// The Mirror deletion phase that archives: the job's archive folder, its
// directories, and the files moved or copied into it.
#include "cutil_support.h"

#include "cjobstatic.h"
#include "clogfile.h"
#include "fsacl.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

using namespace CUtilSupport;

// Archives the Where file at path by moving it to archiveCopy, in one step
// within Where, with the line its copy would have; a real run only. False,
// with nothing changed and no line, when it cannot be moved: a link (its
// archive holds what it leads to), a file with other names (its archive
// must not change with them), one on another file system than its archive
// (a volume mounted inside Where) or any failed move. The caller then
// copies it and removes it.
bool CUtil::moveIntoArchive(const QString &path, const QString &archiveCopy)
{
    if (logFailed())
        return false;
    QByteArray fromRel;
    QByteArray toRel;
    FsTree *tree = treeOf(path, &fromRel);
    if (!tree || tree != treeOf(archiveCopy, &toRel) || fromRel.isEmpty() || toRel.isEmpty())
        return false;
    if (isTestRun()) {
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
            archiveTree = treeOf(level, &archiveRel);
            if (!archiveTree)
                return false;
            if (!archiveTree->stat(archiveRel, &archive, false)) {
                if (archiveRel.isEmpty())
                    return false;
                archiveTree = nullptr;
            }
        }
        if (!tree->stat(fromRel, &st, false) || !S_ISREG(st.st_mode) || st.st_nlink != 1
            || st.st_dev != archive.st_dev || !writableInTestRun(parentOf(path), false)
            || !writableInTestRun(archiveParent, false))
            return false;
    } else if (!tree->moveFile(fromRel, toRel)) {
        return false;
    }
    // Goes out with the lines that follow it (removeOrArchive).
    m_logFile->addLineLater(tr("Copying : "), archiveCopy);
    return true;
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
        // A file of the user's that a run kept aside is neither removed
        // nor archived.
        if (isKeptAside(entry)) {
            m_logFile->addLine(
                tr("Due to the previous error, the following file has not been deleted : "), path);
            continue;
        }
        if (m_job->m_checkBox_Archive) {
            // Only a regular file (or a link to one) can be copied: for
            // anything else no archive folder is made, in a test run too. A
            // file explored as a regular file is not looked at again here:
            // the move or the copy looks at it before it touches it.
            const bool copyable = (entry.isFile() && !entry.isSymLink()) || isRegularFile(path);
            const bool free = !copyable || claimArchiveFolder();
            const QString archiveCopy = m_archivePath + relativePath(path, m_whereToBackup);
            if (!copyable)
                m_logFile->addLine(tr("Error while copying : "), archiveCopy);
            // Another user's archive folder is named once.
            if (!free && !(m_archiveForeign && std::exchange(m_archiveForeignNamed, true)))
                m_logFile->addLine(tr("Error while creating : "), m_archivePath);
            // Moved into the archive where it can be, else copied there and
            // removed; the lines are the same.
            bool moved = false;
            FsStamp copied;
            const bool archived =
                copyable && free && makeArchiveFolder() && makeArchiveDirs(parentOf(path))
                && ((moved = moveIntoArchive(path, archiveCopy))
                    || copyPrimitive(path, archiveCopy, false, &copied));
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
                noteRemoved(&entry, path);
                addDone(entry.size());
                continue;
            }
            if (!isTestRun()) {
                // Copied: the name goes only while it is still what was
                // copied (a link: still that link), as a Move removes.
                const bool removed = entry.isSymLink() ? removeLinkAsSeen(path, entry.seen(), entry.size())
                                                       : removeMovedFile(path, copied, entry.size());
                if (removed)
                    noteRemoved(&entry, path);
                continue;
            }
        }
        if (removePrimitive(path, parentOf(path), false, &entry))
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
        if (plannedKindAt(candidate) != Kind::Directory && !makeDir(QDir(base), name, true))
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
        // Made meanwhile by another user, or put in place of the job's own:
        // never used (he could read or replace what goes in).
        if (!m_archiveForeign && archiveFolderForeign()) {
            m_archiveForeign = true;
            m_archiveFree = false;
        }
        if (m_archiveForeign) {
            if (!logFailed() && !std::exchange(m_archiveForeignNamed, true))
                m_logFile->addLine(tr("Error while creating : "), m_archivePath);
            return false;
        }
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
    Kind kind = plannedKindAt(m_archivesRoot);
    if (kind == Kind::Missing && !isTestRun()) {
        if (tree->makeDir(rel, 0700)) {
            noteArchiveDirectory(m_archivesRoot);
            kind = Kind::Directory;
        } else {
            kind = kindAt(m_archivesRoot); // made meanwhile by someone else
        }
    }
    if (kind != Kind::Directory && !(kind == Kind::Missing && isTestRun()))
        return true; // makePath names the failure
    // Another user's archives folder takes nothing: he could read, rename
    // or replace what root puts there.
    if (kind == Kind::Directory && archiveFolderForeign()) {
        m_archiveForeign = true;
        m_archiveFree = false;
        return false;
    }
    const QString base = m_archiveName;
    for (int n = 1; n <= 1000; ++n) {
        const QString name = n == 1 ? base : base + QLatin1Char('_') + QString::number(n);
        const QString path = m_archivesRoot + QLatin1Char('/') + name;
        bool taken;
        bool made = false;
        if (isTestRun()) {
            taken = plannedKindAt(path) != Kind::Missing;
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

bool CUtil::archiveFolderForeign()
{
    for (const QString &path : {m_archivesRoot, m_archivePath}) {
        QByteArray rel;
        FsTree *tree = treeOf(path, &rel);
        struct stat st;
        if (tree && tree->stat(rel, &st, false) && st.st_uid != ::geteuid())
            return true;
    }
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
    // Kept private when the ACLs it would take cannot be read.
    FsAcl::Acl acl;
    const bool full = known && readAcl(twin, true, &acl);
    m_archiveDirs.append({path, full ? FsCopy::madeMode(st.st_mode) : mode_t(0700), known,
                          known ? st.st_gid : gid_t(-1), acl});
}

void CUtil::finishArchiveDirs()
{
    // A volume that keeps no modes keeps no group or ACL either: nothing is
    // given, and no line says that something was not.
    if (!m_whereTraits.keepsModes) {
        m_archiveDirs.clear();
        return;
    }
    // Deepest first: a directory its owner may not search would keep the
    // ones below it from being reached.
    for (qsizetype i = m_archiveDirs.size() - 1; i >= 0; --i) {
        const ArchiveDirectory &d = m_archiveDirs.at(i);
        QByteArray rel;
        FsTree *tree = treeOf(d.path, &rel);
        // The group and ACLs of what it stands for, as a copy takes them,
        // and none it inherited; kept private where they could not be given.
        mode_t mode = d.mode;
        bool taken = tree != nullptr;
        if (taken && d.known) {
            struct stat source = {};
            source.st_gid = d.group;
            struct stat made;
            gid_t group = gid_t(-1);
            taken = tree->stat(rel, &made, false)
                    && ((group = FsCopy::groupFor(source, made.st_gid, mode)) == gid_t(-1)
                        || tree->setGroup(rel, group));
        }
        taken = taken && giveAcl(d.path, d.acl, &mode);
        if (!(tree && tree->setMode(rel, taken ? mode : mode_t(0700)) && taken) && !logFailed())
            m_logFile->addLine(tr("Error while fixing permissions : "), d.path);
    }
    m_archiveDirs.clear();
}
