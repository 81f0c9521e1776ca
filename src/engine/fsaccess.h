#ifndef FSACCESS_H
#define FSACCESS_H

// The links of a job's trees, looked through and opened only as their owners
// could from a process of their own (fsaccess.cpp).
//
// A link leads anywhere, a volume that never answers included. What it
// leads to is looked at and opened on a thread of the job's that serves its
// owner's links, one thread per owner (the running user's own links, which
// take no credentials, one per thread that asks), while the caller waits
// no longer than its stop test allows: a look or an open that does not come back holds
// up that thread only, never a stop. A thread left blocked in the kernel
// when the job ends is let go (detached): it owns everything it touches, and
// what it brings back later is closed unseen.
//
// When root runs the job, a link of another user is followed with his
// credentials (his user, his group and the groups the user database gives
// him, looked up once per job), taken by his thread as its file-system ids:
// every check of the kernel counts, ACLs included. A link whose owner the
// user database does not know is not followed. Any other user running the
// job follows another's link only when its owner could read what it leads
// to by the mode bits (every folder on the way searchable, the file
// readable by him). For every link and every running user, no magic link
// of /proc is passed on the way (a process's descriptors, root or current
// folder stand for that process, which is the job's own), and nothing on
// procfs or sysfs is ever taken: such a link leads nowhere.

#include "fstree.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <sys/stat.h>
#include <sys/types.h>

class LinkAccess
{
public:
    LinkAccess();
    // Ends the owners' threads: those waiting for work are joined, one
    // blocked in the kernel is let go.
    ~LinkAccess();
    LinkAccess(const LinkAccess &) = delete;
    LinkAccess &operator=(const LinkAccess &) = delete;

    // A look through the link name of the directory dirFd that may still
    // be under way: handed to its owner's thread at once, waited for by
    // wait(). Null when the entry is no link (looked at without following
    // it).
    struct Request;
    std::shared_ptr<Request> lookLater(int dirFd, const char *name);
    // What the look of request saw (st receives the kind, size, mode and
    // times of what the link leads to); a failure when its owner could not
    // look there, or with ECANCELED once stopped() said so before the look
    // came back. stopped is asked every few milliseconds meanwhile, on the
    // calling thread, and must be safe there.
    FsResult wait(const std::shared_ptr<Request> &request, struct stat *st, const std::function<bool()> &stopped);
    // No longer waited for: what it brings back is closed unseen.
    void abandon(const std::shared_ptr<Request> &request);
    // lookLater and wait at once; for an entry that is no link, a look at
    // it (not followed).
    FsResult look(int dirFd, const char *name, struct stat *st, const std::function<bool()> &stopped);

    // Opens the entry name of the directory dirFd for a copy to read: a
    // regular file, reached through a link only as above (what it opened
    // is that very descriptor), anything else failing without an error of
    // its own (0). The name is looked at again once opened, so that a link
    // put in its place meanwhile was judged too (EACCES). ECANCELED when
    // stopped() said so before the open came back. st receives what was
    // opened.
    FsResult openForCopy(int dirFd, const char *name, struct stat *st, const std::function<bool()> &stopped);

    // Whether the file system of fd is one whose files stand for the
    // system's state rather than for data (procfs, sysfs): never copied.
    static bool isSystemState(int fd);

private:
    struct Owner;
    // The thread of uid's links (made at the first of them), or null when
    // none could be made.
    std::shared_ptr<Owner> ownerOf(uid_t uid);
    FsResult submit(const std::shared_ptr<Request> &request);

    const uid_t m_me;
    std::mutex m_mutex;
    // By owner; the running user's own links by the thread that asks too.
    using Key = std::pair<uid_t, std::thread::id>;
    std::map<Key, std::shared_ptr<Owner>> m_owners;
};

#endif
