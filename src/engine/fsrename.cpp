#include "fsrename.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FsRename {

namespace {

// Whether the entry to of toDir is still the claim made as claimed: the
// same inode of the same volume, a regular file, nothing written into it.
bool stillClaimed(int toDir, const char *to, const struct stat &claimed)
{
    struct stat now;
    return ::fstatat(toDir, to, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == claimed.st_ino
           && now.st_dev == claimed.st_dev && S_ISREG(now.st_mode) && now.st_size == 0;
}

int renameOverClaim(int fromDir, const char *from, int toDir, const char *to)
{
    // No access for anyone where the volume keeps modes: nobody but root
    // opens the claim to write into it meanwhile.
    const int claim = ::openat(toDir, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0);
    if (claim < 0)
        return errno;
    // Held open until the end, so that its inode number goes to no other
    // file meanwhile (a FUSE volume numbers the files it has in use).
    struct stat claimed;
    if (::fstat(claim, &claimed) != 0) {
        const int error = errno;
        ::close(claim);
        return error;
    }
    // A claim a killed run leaves is an empty file older than any copy's
    // source: the next run replaces it (or removes it where its source is
    // gone), and no comparison takes it for the newer side.
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = 0;
    times[1].tv_nsec = 0;
    ::futimens(claim, times);
    int error = 0;
    if (!stillClaimed(toDir, to, claimed))
        error = EEXIST; // another's now: left as it is
    else if (::renameat(fromDir, from, toDir, to) != 0) {
        error = errno;
        // The name goes back to being free, only while it still holds the
        // claim.
        if (stillClaimed(toDir, to, claimed))
            ::unlinkat(toDir, to, 0);
    }
    ::close(claim);
    return error;
}

} // namespace

bool unsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP || error == EPERM;
}

int withoutReplacing(int fromDir, const char *from, int toDir, const char *to, Way way)
{
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0)
        return 0;
    // A taken name is refused whether or not the file system has the flag.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    if (way == Way::LinkOrRename) {
        // A hard link refuses a taken name as well.
        if (::linkat(fromDir, from, toDir, to, 0) == 0) {
            ::unlinkat(fromDir, from, 0);
            return 0;
        }
        if (!unsupported(errno) && errno != EMLINK)
            return errno;
    }
    return renameOverClaim(fromDir, from, toDir, to);
}

} // namespace FsRename
