#include "fscopy.h"

#include "fscontent.h"
#include "fsaccess.h"
#include "fsacl.h"
#include "fsrename.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

// ---- Copies --------------------------------------------------------------------

namespace FsCopy {

namespace {

bool unnamedAllowed = true;
QByteArray hiddenName()
{
    static const char chars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name(FsName::hiddenPrefix);
    for (int i = 0; i < 6; ++i)
        name += chars[QRandomGenerator::global()->bounded(int(sizeof chars - 1))];
    return name;
}

// A new file, for writing, under a fresh hidden name in dir (hidden
// receives it); -1 when none could be made.
int createHiddenFile(int dir, QByteArray *hidden)
{
    int out = -1;
    for (int attempt = 0; out < 0 && attempt < 100; ++attempt) {
        *hidden = hiddenName();
        out = ::openat(dir, hidden->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0 && errno != EEXIST)
            break;
    }
    return out;
}

// A new file, for writing, in dir under a kept name made of name
// (FsName::keptName): the user's own bytes, put back by a Move, must never
// stand under the hidden form of a copy in progress, which every later run
// removes, and no run removes a kept name. kept receives it; -1 when none
// could be made.
int createKeptFile(int dir, const char *name, QByteArray *kept)
{
    int out = -1;
    for (int attempt = 0; out < 0 && attempt < 100; ++attempt) {
        *kept = FsName::keptName(name);
        out = ::openat(dir, kept->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0 && errno != EEXIST)
            break;
    }
    return out;
}

bool procFdAvailable()
{
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

// Gives the unnamed file out a name in dir.
bool linkUnnamed(int out, int dir, const char *name)
{
    if (procFdAvailable()) {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", out);
        return ::linkat(AT_FDCWD, path, dir, name, AT_SYMLINK_FOLLOW) == 0;
    }
    return ::linkat(out, "", dir, name, AT_EMPTY_PATH) == 0;
}

// Puts the complete file hidden (a name in dir) under name: without
// replace never over an existing name (fsrename.h), with it in one step.
bool renameIntoPlace(int dir, const char *hidden, const char *name, bool replace)
{
    if (replace)
        return ::renameat(dir, hidden, dir, name) == 0;
    return renameFree(dir, hidden, name);
}

} // namespace

bool renameFree(int dir, const char *from, const char *to)
{
    const int error = FsRename::withoutReplacing(dir, from, dir, to, FsRename::Way::LinkOrRename);
    errno = error;
    return error == 0;
}

bool keepAside(int dir, const char *from, const char *name, QByteArray *kept)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = FsName::keptName(name);
        if (renameFree(dir, from, candidate.constData())) {
            if (kept)
                *kept = candidate;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    return false;
}

namespace {

// Whether the entry name of dir is still what exploring saw (nothing
// expected: anything is).
bool stillAsSeen(int dir, const char *name, const FsSeen *expected)
{
    if (!expected)
        return true;
    struct stat st;
    return ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && expected->matches(st);
}

// Puts the complete file hidden (a name in dir) over the old file at name,
// only while that is still the file exploring saw. The two names are
// exchanged in one step and the file exchanged out is looked at once it no
// longer bears its name: one written to or replaced after the look before
// the exchange goes back under its name, and the copy is dropped. (The
// exchange moves the change time of both; the kind, inode, size and
// modification time tell.) Where the file system cannot exchange names, the
// copy is renamed over the old file after the look. When it fails, hidden
// is emptied unless it still names the copy (for the caller to remove);
// kept receives the name the user's file was kept under when it could go
// back under its own in neither way.
bool replaceIfUnchanged(int dir, QByteArray *hiddenName, const char *name, const FsSeen *expected,
                        QByteArray *kept)
{
    const char *hidden = hiddenName->constData();
    if (!stillAsSeen(dir, name, expected))
        return false;
    if (!expected)
        return ::renameat(dir, hidden, dir, name) == 0;
    if (::renameat2(dir, hidden, dir, name, RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return false;
        return ::renameat(dir, hidden, dir, name) == 0;
    }
    struct stat st;
    const bool same = ::fstatat(dir, hidden, &st, AT_SYMLINK_NOFOLLOW) == 0
                      && (st.st_mode & S_IFMT) == expected->kind
                      && (!expected->byInode || st.st_ino == expected->ino)
                      && (!expected->contentKnown
                          || (st.st_size == expected->size && st.st_mtim.tv_sec == expected->mtime.tv_sec
                              && st.st_mtim.tv_nsec == expected->mtime.tv_nsec));
    if (same) {
        ::unlinkat(dir, hidden, 0);
        return true;
    }
    // Changed since the look: the user's file goes back under its name (over
    // the copy, should the exchange back fail), and the copy goes. A file
    // that could go back in neither way leaves the hidden name, which later
    // runs remove, for a kept name, which none does.
    if (::renameat2(dir, hidden, dir, name, RENAME_EXCHANGE) == 0)
        ::unlinkat(dir, hidden, 0);
    else if (::renameat(dir, hidden, dir, name) != 0)
        keepAside(dir, hidden, name, kept);
    hiddenName->clear();
    errno = ESTALE;
    return false;
}

// Makes the destination directory writable (for a read-only one its owner
// may change) only while a name is added to it or taken from it, never
// while the copy's bytes are written.
class WritableWhileNaming
{
public:
    explicit WritableWhileNaming(const std::function<void(bool)> &writable) : m_writable(writable) {}
    ~WritableWhileNaming() { close(); }
    WritableWhileNaming(const WritableWhileNaming &) = delete;
    WritableWhileNaming &operator=(const WritableWhileNaming &) = delete;
    void open()
    {
        if (m_writable && !m_open) {
            const int error = errno;
            m_writable(true);
            m_open = true;
            errno = error;
        }
    }
    void close()
    {
        if (m_open) {
            const int error = errno;
            m_writable(false);
            m_open = false;
            errno = error;
        }
    }

private:
    const std::function<void(bool)> &m_writable;
    bool m_open = false;
};

} // namespace

void setUnnamedFilesAllowed(bool allowed)
{
    unnamedAllowed = allowed;
}

Outcome copyFile(FsTree &from, const QByteArray &fromRel, FsTree &to, const QByteArray &toRel,
                 bool replace, const std::function<bool()> &stopped, FsStamp *source, int mode)
{
    // Descriptors of the copy's own: the lookup of the second directory may
    // close the first in the tree's cache, and its number be reused.
    QByteArray fromName;
    const FsResult fromOpened = from.ownParentFd(fromRel, &fromName);
    if (!fromOpened)
        return Outcome{Result::Failed, fromOpened.error, {}};
    const int fromDir = fromOpened.fd;
    QByteArray name;
    const FsResult opened = to.ownParentFd(toRel, &name);
    if (!opened) {
        ::close(fromDir);
        return Outcome{Result::Failed, opened.error, {}};
    }
    const int dir = opened.fd;
    QByteArray toParent = toRel;
    toParent.truncate(qMax<qsizetype>(0, toRel.lastIndexOf('/')));
    const Outcome outcome = copyAt(fromDir, fromName.constData(), dir, name.constData(), replace, stopped, mode,
                                   false, source, nullptr, [&to, &toParent] { return to.stillAt(toParent); });
    ::close(fromDir);
    ::close(dir);
    return outcome;
}

namespace {

Result copyWithErrno(int fromDir, const char *fromName, int dir, const char *name, bool replace,
                     const std::function<bool()> &stopped, int mode, bool knownRegular, FsStamp *source,
                     const FsSeen *expected, const std::function<bool()> &inPlace,
                     const std::function<void(bool)> &writable, QByteArray *kept, LinkAccess *links,
                     bool *permissionsRefused);

} // namespace

Outcome copyAt(int fromDir, const char *fromName, int dir, const char *name, bool replace,
               const std::function<bool()> &stopped, int mode, bool knownRegular, FsStamp *source,
               const FsSeen *expected, const std::function<bool()> &inPlace,
               const std::function<void(bool)> &writable, LinkAccess *links)
{
    // The copy's own failures set errno; cleared first, so that one that
    // sets nothing (a source that is no regular file) is taken for no
    // known error rather than for whatever an earlier call left.
    errno = 0;
    Outcome outcome;
    bool permissionsRefused = false;
    outcome.result = copyWithErrno(fromDir, fromName, dir, name, replace, stopped, mode, knownRegular, source,
                                   expected, inPlace, writable, &outcome.kept, links,
                                   &permissionsRefused);
    outcome.error = outcome.result == Result::Failed ? errno : 0;
    outcome.permissionsRefused = outcome.result == Result::Done && permissionsRefused;
    return outcome;
}

namespace {

Result copyWithErrno(int fromDir, const char *fromName, int dir, const char *name, bool replace,
                     const std::function<bool()> &stopped, int mode, bool knownRegular, FsStamp *source,
                     const FsSeen *expected, const std::function<bool()> &inPlace,
                     const std::function<void(bool)> &writable, QByteArray *kept, LinkAccess *links,
                     bool *permissionsRefused)
{
    struct stat st;
    // A link is followed only as its owner could follow it; an open that
    // does not come back holds no stop.
    FsResult opened;
    if (knownRegular)
        opened = FsTree::openReadAt(fromDir, fromName, &st, true, false);
    else if (links)
        opened = links->openForCopy(fromDir, fromName, &st, stopped);
    else
        opened = FsTree::openForCopy(fromDir, fromName, &st);
    if (!opened && opened.error == ECANCELED)
        return Result::Stopped;
    if (!opened) {
        errno = opened.error;
        return Result::Failed;
    }
    const int in = opened.fd;
    if (source)
        *source = FsStamp::of(st);

    WritableWhileNaming naming(writable);
    naming.open();
    bool unnamed = false;
    int out = -1;
    if (unnamedAllowed && (procFdAvailable() || ::geteuid() == 0)) {
        out = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        unnamed = out >= 0;
    }
    QByteArray hidden;
    if (!unnamed) {
        out = createHiddenFile(dir, &hidden);
        if (out < 0) {
            const int error = errno; // the caller may try again for EMFILE
            ::close(in);
            errno = error;
            return Result::Failed;
        }
    }
    naming.close();

    Result result = copyContent(in, out, st, stopped);
    // A source written to while it was read: the copy may hold bytes of two
    // moments, and is dropped.
    if (result == Result::Done && !unchangedSinceOpen(in, st)) {
        result = Result::Failed;
        errno = ESTALE;
    }
    // Its ACLs go with it, and nothing the copy inherited from its folder.
    FsAcl::Acl acl;
    if (result == Result::Done) {
        const FsResult read = FsAcl::read(in, &acl);
        if (!read) {
            result = Result::Failed;
            errno = read.error;
        }
    }
    ::close(in);
    // The directory may have been moved away meanwhile: the copy then
    // never takes a name there. The check is the caller's, and may leave
    // any errno behind (an EMFILE of a look it made again level by level):
    // the failure is the directory's.
    if (result == Result::Done && inPlace && !inPlace()) {
        result = Result::Failed;
        errno = ENOENT;
    }
    mode_t wanted = madeMode(mode < 0 ? st.st_mode : (S_IFREG | mode_t(mode)));
    if (result == Result::Done) {
        struct stat made;
        gid_t group = gid_t(-1);
        if (::fstat(out, &made) != 0)
            result = Result::Failed;
        else if ((group = groupFor(st, made.st_gid, wanted)) != gid_t(-1) && ::fchown(out, uid_t(-1), group) != 0) {
            // A volume that keeps no such group (FAT): the copy is kept,
            // for its owner alone, rather than open to a group its source
            // kept out.
            if (!FsRename::unsupported(errno))
                result = Result::Failed;
            wanted &= ~mode_t(S_IRWXG | S_IRWXO);
            *permissionsRefused = true;
        }
    }
    // Its ACLs, given before the mode, which then sets the bits the ACL's
    // mask and base entries hold. A volume that keeps none: no group or
    // other bits for a source whose ACL says more than its mode.
    if (result == Result::Done) {
        const FsResult given = FsAcl::give(out, acl, false);
        if (!given && FsRename::unsupported(given.error)) {
            wanted = FsAcl::withoutAcls(wanted, acl);
        } else if (!given) {
            result = Result::Failed;
            errno = given.error;
        }
    }
    // A volume that sets no modes (FAT through FUSE) keeps the copy with
    // the mode it was made with, for its owner alone.
    if (result == Result::Done && ::fchmod(out, wanted) != 0) {
        if (!FsRename::unsupported(errno))
            result = Result::Failed;
        *permissionsRefused = true;
    }
    if (result == Result::Done) {
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1] = st.st_mtim;
        if (::futimens(out, times) != 0)
            result = Result::Failed;
    }
    if (result == Result::Done && unnamed) {
        // A file system may report a failed write only when the file is
        // closed: the unnamed file is closed once, and checked, before it
        // gets any name, through a second descriptor that keeps it open.
        const int keep = ::fcntl(out, F_DUPFD_CLOEXEC, 0);
        if (keep < 0)
            result = Result::Failed;
        if (::close(out) != 0)
            result = Result::Failed;
        out = keep;
    }
    // A stop asked for while the copy was made: it never takes its name.
    if (result == Result::Done && stopped && stopped())
        result = Result::Stopped;
    if (result == Result::Done && unnamed) {
        naming.open();
        if (!replace) {
            // The link refuses a taken name by itself.
            if (!linkUnnamed(out, dir, name))
                result = Result::Failed;
        } else {
            // Under a hidden name first, then over the old file in one step.
            bool linked = false;
            for (int attempt = 0; !linked && attempt < 100; ++attempt) {
                hidden = hiddenName();
                linked = linkUnnamed(out, dir, hidden.constData());
                if (!linked && errno != EEXIST)
                    break;
            }
            if (!linked)
                result = Result::Failed;
            else if (!replaceIfUnchanged(dir, &hidden, name, expected, kept)) {
                const int error = errno;
                if (!hidden.isEmpty())
                    ::unlinkat(dir, hidden.constData(), 0);
                errno = error;
                result = Result::Failed;
            }
        }
        if (out >= 0)
            ::close(out);
        return result;
    }
    if (out >= 0 && ::close(out) != 0)
        result = Result::Failed;
    if (!hidden.isEmpty())
        naming.open();
    if (result == Result::Done
        && !(replace ? replaceIfUnchanged(dir, &hidden, name, expected, kept)
                     : renameIntoPlace(dir, hidden.constData(), name, false)))
        result = Result::Failed;
    if (result != Result::Done && !hidden.isEmpty()) {
        const int error = errno;
        ::unlinkat(dir, hidden.constData(), 0);
        errno = error;
    }
    return result;
}

} // namespace

mode_t madeMode(mode_t mode)
{
    return S_ISDIR(mode) ? mode & (S_ISVTX | 0777) : mode & 0777;
}

gid_t groupFor(const struct stat &source, gid_t made, mode_t mode)
{
    if (made == source.st_gid || !(mode & S_IRWXG))
        return gid_t(-1);
    const gid_t group = ::geteuid() == 0 ? source.st_gid : ::getegid();
    return group == made ? gid_t(-1) : group;
}

bool putBack(int fd, int dir, const char *name, QByteArray *keptAs)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (st.st_nlink > 0 && linkUnnamed(fd, dir, name))
        return true;
    // Its last name is gone: a new file takes its bytes and its name.
    int out = unnamedAllowed ? ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
    QByteArray hidden;
    if (out < 0)
        out = createKeptFile(dir, name, &hidden);
    if (out < 0)
        return false;
    const int in = ::open(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(),
                          O_RDONLY | O_CLOEXEC);
    bool ok = in >= 0 && copyContent(in, out, st, {}) == Result::Done;
    FsAcl::Acl acl;
    ok = ok && FsAcl::read(in, &acl).ok();
    if (in >= 0)
        ::close(in);
    // A volume that keeps no owners or modes (FAT) still takes the bytes
    // back: for their new owner alone where the owner could not be set.
    mode_t mode = st.st_mode & 07777;
    if (ok && ::geteuid() == 0 && ::fchown(out, st.st_uid, st.st_gid) != 0) {
        ok = FsRename::unsupported(errno);
        mode &= S_IRWXU;
    }
    if (ok) {
        const FsResult given = FsAcl::give(out, acl, false);
        if (!given && FsRename::unsupported(given.error))
            mode = FsAcl::withoutAcls(mode, acl);
        ok = given.ok() || FsRename::unsupported(given.error);
    }
    ok = ok && (::fchmod(out, mode) == 0 || FsRename::unsupported(errno));
    struct timespec times[2];
    times[0] = st.st_atim;
    times[1] = st.st_mtim;
    ok = ok && ::futimens(out, times) == 0;
    if (hidden.isEmpty()) {
        const int keep = ok ? ::fcntl(out, F_DUPFD_CLOEXEC, 0) : -1;
        ok = ::close(out) == 0 && keep >= 0;
        const bool named = ok && linkUnnamed(keep, dir, name);
        // Whole but refused its name: kept under a name no run removes.
        if (ok && !named) {
            for (int attempt = 0; attempt < 100 && hidden.isEmpty(); ++attempt) {
                const QByteArray candidate = FsName::keptName(name);
                if (linkUnnamed(keep, dir, candidate.constData()))
                    hidden = candidate;
                else if (errno != EEXIST)
                    break;
            }
            if (keptAs)
                *keptAs = hidden;
        }
        if (keep >= 0)
            ::close(keep);
        return named;
    }
    ok = ::close(out) == 0 && ok;
    if (ok && renameFree(dir, hidden.constData(), name))
        return true;
    if (ok && keptAs)
        *keptAs = hidden; // whole: it stays under its kept name
    else
        ::unlinkat(dir, hidden.constData(), 0);
    return false;
}

} // namespace FsCopy
