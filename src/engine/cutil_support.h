// Helpers that several of CUtil's files share: path pieces, what lies at
// a path of the held trees, a test run's view of it (cutil_testrun.cpp),
// the copy primitive (cutil_primitives.cpp) and the opening of a read-only
// directory for one change.
#ifndef CUTIL_SUPPORT_H
#define CUTIL_SUPPORT_H

#include "cutil.h"
#include "fscopy.h"

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace CUtilSupport {

// Root "/" is the empty prefix: its children are "/" + name.
QString prefixOf(const QString &root);

// A directory itself, not a link to one.
bool isRealDirectory(const EngineEntry &entry);

// The kind of what lies at path, links not followed. Blocked: a level above
// it is a link or not a directory, so it cannot be reached.
enum class Kind { Missing, Directory, Link, Other, Blocked };

Kind kindAt(CUtil *util, const QString &path);

// What path (a link at the last level followed) is; false when it cannot
// be looked at.
bool statFollowing(CUtil *util, const QString &path, struct stat *st);

// "dir/name" without a doubled "/" when dir is the file-system root.
QString joined(const QString &dir, const QString &name);

// Everything after the last "/".
QString nameOf(const QString &path);

// Everything before the last "/" ("/" for an entry of the file-system root).
QString parentOf(const QString &path);

// Whether path (a link followed) is a regular file.
bool isRegularFile(CUtil *util, const QString &path);

// The kind of what lies at path once the changes that a test run has named
// so far are made: a directory it says it made is there, what it says it
// removed is not. In a real run, kindAt.
Kind plannedKindAt(CUtil *util, const QString &path);

// Whether a real run could add or remove a name in the directory at dir
// (for a test run): one the test run says it makes is the run's own; an
// existing one must let the program's user write into it, or, with
// ownerOpens, be that user's (a real run opens it, see OpenedForChange).
bool writableInTestRun(CUtil *util, const QString &dir, bool ownerOpens);

// Whether the directory dir of Where belongs to a user other than the one
// running the job and the owner of its twin in What: what went into it
// would be his to read (his folder, his group, his setgid bit), though its
// source may have been kept from him by a folder above it, so nothing goes
// in. One the run makes is its own. (What is not held to it: Where keeps
// no owners, so the folders a Synchro copies back into would all be
// another's.)
bool ownedByAnother(CUtil *util, const QString &dir);

// Whether a real run could change the mode or time of what lies at path
// (for a test run): only its owner, or root, may; what is not there yet is
// the run's own.
bool ownedInTestRun(CUtil *util, const QString &path);

// Whether the directory at path holds nothing but what a test run has said
// it removes (the engine's hidden files among them, where the job removes
// them: in a tree it copies into).
bool emptyAfterTestRemovals(CUtil *util, const QString &path);

// The copy primitive, for a new file or, with replace, over the file the
// comparison paired with the source. The lines are those of any copy; a
// copy stopped by the user writes none. seen, when given, receives the
// stamp of the source as a real copy read it. mode: the permission bits the
// copy gets (-1: those madeMode keeps of the source's); knownRegular: the source was explored as a
// regular file, not a link.
bool copyPrimitive(CUtil *util, const QString &source, const QString &destination, bool replace,
                   FsStamp *seen = nullptr, int mode = -1, bool knownRegular = false,
                   const FsSeen *expected = nullptr, const std::function<void(bool)> &writable = {});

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

} // namespace CUtilSupport

#endif
