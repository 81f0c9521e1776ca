#include "lookpool.h"

#include "processorcount.h"

#include <algorithm>
#include <chrono>
#include <system_error>

LookPool::LookPool(int threads)
{
    for (int i = 0; i < threads; ++i) {
        try {
            m_threads.emplace_back([this] { work(); });
        } catch (const std::system_error &) {
            break; // a process limit: the walks look with fewer helpers
        }
    }
}

LookPool::~LookPool()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_quitting = true;
    }
    m_wake.notify_all();
    for (std::thread &t : m_threads)
        t.join();
}

namespace {

std::atomic<int> requestedHelpers{-1};
std::atomic<qsizetype> requestedPerHelper{0};

} // namespace

int LookPool::helperCount()
{
    const int requested = requestedHelpers.load();
    if (requested >= 0)
        return requested;
    // Each walk keeps a processor busy; more helpers than this only wait
    // for the directories' locks.
    const int cores = usableProcessorCount();
    return cores >= 6 ? 2 : cores >= 4 ? 1 : 0;
}

qsizetype LookPool::callsPerHelper()
{
    const qsizetype requested = requestedPerHelper.load();
    return requested > 0 ? requested : 16;
}

void LookPool::setForTests(int helpers, qsizetype perHelper)
{
    requestedHelpers.store(helpers);
    requestedPerHelper.store(perHelper);
}

void LookPool::drain(Batch *batch)
{
    for (qsizetype i; (i = batch->next.fetch_add(1, std::memory_order_relaxed)) < batch->count;) {
        (*batch->task)(i);
    }
}

void LookPool::forEach(qsizetype count, const std::function<void(qsizetype)> &task, qsizetype perHelper)
{
    if (count <= 0)
        return;
    const qsizetype wanted = perHelper > 0 ? count / perHelper : 0;
    if (m_threads.empty() || wanted == 0) {
        for (qsizetype i = 0; i < count; ++i)
            task(i);
        return;
    }
    Batch batch;
    batch.count = count;
    batch.task = &task;
    qsizetype woken;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_batches.push_back(&batch);
        woken = std::min<qsizetype>(wanted, m_idle);
    }
    for (qsizetype i = 0; i < woken; ++i)
        m_wake.notify_one();
    drain(&batch);
    // Every call taken: no helper may take the batch any more, and the
    // ones on it finish theirs before it goes.
    std::unique_lock<std::mutex> lock(m_lock);
    const auto it = std::find(m_batches.begin(), m_batches.end(), &batch);
    if (it != m_batches.end())
        m_batches.erase(it);
    // Every call has returned once no helper is on the batch; what they
    // wrote is seen here through the lock they left it under.
    m_finished.wait(lock, [&] { return batch.helpers == 0; });
}

bool LookPool::worthSharing(qsizetype looked, qint64 tookNs, qsizetype left, qsizetype perHelper)
{
    return looked > 0 && left > 0 && left >= perHelper && tookNs >= slowCallNs * looked;
}

namespace {

qint64 nsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

void LookPool::forEachLook(qsizetype count, const std::function<void(qsizetype)> &task)
{
    const qsizetype perHelper = callsPerHelper();
    if (requestedPerHelper.load() > 0) {
        forEach(count, task, perHelper);
        return;
    }
    // Too few looks to time and then share: made alone, untimed.
    if (m_threads.empty() || count < firstLooks + perHelper) {
        for (qsizetype i = 0; i < count; ++i)
            task(i);
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (qsizetype i = 0; i < firstLooks; ++i)
        task(i);
    const qsizetype left = count - firstLooks;
    if (worthSharing(firstLooks, nsSince(start), left, perHelper)) {
        forEach(left, [&task](qsizetype i) { task(firstLooks + i); }, perHelper);
        return;
    }
    for (qsizetype i = firstLooks; i < count; ++i)
        task(i);
}

void LookPool::work()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        ++m_idle;
        m_wake.wait(lock, [&] { return m_quitting || !m_batches.empty(); });
        --m_idle;
        if (m_quitting)
            return;
        Batch *batch = m_batches.front();
        // Taken by this helper: the batch stays until it leaves it.
        ++batch->helpers;
        if (batch->next.load(std::memory_order_relaxed) >= batch->count)
            m_batches.pop_front(); // nothing left to take in it
        lock.unlock();
        drain(batch);
        lock.lock();
        const auto it = std::find(m_batches.begin(), m_batches.end(), batch);
        if (it != m_batches.end())
            m_batches.erase(it); // all of it taken
        if (--batch->helpers == 0)
            m_finished.notify_all();
    }
}
