// Helpers that several of CUtil's files share: path pieces, and the opening
// of a read-only directory for one change. What lies at a path of the held
// trees, a test run's view of it and the copy primitive are CUtil's own
// (cutil.h).
#ifndef CUTIL_SUPPORT_H
#define CUTIL_SUPPORT_H

#include "cutil.h"
#include "clogfile.h"
#include "fscopy.h"

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace CUtilSupport {

// Root "/" is the empty prefix: its children are "/" + name.
QString prefixOf(const QString &root);

// A directory itself, not a link to one.
bool isRealDirectory(const EngineEntry &entry);

// "dir/name" without a doubled "/" when dir is the file-system root.
QString joined(const QString &dir, const QString &name);

// Everything after the last "/".
QString nameOf(const QString &path);

// Everything before the last "/" ("/" for an entry of the file-system root).
QString parentOf(const QString &path);

// The lines of a stretch of the job, written in blocks (CLogFile's
// groups) rather than one call each: those of a test run, which changes
// nothing, and those of removals, at most blockLines of them made ahead of
// their lines (a full disk is then known at the block's write, and the run
// stops there). Every line is out when the block ends, however it ends.
class LogBlocks
{
public:
    static constexpr int blockLines = 64;
    explicit LogBlocks(CLogFile *log, bool on = true) : m_log(on ? log : nullptr)
    {
        if (m_log)
            m_log->beginGroup();
    }
    ~LogBlocks()
    {
        if (m_log)
            m_log->endGroup();
    }
    LogBlocks(const LogBlocks &) = delete;
    LogBlocks &operator=(const LogBlocks &) = delete;
    // One more change whose line was added: the block goes out once it
    // holds blockLines of them.
    void changed()
    {
        if (m_log && ++m_changes >= blockLines) {
            m_log->endGroup();
            m_log->beginGroup();
            m_changes = 0;
        }
    }

private:
    CLogFile *m_log;
    int m_changes = 0;
};

} // namespace CUtilSupport

// A directory that the program's user owns but may not write into (its
// mode was copied from a read-only source directory by an earlier run, or
// the user made it so), opened for one change made in it and given its
// mode back at once: a run stopped or killed at any moment leaves it as the
// user left it, but for the change in progress. Nothing in a test run, nor
// for a directory the user may write into or does not own.
class CUtil::OpenedForChange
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
        m_util = util;
        m_dir = dir;
        m_tree = tree;
        m_rel = rel;
        if (!later)
            open();
    }
    // A mode that could not be put back (the folder stays writable) gets
    // its line, once, after the lines of the change.
    ~OpenedForChange()
    {
        close();
        if (m_restoreFailed && !m_util->logFailed())
            m_util->m_logFile->addLine(CUtil::tr("Error while fixing permissions : "), m_dir);
    }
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
            m_restoreFailed = !m_tree->setMode(m_rel, m_mode).ok();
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
    CUtil *m_util = nullptr;
    QString m_dir;
    FsTree *m_tree = nullptr;
    QByteArray m_rel;
    mode_t m_mode = 0;
    bool m_open = false;
    bool m_restoreFailed = false;
};

#endif
