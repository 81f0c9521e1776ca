#ifndef LOOKPOOL_H
#define LOOKPOOL_H

// A few threads that share the looks at a directory's entries with the
// thread walking the tree: the walk lists a directory, names its entries,
// then every entry is looked at (one lstat each) by whichever thread takes
// it, and the walk goes on with the entries in their listed order. The
// threads make no other call and touch nothing but the entry they took, so
// what a walk finds and the order it finds it in do not depend on them.
//
// They pay only where the looks are slow next to a wake, or where the
// machine has processors to spare: on a warm local cache a look takes a
// few microseconds, and on a busy machine waking a helper and waiting for
// it cost more than it saved (a re-run of 100,000 files took half as long
// again with them), while on a quieter one they won. A walk therefore
// looks at the first entries of every folder alone, timed; the rest are
// shared at once when those were slow (a network file system, a disk
// waking up), and otherwise the way that has been quicker so far, each way
// tried again now and then: forEachLook.
//
// Two walks (What and Where) may share the pool. Threads that cannot be
// made are done without: with none, the walking thread looks at everything
// itself.

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class LookPool
{
public:
    // Starts up to threads helpers (fewer when the system makes fewer).
    explicit LookPool(int threads);
    ~LookPool();
    LookPool(const LookPool &) = delete;
    LookPool &operator=(const LookPool &) = delete;

    // Runs task(i) once for every i in [0, count), on the calling thread
    // and on helpers that are free (one helper woken per perHelper calls,
    // none for fewer: waking one costs about as much as a few calls), and
    // returns once every call has returned. task must not throw.
    void forEach(qsizetype count, const std::function<void(qsizetype)> &task, qsizetype perHelper);
    // The looks at one folder's entries, made the way shareNext picks:
    // shared from the first (forEach), or alone, the first firstLooks
    // calls timed and the rest shared when worthSharing says so (a slow
    // volume). A folder of fewer than firstLooks plus perHelper entries is
    // looked at alone.
    void forEachLook(qsizetype count, const std::function<void(qsizetype)> &task);

    // Whether the calls left of a batch are shared at once: the first
    // looked ones took tookNs on the calling thread, at least slowCallNs
    // each (far more than a helper takes to wake), and enough are left to
    // wake a helper for them (perHelper).
    static bool worthSharing(qsizetype looked, qint64 tookNs, qsizetype left, qsizetype perHelper);
    // Whether the batch-th batch is shared from its first look, given the
    // time 1,024 looks have taken the calling thread lately when shared
    // and when made alone (0 for a way not timed yet, which counts as the
    // slower): the quicker way, but every tryEvery-th batch the other, so
    // that a change (helpers free again, a busier machine) is seen.
    static bool shareNext(qint64 aloneNs, qint64 sharedNs, quint64 batch);
    // The calls of a batch of looks made alone and timed first.
    static constexpr qsizetype firstLooks = 16;
    // The time per call from which the rest of a batch is shared at once.
    static constexpr qint64 slowCallNs = 50000;
    // How often the slower way is tried again.
    static constexpr quint64 tryEvery = 16;

    int threadCount() const { return int(m_threads.size()); }
    // The helpers a job's pool gets: a couple beside the two walks, fewer
    // on a machine with few processors; or what a test asked for.
    static int helperCount();
    // The calls per helper woken that the walks ask for.
    static qsizetype callsPerHelper();
    // Tests only: the helpers and the calls per helper of every later
    // pool; helpers < 0 for the machine's own, perHelper <= 0 for the
    // usual. A test's calls per helper also share every batch of looks
    // from its first call, however fast the looks are.
    static void setForTests(int helpers, qsizetype perHelper);

private:
    struct Batch
    {
        qsizetype count = 0;
        const std::function<void(qsizetype)> *task = nullptr;
        std::atomic<qsizetype> next{0};
        int helpers = 0; // under m_lock: helpers working on it
    };
    void work();
    // Runs calls of the batch until none is left to take.
    static void drain(Batch *batch);

    std::mutex m_lock;
    std::condition_variable m_wake;     // helpers: a batch is there, or the end
    std::condition_variable m_finished; // callers: a helper left a batch
    std::deque<Batch *> m_batches;      // under m_lock
    bool m_quitting = false;            // under m_lock
    int m_idle = 0;                     // under m_lock: helpers asleep
    std::vector<std::thread> m_threads;
    // The time 1,024 looks of a batch's rest took the calling thread,
    // averaged over the last batches of each way (0: none yet), and the
    // batches decided so far; both walks update them, a lost update now
    // and then doing no harm.
    std::atomic<qint64> m_aloneNs{0};
    std::atomic<qint64> m_sharedNs{0};
    std::atomic<quint64> m_batchesDecided{0};
};

#endif
