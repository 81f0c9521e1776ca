// The links of a job's trees, followed only as their owners could follow
// them (fsaccess.h), and what another user may read by the mode bits.
#include "fsaccess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// How often a caller waiting for a look or an open asks its stop test.
constexpr std::chrono::milliseconds stopTestInterval(20);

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
// primary receives his own group.
std::vector<gid_t> groupsOf(uid_t uid, gid_t *primary)
{
    std::vector<gid_t> groups;
    std::vector<char> buffer(16384);
    struct passwd pw;
    struct passwd *found = nullptr;
    while (::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found)
        return groups;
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

// Whether the user uid, of the given groups, could open the file open at
// fd for reading himself: every directory on its path searchable and the
// file readable by him, by its owner, group and other bits. False when its
// path cannot be known. Root reads everything.
bool userMayRead(uid_t uid, const std::vector<gid_t> &groups, int fd)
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
                                         : ::openat(dir, name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        ::close(dir);
        dir = next;
        allowed = dir >= 0;
    }
    if (dir >= 0)
        ::close(dir);
    return allowed;
}

// Opens name of dirFd, its link followed, without passing a magic link of
// /proc. Without openat2 (an old kernel, a filter that refuses it) only a
// link of the user's own is followed, by a plain open: the process it may
// lead into is his own.
int openThroughLink(int dirFd, const char *name, int flags, bool own, int *error)
{
    struct open_how how;
    std::memset(&how, 0, sizeof how);
    how.flags = quint64(flags | O_CLOEXEC);
    how.resolve = RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0;; ++attempt) {
        const long fd = ::syscall(SYS_openat2, dirFd, name, &how, sizeof how);
        if (fd >= 0)
            return int(fd);
        if ((errno == EAGAIN || errno == EINTR) && attempt < 16)
            continue;
        if (errno != ENOSYS && errno != EPERM) {
            *error = errno;
            return -1;
        }
        break;
    }
    if (!own) {
        *error = EACCES;
        return -1;
    }
    const int fd = ::openat(dirFd, name, flags | O_CLOEXEC);
    if (fd < 0)
        *error = errno;
    return fd;
}

} // namespace

bool LinkAccess::isSystemState(int fd)
{
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0)
        return true; // nothing known of it: not taken
    return fs.f_type == PROC_SUPER_MAGIC || fs.f_type == SYSFS_MAGIC;
}

// One look or open through a link, handed to its owner's thread. What the
// thread touches is its own: the directory is a duplicate, the name a copy.
struct LinkAccess::Request
{
    bool open = false; // for a copy to read, else a look
    int dirFd = -1;
    QByteArray name;
    struct stat link = {}; // the link as the caller looked at it
    // Set by the owner's thread, under its mutex.
    bool done = false;
    FsResult result;
    struct stat st = {};
    // Set by the caller that no longer waits: the thread closes what it
    // opened for it and keeps nothing.
    bool abandoned = false;
    // The thread it was handed to (which the job keeps as long as anyone
    // waits), or null.
    Owner *owner = nullptr;
};

// The thread that serves one owner's links, with his credentials taken
// once, and its queue. Shared by the job and the thread, so that a thread
// let go owns it to its end.
struct LinkAccess::Owner
{
    uid_t uid = 0;
    bool asHim = false;      // the thread takes his credentials (root runs the job)
    bool checkModes = false; // another user runs the job: his mode bits decide
    bool known = false;      // the user database knows him
    gid_t gid = 0;
    std::vector<gid_t> groups;

    std::mutex mutex;
    std::condition_variable wake;     // the thread: work, or the end
    std::condition_variable answered; // the callers: a request done
    std::deque<std::shared_ptr<Request>> queue;
    bool ending = false;
    bool busy = false; // a request is being served
    bool credentialsTaken = true;
    std::thread thread;

    // The thread's own credentials, once: the raw calls change this thread
    // only (the C library's setgroups would change every thread of the
    // process), and they end with it. Once its file-system user is not
    // root, the thread has lost the privileges that pass by the checks of
    // files. Each id is read back: a call that did not take leaves every
    // request undone.
    void takeCredentials()
    {
        if (!asHim)
            return;
        const long wantGid = long(gid);
        const long wantUid = long(uid);
        bool taken = ::syscall(SYS_setgroups, groups.size(), groups.data()) == 0;
        if (taken) {
            ::syscall(SYS_setfsgid, gid);
            taken = ::syscall(SYS_setfsgid, gid_t(-1)) == wantGid;
        }
        if (taken) {
            ::syscall(SYS_setfsuid, uid);
            taken = ::syscall(SYS_setfsuid, uid_t(-1)) == wantUid;
        }
        credentialsTaken = taken;
    }

    void serve(Request &request) const
    {
        if (!credentialsTaken || (asHim && !known)) {
            request.result = FsResult::failed(asHim && !known ? EACCES : EPERM);
            return;
        }
        const bool own = !asHim && !checkModes;
        int error = 0;
        // What the link leads to, looked at without opening it for reading
        // (a device might act, a FIFO block).
        const int path = openThroughLink(request.dirFd, request.name.constData(), O_PATH, own, &error);
        if (path < 0) {
            request.result = FsResult::failed(error);
            return;
        }
        struct stat &st = request.st;
        bool fine = ::fstat(path, &st) == 0;
        error = fine ? 0 : errno;
        if (fine && isSystemState(path)) {
            fine = false;
            error = EACCES;
        }
        if (fine && request.open && !S_ISREG(st.st_mode)) {
            fine = false;
            error = 0; // no regular file: nothing to copy
        }
        ::close(path);
        if (!fine) {
            request.result = FsResult::failed(error);
            return;
        }
        if (!request.open) {
            request.result = FsResult::done();
            return;
        }
        const struct stat looked = st;
        const int fd = openThroughLink(request.dirFd, request.name.constData(),
                                       O_RDONLY | O_NONBLOCK | O_NOCTTY, own, &error);
        if (fd < 0) {
            request.result = FsResult::failed(error);
            return;
        }
        // The very file looked at, on no file system of the system's state,
        // and one the owner may read by his mode bits where the kernel did
        // not judge with his credentials.
        fine = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == looked.st_dev
               && st.st_ino == looked.st_ino && !isSystemState(fd)
               && (!checkModes || userMayRead(uid, groups, fd));
        if (!fine) {
            ::close(fd);
            request.result = FsResult::failed(EACCES);
            return;
        }
        ::fcntl(fd, F_SETFL, 0); // back to blocking reads
        request.result = FsResult::done(fd);
    }

    static void run(const std::shared_ptr<Owner> &owner)
    {
        owner->takeCredentials();
        std::unique_lock<std::mutex> lock(owner->mutex);
        for (;;) {
            owner->wake.wait(lock, [&] { return owner->ending || !owner->queue.empty(); });
            // At the end nothing more is served: every caller has stopped
            // waiting.
            if (owner->ending) {
                for (const std::shared_ptr<Request> &request : owner->queue)
                    ::close(request->dirFd);
                owner->queue.clear();
                return;
            }
            const std::shared_ptr<Request> request = owner->queue.front();
            owner->queue.pop_front();
            if (!request->abandoned) {
                owner->busy = true;
                lock.unlock();
                Request served;
                served.open = request->open;
                served.dirFd = request->dirFd;
                served.name = request->name;
                owner->serve(served);
                lock.lock();
                owner->busy = false;
                if (request->abandoned) {
                    if (served.result.ok())
                        ::close(served.result.fd);
                } else {
                    request->result = served.result;
                    request->st = served.st;
                    request->done = true;
                }
            }
            ::close(request->dirFd);
            owner->answered.notify_all();
        }
    }
};

LinkAccess::LinkAccess()
    : m_me(::geteuid())
{
}

LinkAccess::~LinkAccess()
{
    for (auto &entry : m_owners) {
        Owner &owner = *entry.second;
        bool blocked;
        {
            std::lock_guard<std::mutex> lock(owner.mutex);
            owner.ending = true;
            // Every caller has stopped waiting: what is left in the queue
            // was abandoned.
            blocked = owner.busy;
            owner.wake.notify_all();
        }
        if (!owner.thread.joinable())
            continue;
        // A thread held up in the kernel (a volume that never answers) is
        // let go: it ends on its own once the call comes back, and what it
        // touches is its own.
        if (blocked)
            owner.thread.detach();
        else
            owner.thread.join();
    }
}

std::shared_ptr<LinkAccess::Owner> LinkAccess::ownerOf(uid_t uid)
{
    // The user's own links take no credentials: each thread that asks has
    // its own, so that the copy threads do not wait for one another.
    const Key key{uid, uid == m_me ? std::this_thread::get_id() : std::thread::id()};
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_owners.find(key);
    if (found != m_owners.end())
        return found->second->thread.joinable() ? found->second : nullptr;
    auto owner = std::make_shared<Owner>();
    owner->uid = uid;
    owner->asHim = m_me == 0 && uid != 0;
    owner->checkModes = m_me != 0 && uid != m_me;
    if (owner->asHim || owner->checkModes) {
        // Once per job and user.
        owner->groups = groupsOf(uid, &owner->gid);
        owner->known = !owner->groups.empty();
    }
    try {
        owner->thread = std::thread(&Owner::run, owner);
    } catch (const std::system_error &) {
        // No thread (a process limit): not made again for this job.
    }
    m_owners.emplace(key, owner);
    return owner->thread.joinable() ? owner : nullptr;
}

FsResult LinkAccess::submit(const std::shared_ptr<Request> &request)
{
    const std::shared_ptr<Owner> owner = ownerOf(request->link.st_uid);
    if (!owner) {
        if (request->link.st_uid != m_me)
            return FsResult::failed(EAGAIN); // nobody may take his credentials
        // The user's own links, here and now.
        Owner self;
        self.uid = m_me;
        self.serve(*request);
        request->done = true;
        return FsResult::done();
    }
    request->dirFd = ::fcntl(request->dirFd, F_DUPFD_CLOEXEC, 0);
    if (request->dirFd < 0)
        return FsResult::failed(errno);
    request->owner = owner.get();
    std::lock_guard<std::mutex> lock(owner->mutex);
    owner->queue.push_back(request);
    owner->wake.notify_one();
    return FsResult::done();
}

std::shared_ptr<LinkAccess::Request> LinkAccess::lookLater(int dirFd, const char *name)
{
    auto request = std::make_shared<Request>();
    if (::fstatat(dirFd, name, &request->link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(request->link.st_mode))
        return nullptr;
    request->dirFd = dirFd;
    request->name = QByteArray(name);
    const FsResult handed = submit(request);
    if (!handed) {
        request->result = handed;
        request->done = true;
    }
    return request;
}

FsResult LinkAccess::wait(const std::shared_ptr<Request> &request, struct stat *st,
                          const std::function<bool()> &stopped)
{
    Owner *owner = request->owner;
    if (owner) {
        std::unique_lock<std::mutex> lock(owner->mutex);
        while (!owner->answered.wait_for(lock, stopTestInterval, [&] { return request->done; })) {
            lock.unlock();
            const bool stop = stopped && stopped();
            lock.lock();
            if (stop && !request->done) {
                request->abandoned = true;
                return FsResult::failed(ECANCELED);
            }
        }
    }
    if (request->result.ok() && st)
        *st = request->st;
    return request->result;
}

void LinkAccess::abandon(const std::shared_ptr<Request> &request)
{
    Owner *owner = request->owner;
    if (!owner)
        return;
    std::lock_guard<std::mutex> lock(owner->mutex);
    if (!request->done)
        request->abandoned = true;
}

FsResult LinkAccess::look(int dirFd, const char *name, struct stat *st, const std::function<bool()> &stopped)
{
    const std::shared_ptr<Request> request = lookLater(dirFd, name);
    if (!request)
        return ::fstatat(dirFd, name, st, AT_SYMLINK_NOFOLLOW) == 0 ? FsResult::done() : FsResult::failed(errno);
    return wait(request, st, stopped);
}

FsResult LinkAccess::openForCopy(int dirFd, const char *name, struct stat *st, const std::function<bool()> &stopped)
{
    struct stat link;
    if (::fstatat(dirFd, name, &link, AT_SYMLINK_NOFOLLOW) != 0)
        return FsResult::failed(errno);
    FsResult opened;
    if (!S_ISLNK(link.st_mode)) {
        opened = FsTree::openReadAt(dirFd, name, st, false);
    } else {
        auto request = std::make_shared<Request>();
        request->open = true;
        request->link = link;
        request->dirFd = dirFd;
        request->name = QByteArray(name);
        opened = submit(request);
        if (opened)
            opened = wait(request, st, stopped);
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

FsResult FsTree::openForCopy(int dirFd, const char *name, struct stat *st)
{
    LinkAccess links;
    return links.openForCopy(dirFd, name, st, {});
}
