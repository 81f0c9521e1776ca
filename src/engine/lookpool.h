#ifndef LOOKPOOL_H
#define LOOKPOOL_H

// A few threads that share the looks at a directory's entries with the
// thread walking the tree: the walk lists a directory, names its entries,
// then every entry is looked at (one lstat each) by whichever thread takes
// it, and the walk goes on with the entries in their listed order. The
// threads make no other call and touch nothing but the entry they took, so
// what a walk finds and the order it finds it in do not depend on them.
//
// They pay only where the looks are slow next to a wake: on a warm local
// cache a look takes a few microseconds, and waking a helper and waiting
// for it costs more than it saves, on a busy machine and on a quiet one
// alike (a re-run of 100,000 files took half as long again with them, and
// sharing even the folders where it had been quicker gained nothing). A
// walk therefore looks at the first entries of every folder alone, timed,
// and shares the rest only when those were slow (a network file system, a
// disk waking up): forEachLook. On a fast volume the helpers never wake.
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
    // The looks at one folder's entries: the first firstLooks calls made
    // alone and timed, the rest shared (forEach) only when worthSharing
    // says so (a slow volume), else made alone too. A folder of fewer than
    // firstLooks plus perHelper entries is looked at alone, untimed.
    void forEachLook(qsizetype count, const std::function<void(qsizetype)> &task);

    // Whether the calls left of a batch are shared at once: the first
    // looked ones took tookNs on the calling thread, at least slowCallNs
    // each (far more than a helper takes to wake), and enough are left to
    // wake a helper for them (perHelper).
    static bool worthSharing(qsizetype looked, qint64 tookNs, qsizetype left, qsizetype perHelper);
    // The calls of a batch of looks made alone and timed first.
    static constexpr qsizetype firstLooks = 16;
    // The time per call from which the rest of a batch is shared at once.
    static constexpr qint64 slowCallNs = 50000;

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
};

#endif
