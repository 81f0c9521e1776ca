#ifndef COPYQUEUE_H
#define COPYQUEUE_H

// Small files copied on a few threads while the job's thread keeps
// everything else: the list, the directories it makes, the counters, the
// records of what was copied or failed, and the log.
//
// The job's thread hands the files over in batches: files of one directory
// (both directories by descriptor, each file by its name, how to copy it).
// A worker takes a whole batch, makes its files' system calls one after the
// other and puts each result in its place; the job's thread takes the
// batches back in the order it handed them over, so its lines come in list
// order, and is woken once per batch, not per file. A worker takes the
// oldest batch whose destination directory no other worker is copying
// into, so the threads work in different directories where they can and
// do not wait for one another to add names to the same one. Threads with
// nothing to do sleep on a condition variable. A worker tests the stop
// flags before every file and again just before a copy takes its name: a
// stop drops every copy not yet named.

#include "fscopy.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A directory descriptor of its own (a duplicate of the held tree's, which
// the tree may close at any time), shared by the batches of the files in it.
class HeldDirectory
{
public:
    // Duplicates fd; valid() is false when that failed, error() says why.
    explicit HeldDirectory(int fd);
    ~HeldDirectory();
    HeldDirectory(const HeldDirectory &) = delete;
    HeldDirectory &operator=(const HeldDirectory &) = delete;
    int fd() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Why the duplicate made last (here or by watch) failed; 0 when none
    // did.
    int error() const { return m_error; }
    // From now on stillInPlace() asks whether rel still leads from the
    // tree's root rootFd (duplicated), through directories only, to a
    // directory of this identity. False when the duplicate failed.
    bool watch(int rootFd, const QByteArray &rel, const FsIdentity &identity);
    // From now on stillInPlace() also asks whether tree's root path still
    // names its held root. The tree outlives the copies.
    void watchRoot(const FsTree *tree) { m_tree = tree; }
    // Whether the directory still stands where it was when watched, and
    // the root where it was (true when neither is watched). Any thread.
    bool stillInPlace() const;

private:
    int m_fd = -1;
    int m_error = 0;
    const FsTree *m_tree = nullptr;
    int m_rootFd = -1;
    QByteArray m_rel;
    FsIdentity m_identity;
};

// One file of a batch.
struct CopyFile
{
    // Set by the job's thread: the file's name in both directories.
    QByteArray name;
    bool replace = false;
    int mode = -1;
    bool knownRegular = false;
    // For a replacement: the destination as it was explored.
    bool hasExpected = false;
    FsSeen expected;
    // Set by the worker. Not started: the job was stopping.
    bool started = false;
    FsCopy::Result result = FsCopy::Result::Failed;
    FsStamp seen; // the source as it was opened
    int error = 0; // the error of a failed copy (FsCopy::Outcome)
    QByteArray kept; // the user's file kept aside (FsCopy::Outcome)
    bool permissionsRefused = false; // a copy done whose volume refused its mode
};

// Files of one source directory copied into one destination directory.
struct CopyBatch
{
    // Set by the job's thread.
    std::shared_ptr<HeldDirectory> from;
    std::shared_ptr<HeldDirectory> to;
    std::vector<CopyFile> files;
    // Set by the worker once it is done with every file.
    std::atomic<bool> done{false};
};

class CopyQueue
{
public:
    // Starts workers threads (as many as the system lets it make: see
    // threadCount()); canceled and aborted are the stop flags they test
    // before every file, between the chunks of one and just before a copy
    // takes its name; links: the job's way through its links, by which a
    // source that is a link is opened.
    CopyQueue(int workers, const std::atomic<bool> *canceled, const std::atomic<bool> *aborted, LinkAccess *links);
    // Waits for the batches handed over, then for the workers.
    ~CopyQueue();
    CopyQueue(const CopyQueue &) = delete;
    CopyQueue &operator=(const CopyQueue &) = delete;

    // The most files a job hands over before it takes the oldest batch
    // back: enough that every worker finds its next batch waiting while the
    // job's thread writes lines, makes directories or sleeps until the
    // oldest batch is back. So many copies may be named ahead of their
    // lines.
    static constexpr int window = 64;
    // The most files of one batch: a few batches for every worker fit in
    // the window.
    static constexpr int batchSize = 8;

    // The threads that could be made; with none, nothing may be submitted.
    int threadCount() const { return int(m_threads.size()); }
    // Whether a worker sleeps for want of a batch and none waits to be
    // taken (a guess: read without the lock).
    bool wantsWork() const
    {
        return m_idle.load(std::memory_order_relaxed) > 0 && m_queued.load(std::memory_order_relaxed) == 0;
    }

    void submit(CopyBatch *batch);
    // Waits until a worker is done with batch.
    void wait(CopyBatch *batch);

    // The number of workers for the copies of a real run on this machine,
    // or the number a test asked for.
    static int workerCount();
    // Tests only: the number of workers of every later job; 0 for the
    // machine's own.
    static void setWorkerCount(int workers);

private:
    void work();
    // The batch a worker takes next (under m_mutex): the oldest whose
    // destination no other worker copies into, else the oldest.
    CopyBatch *take();

    const std::atomic<bool> *m_canceled;
    const std::atomic<bool> *m_aborted;
    LinkAccess *m_links;
    std::mutex m_mutex;
    std::condition_variable m_wake;  // workers: a batch or the end
    std::condition_variable m_ready; // the job's thread: a batch finished
    std::deque<CopyBatch *> m_queue;
    std::atomic<int> m_idle{0};   // workers waiting for a batch
    std::atomic<int> m_queued{0}; // batches waiting for a worker
    std::vector<const HeldDirectory *> m_busy; // the destinations copied into now
    std::atomic<CopyBatch *> m_waitingFor{nullptr}; // the batch the job's thread sleeps on
    bool m_ending = false;
    std::vector<std::thread> m_threads;
};

#endif
