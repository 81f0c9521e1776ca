// What another user may read: the permission model the engine applies
// when a copy would follow a link or read a file for someone else.
#include "fstree.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

namespace {

// Whether a user with the given groups may do what bit asks (4 read, 1
// search) on what st describes: the owner bits for its owner, the group
// bits for its group, the other bits for anyone else.
bool permits(const struct stat &st, uid_t uid, const std::vector<gid_t> &groups, mode_t bit)
{
    if (st.st_uid == uid)
        return st.st_mode & (bit << 6);
    if (std::find(groups.begin(), groups.end(), st.st_gid) != groups.end())
        return st.st_mode & (bit << 3);
    return st.st_mode & bit;
}

// The groups of uid, from the user database; none when it has no entry.
// primary, when given, receives his own group.
std::vector<gid_t> groupsOf(uid_t uid, gid_t *primary = nullptr)
{
    std::vector<gid_t> groups;
    std::vector<char> buffer(16384);
    struct passwd pw;
    struct passwd *found = nullptr;
    while (::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found)
        return groups;
    if (primary)
        *primary = found->pw_gid;
    int count = 32;
    for (int attempt = 0; attempt < 8; ++attempt) {
        groups.resize(size_t(count));
        const int want = count;
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) >= 0) {
            groups.resize(size_t(count));
            return groups;
        }
        if (count <= want)
            count = want * 2;
    }
    groups.assign(1, found->pw_gid);
    return groups;
}

// An open made with another user's credentials, on a thread of its own.
struct OpenAsUser
{
    int dirFd = -1;
    const char *name = nullptr;
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
    struct stat *st = nullptr;
    FsResult opened; // the descriptor, or why there is none
};

void *openAsUser(void *arg)
{
    auto *job = static_cast<OpenAsUser *>(arg);
    // The raw calls change this thread's credentials only (the C library's
    // setgroups would change every thread of the process), and they end
    // with the thread. Once its file-system user is not root, the thread
    // has lost the privileges that pass by the checks of files. Each id is
    // read back: a call that did not take leaves the open undone.
    const long gid = long(job->gid);
    const long uid = long(job->uid);
    bool taken = ::syscall(SYS_setgroups, job->groups.size(), job->groups.data()) == 0;
    if (taken) {
        ::syscall(SYS_setfsgid, job->gid);
        taken = ::syscall(SYS_setfsgid, gid_t(-1)) == gid;
    }
    if (taken) {
        ::syscall(SYS_setfsuid, job->uid);
        taken = ::syscall(SYS_setfsuid, uid_t(-1)) == uid;
    }
    if (!taken) {
        job->opened = FsResult::failed(EPERM);
        return nullptr;
    }
    job->opened = FsTree::openReadAt(job->dirFd, job->name, job->st, true);
    return nullptr;
}

// Opens the entry name of dirFd for reading, a link followed, as the user
// uid (root only can): a failure when he may not, when the user database
// does not know him (EACCES), or when no thread could be made.
FsResult openReadAs(uid_t uid, int dirFd, const char *name, struct stat *st)
{
    OpenAsUser job;
    job.groups = groupsOf(uid, &job.gid);
    if (job.groups.empty())
        return FsResult::failed(EACCES); // nothing is known of what he may read
    job.dirFd = dirFd;
    job.name = name;
    job.uid = uid;
    job.st = st;
    pthread_t thread;
    const int started = ::pthread_create(&thread, nullptr, openAsUser, &job);
    if (started != 0)
        return FsResult::failed(started);
    ::pthread_join(thread, nullptr);
    return job.opened;
}


} // namespace

bool FsTree::userMayRead(uid_t uid, int fd)
{
    if (uid == 0)
        return true;
    struct stat file;
    if (::fstat(fd, &file) != 0)
        return false;
    // The path the file was opened by, as the kernel names it.
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    QByteArray path(PATH_MAX + 1, Qt::Uninitialized);
    const ssize_t size = ::readlink(link, path.data(), size_t(path.size()));
    if (size <= 0 || size >= path.size() || path.at(0) != '/')
        return false;
    path.truncate(size);
    const std::vector<gid_t> groups = groupsOf(uid);
    // Level by level from "/", never through a link; the last name must be
    // the very file that is open.
    const QList<QByteArray> names = path.mid(1).split('/');
    int dir = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    bool allowed = dir >= 0;
    for (qsizetype i = 0; allowed && i < names.size(); ++i) {
        struct stat st;
        allowed = ::fstat(dir, &st) == 0 && permits(st, uid, groups, S_IXOTH);
        if (!allowed)
            break;
        const QByteArray &name = names.at(i);
        if (i + 1 == names.size()) {
            allowed = !name.isEmpty() && ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
                      && S_ISREG(st.st_mode) && st.st_dev == file.st_dev && st.st_ino == file.st_ino
                      && permits(st, uid, groups, S_IROTH);
            break;
        }
        const int next = name.isEmpty() ? -1
                                         : ::openat(dir, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(dir);
        dir = next;
        allowed = dir >= 0;
    }
    if (dir >= 0)
        ::close(dir);
    return allowed;
}

FsResult FsTree::openForCopy(int dirFd, const char *name, struct stat *st)
{
    struct stat link;
    if (::fstatat(dirFd, name, &link, AT_SYMLINK_NOFOLLOW) != 0)
        return FsResult::failed(errno);
    const uid_t me = ::geteuid();
    const bool others = S_ISLNK(link.st_mode) && link.st_uid != me;
    FsResult opened;
    if (others && me == 0) {
        opened = openReadAs(link.st_uid, dirFd, name, st);
    } else {
        opened = openReadAt(dirFd, name, st, true);
        if (opened && others && !userMayRead(link.st_uid, opened.fd)) {
            ::close(opened.fd);
            opened = FsResult::failed(EACCES);
        }
    }
    if (!opened)
        return opened;
    // Still what was judged: the same link, of the same owner, or the very
    // file opened.
    struct stat again;
    const bool same = ::fstatat(dirFd, name, &again, AT_SYMLINK_NOFOLLOW) == 0
                      && (S_ISLNK(link.st_mode)
                              ? S_ISLNK(again.st_mode) && again.st_dev == link.st_dev
                                    && again.st_ino == link.st_ino && again.st_uid == link.st_uid
                              : again.st_dev == st->st_dev && again.st_ino == st->st_ino);
    if (!same) {
        ::close(opened.fd);
        return FsResult::failed(EACCES);
    }
    return opened;
}

FsResult FsTree::linkOwnerMayRead(int dirFd, const char *name)
{
    struct stat st;
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode) || st.st_uid == ::geteuid())
        return FsResult::done();
    const FsResult opened = openForCopy(dirFd, name, &st);
    if (!opened)
        return opened;
    ::close(opened.fd);
    return FsResult::done();
}
