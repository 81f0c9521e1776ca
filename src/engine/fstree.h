#ifndef FSTREE_H
#define FSTREE_H

// The engine's file-system layer: a directory tree reached only through a
// descriptor of its root that is opened once and held for the whole job.
//
// Every change and every read below the root goes through descriptors: each
// directory level is opened from the one above it, one name at a time,
// never following a link (openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS
// where the kernel has it, else openat with O_NOFOLLOW | O_DIRECTORY per
// level), and the call itself is made relative to the directory's descriptor
// (mkdirat, unlinkat, openat, linkat, renameat, fchmodat, utimensat). A link
// or anything but a directory where a directory level should be makes the
// call fail. A path swapped or a volume unmounted after the root was opened
// can therefore never carry a change elsewhere.
//
// Paths below the root are given as bytes, relative to the root, without a
// leading "/" (the root itself is the empty path).
//
// Its files: the names on disk in fsname.h; the held root, its cache of
// directory descriptors and the lookups in fstree.cpp; the changes made
// through it in fstree_changes.cpp; what another user may read in
// fsaccess.h; the copy of a file in fscopy.h.

#include <QByteArray>
#include <QtGlobal>
#include <QHash>
#include <QString>
#include <QVector>

#include <atomic>
#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>

#include "fsname.h"

// What identifies a directory while it exists: its device and inode.
struct FsIdentity
{
    dev_t dev = 0;
    ino_t ino = 0;
    bool valid = false;
    bool operator==(const FsIdentity &o) const { return valid && o.valid && dev == o.dev && ino == o.ino; }
    bool operator!=(const FsIdentity &o) const { return !(*this == o); }
    static FsIdentity of(const struct stat &st) { return FsIdentity{st.st_dev, st.st_ino, true}; }
};

// What a file was when it was looked at: a later write to it, or another
// file put in its place, gives another stamp (the change time moves on every
// write, and cannot be set back).
struct FsStamp
{
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime = {0, 0};
    struct timespec ctime = {0, 0};
    static FsStamp of(const struct stat &st)
    {
        return FsStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    }
    // On a volume whose inode numbers are not stable (byInode false) the
    // device, size and times tell alone.
    bool same(const FsStamp &o, bool byInode) const
    {
        return dev == o.dev && (!byInode || ino == o.ino) && size == o.size && mtime.tv_sec == o.mtime.tv_sec
               && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec
               && ctime.tv_nsec == o.ctime.tv_nsec;
    }
    bool operator==(const FsStamp &o) const { return same(o, true); }
    bool operator!=(const FsStamp &o) const { return !(*this == o); }
};

// A name the job removed from a file that keeps other names: the removal
// moves that file's change time on, from before to after.
struct FsNameDropped
{
    bool valid = false;
    ino_t ino = 0;
    struct timespec before = {0, 0};
    struct timespec after = {0, 0};
};

// What exploring saw of an entry, looked at without following a link: a
// copy that is to replace it first makes sure it is still that entry.
struct FsSeen
{
    mode_t kind = 0; // S_IFMT bits
    ino_t ino = 0;
    struct timespec ctime = {0, 0};
    bool contentKnown = false; // size and mtime hold (a regular file)
    off_t size = 0;
    struct timespec mtime = {0, 0};
    // Whether the inode number tells the entry: not on a volume that numbers
    // its files anew each time they are looked up (VolumeTraits::stableInodes).
    bool byInode = true;
    // Whether st (a look that did not follow a link) is that entry as it
    // was: same kind, inode (where it tells) and change time, and for a file
    // the same size and modification time to the nanosecond.
    bool matches(const struct stat &st) const
    {
        if ((st.st_mode & S_IFMT) != kind || (byInode && st.st_ino != ino) || st.st_ctim.tv_sec != ctime.tv_sec
            || st.st_ctim.tv_nsec != ctime.tv_nsec)
            return false;
        return !contentKnown
               || (st.st_size == size
                   && st.st_mtim.tv_sec == mtime.tv_sec && st.st_mtim.tv_nsec == mtime.tv_nsec);
    }
};

// What a call of the file-system layer came to: for a call that opens or
// finds something, its descriptor (-1 when it failed), else 0 when done; and
// the error that failed it (0 when done, or when none is known). The error
// is carried with the result, never read from errno afterwards, where a
// later call may have left another one: an old EMFILE would make the rest
// of a job copy on one thread, an old ENOENT take a path blocked by a link
// for a missing one.
struct FsResult
{
    int fd = -1;
    int error = 0;
    bool ok() const { return fd >= 0; }
    explicit operator bool() const { return ok(); }
    static FsResult done(int fd = 0) { return FsResult{fd, 0}; }
    static FsResult failed(int error) { return FsResult{-1, error}; }
    // The answer of a system call (negative when it failed), with the
    // errno it set when it failed.
    static FsResult of(int answer) { return answer >= 0 ? done(answer) : failed(errno); }
};

class FsTree
{
public:
    FsTree();
    ~FsTree();
    FsTree(const FsTree &) = delete;
    FsTree &operator=(const FsTree &) = delete;

    // Opens and holds the root directory (a link at the root is followed)
    // and records its identity. False when it is not a directory.
    bool open(const QString &rootPath);
    void close();
    bool isOpen() const { return m_rootFd >= 0; }
    int rootFd() const { return m_rootFd; }
    const FsIdentity &identity() const { return m_identity; }

    // Whether the root path still names the held directory. False when it
    // no longer resolves, is not a directory, or is another directory (a
    // volume unmounted leaves its mount point behind, a path swapped).
    bool stillInPlace() const;
    // The identities of the held root and of every directory above it, up
    // to the file-system root.
    QVector<FsIdentity> identityChain() const;

    // The cached directories are checked again, at their next use, against
    // the names they were opened by.
    // (May be called from another thread than the one using the tree.)
    void recheck() { m_epoch.fetch_add(1, std::memory_order_relaxed); }

    // A descriptor (O_PATH) of the directory at rel, owned by the tree and
    // valid until the next call on it, or a failure with its error: ELOOP or
    // ENOTDIR when a link or something else than a directory stands at one
    // of its levels, ENOENT when a level is missing, EMFILE or ENFILE when
    // descriptors ran out.
    FsResult dirFd(const QByteArray &rel);
    // Whether the directory at rel may be searched (its entries looked at).
    bool canSearch(const QByteArray &rel);
    // Whether the running user may add and remove names in the directory
    // dirFd (write and search access); EACCES when his rights forbid it.
    static FsResult canChange(int dirFd);
    // The names in the directory at rel in the order the file system lists
    // them, "." and ".." left out; false when it cannot be read, or when a
    // read fails part-way (names then holds only part of the listing).
    bool readNames(const QByteArray &rel, QList<QByteArray> *names);
    // The same, each name handed to take as it is read (its bytes, which
    // live only for the call, followed by a NUL), without a copy of each.
    bool forEachName(const QByteArray &rel, const std::function<void(QByteArrayView)> &take);
    // The identity of the directory at rel, as dirFd() last opened it.
    FsIdentity identityOf(const QByteArray &rel) const
    {
        checkOwner(); // the cache another thread's lookup may change
        return rel.isEmpty() ? m_identity : m_cache.value(rel).identity;
    }
    // Drops rel and everything below it from the cache (after it was
    // removed).
    void forget(const QByteArray &rel);

    // The directory holding rel, split off its last name; failing as dirFd.
    FsResult parentFd(const QByteArray &rel, QByteArray *name);
    // The same as a descriptor of the caller's own, which the caller closes:
    // no later lookup in the tree closes it, nor gives its number to another
    // directory. Failing as dirFd.
    FsResult ownParentFd(const QByteArray &rel, QByteArray *name);
    // The same, only when rel exists and is not a link (ELOOP when it is
    // one); st, when given, receives what is there.
    FsResult parentOfNonLink(const QByteArray &rel, QByteArray *name, struct stat *st = nullptr);
    // The same, only when rel is a folder or a file with no other name
    // (EMLINK when it has one, which may lie outside the tree).
    FsResult parentOfLoneName(const QByteArray &rel, QByteArray *name);

    // Whether the directory at rel, as dirFd() holds it, still stands at
    // its name, and every directory above it at theirs, and the root path
    // still names the held root (stillInPlace). A directory moved away, or
    // replaced, takes no more changes, nor does anything below it. The
    // path is looked up from checkFrom(): the nearest levels at every
    // call, the ones above once per round (recheck()).
    bool stillAt(const QByteArray &rel);
    // Where a look at the path of the directory rel starts, and in rest
    // the path from there: the root while rel has at most nearLevels
    // levels, else the held folder nearLevels levels above it, as dirFd()
    // gives it (its own path looked at once per round). A deep folder's
    // check thus costs a few levels, never its depth.
    FsResult checkFrom(const QByteArray &rel, QByteArray *rest);
    static constexpr int nearLevels = 8;
    // Whether rel leads from the directory fromFd, through directories
    // only (no link at any level), to the directory of identity: one
    // lookup of the whole path where the system has it, else, and when
    // descriptors run out, one look at every level. Any thread.
    static bool leadsTo(int fromFd, const QByteArray &rel, const FsIdentity &identity);
    // parentFd(), only while that directory still stands at its name.
    FsResult parentInPlace(const QByteArray &rel, QByteArray *name);

    // Looks at rel; follow: a link at the last level is followed.
    FsResult stat(const QByteArray &rel, struct stat *st, bool follow);
    // These three change a directory only while it stands at its name.
    // Every change (these, moveFile, setMode, setModificationTime) is made
    // only while the root path still names the held root.
    FsResult makeDir(const QByteArray &rel, mode_t mode = 0777);
    FsResult removeDir(const QByteArray &rel);
    // Removes a file or a link (never what a link points to).
    // dropped, when given, says whether the file kept other names, and how
    // the removal moved its change time.
    FsResult removeFile(const QByteArray &rel, FsNameDropped *dropped = nullptr);
    // Moves the regular file at fromRel to toRel, both below the root, in
    // one step (never over a taken name; where the file system cannot
    // refuse a taken name in a rename, the name is claimed first:
    // fsrename.h), while both directories stand at
    // their names. Only a regular file with one name is moved (never a
    // link, nor a file that has other names, which may lie anywhere);
    // false, with nothing changed, for anything else or when the move
    // fails (error EXDEV: the two lie on different file systems).
    FsResult moveFile(const QByteArray &fromRel, const QByteArray &toRel);
    // Never through a link: a link at rel makes these fail. Nor on a file
    // that has more than one name (a hard link): another name may lie
    // outside the tree; these fail with EMLINK.
    FsResult setMode(const QByteArray &rel, mode_t mode);
    FsResult setModificationTime(const QByteArray &rel, const struct timespec &mtime);
    // Gives the entry at rel the group gid, never through a link.
    FsResult setGroup(const QByteArray &rel, gid_t gid);
    // Opens a regular file for reading, a link at the last level followed
    // or, without follow, refused; a failure for anything else, which is
    // never opened (a FIFO would block, a device might act). st receives
    // what was opened.
    FsResult openRead(const QByteArray &rel, struct stat *st, bool follow = true);
    // The same for the entry name of the directory dirFd. Without lookFirst
    // the file is opened at once, without following a link, and closed again
    // unless it is a regular file: for an entry already seen to be one.
    // Anything but a regular file fails without an error of its own (0).
    static FsResult openReadAt(int dirFd, const char *name, struct stat *st, bool follow, bool lookFirst = true);

    // Opens the entry name of the directory dirFd for a copy to read, as
    // openReadAt does with a link followed, but a link only as its owner
    // could follow it (LinkAccess, fsaccess.h), on a thread made for this
    // one open: for a caller outside a job. A copy never hands anyone the
    // bytes of a file he could not read.
    static FsResult openForCopy(int dirFd, const char *name, struct stat *st);

    // How many directory levels the trees of this process have looked up
    // by name so far (a path of three names counts three), for the tests:
    // a deep folder's lookups must not grow with its depth.
    static quint64 levelsLookedUp() { return s_levelsLookedUp.load(std::memory_order_relaxed); }

    // Writes everything written to the file system that holds the directory
    // at rel (the root's by default) to the disk (syncfs); false when that
    // failed.
    bool syncFileSystem(const QByteArray &rel = QByteArray());
    // Tests only: called with the device of every file system synced.
    static void setSyncHook(const std::function<void(dev_t)> &hook);

    // Largest number of directory descriptors one tree keeps open: a share
    // of the process's descriptor limit (RLIMIT_NOFILE), as it is when the
    // root is opened, that leaves room for the other tree, the copy threads,
    // the log and the program itself; never more than maxCacheSize.
    int cacheSize() const { return m_cacheSize; }
    static int cacheSizeForLimit(quint64 limit);
    static constexpr int maxCacheSize = 192;
    // Closes the cached descriptors but the one dirFd() gave last, so that
    // an open that found the process out of descriptors (EMFILE, ENFILE)
    // can be tried again; false when none was closed.
    bool relieve();
    // A tree whose cached descriptors may be closed too when this one runs
    // out (the other tree of the job), or null while another thread may be
    // using it.
    void setPartner(FsTree *partner) { m_partner = partner; }
    // Whether the error says the process or the system is out of
    // descriptors.
    static bool outOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

    // The thread that uses the tree: the one that opened it, until it is
    // handed to another (handTo: by the thread giving it up, or by the one
    // taking it over while the thread that had it leaves it alone). Its
    // descriptors are handed out and closed on that thread only:
    // assertions check it.
    void handTo(std::thread::id owner) { m_owner.store(owner); }
    std::thread::id owner() const { return m_owner.load(); }

private:
    struct Cached
    {
        int fd = -1;
        FsIdentity identity;
        quint64 used = 0;
        quint64 checked = 0;
    };
    static int openBelow(int fromFd, const QByteArray &path);
    // The folder rel, found from the one dirFd() gave last when that lies
    // a few levels below it, one ".." at a time, each level checked to
    // hold the one below under its name; -1 when it cannot be.
    int openAbove(const QByteArray &rel, quint64 epoch, FsIdentity *identity);
    // Whether the held folder rel, and every held level above it that this
    // round has not checked, still stand at their names (a level moved
    // away is dropped, with all below it).
    bool stillValid(const QByteArray &rel, quint64 epoch);
    void insert(const QByteArray &rel, int fd, const FsIdentity &identity, quint64 epoch);
    void evictOne();
    void clearCache();

    // relieve() on this tree and, when set, on its partner.
    bool relieveAll();
    // Asserts that the calling thread owns the tree (or that nobody does
    // yet).
    void checkOwner() const
    {
        Q_ASSERT_X(m_owner.load() == std::thread::id() || m_owner.load() == std::this_thread::get_id(),
                   "FsTree", "descriptors used by a thread that does not own the tree");
    }

    int m_rootFd = -1;
    int m_cacheSize = maxCacheSize;
    FsTree *m_partner = nullptr;
    QByteArray m_rootPath;
    FsIdentity m_identity;
    QHash<QByteArray, Cached> m_cache;
    QByteArray m_lastRel; // the folder dirFd() gave last
    quint64 m_tick = 0;
    quint64 m_closings = 0; // held folders closed so far, counted for moveFile
    std::atomic<quint64> m_epoch{1};
    static std::atomic<quint64> s_levelsLookedUp;
    static void countLevels(quint64 levels) { s_levelsLookedUp.fetch_add(levels, std::memory_order_relaxed); }
    std::atomic<std::thread::id> m_owner{};
};

#endif
