#include "copyqueue.h"

#include <cerrno>

#include "processorcount.h"

#include <algorithm>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

HeldDirectory::HeldDirectory(int fd)
    : m_fd(fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0))
{
    if (m_fd < 0)
        m_error = fd < 0 ? EBADF : errno;
}

HeldDirectory::~HeldDirectory()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_rootFd >= 0)
        ::close(m_rootFd);
}

bool HeldDirectory::watch(int rootFd, const QByteArray &rel, const FsIdentity &identity)
{
    m_rootFd = rootFd < 0 ? -1 : ::fcntl(rootFd, F_DUPFD_CLOEXEC, 0);
    if (m_rootFd < 0)
        m_error = rootFd < 0 ? EBADF : errno;
    m_rel = rel;
    m_identity = identity;
    return m_rootFd >= 0;
}

bool HeldDirectory::stillInPlace() const
{
    return (!m_tree || m_tree->stillInPlace()) && (m_rootFd < 0 || FsTree::leadsTo(m_rootFd, m_rel, m_identity));
}

namespace {

std::atomic<int> requestedWorkers{0};

} // namespace

int CopyQueue::workerCount()
{
    const int requested = requestedWorkers.load();
    if (requested > 0)
        return requested;
    // More threads than this only contend for the directories' locks.
    return qBound(1, usableProcessorCount(), 4);
}

void CopyQueue::setWorkerCount(int workers)
{
    requestedWorkers.store(workers);
}

CopyQueue::CopyQueue(int workers, const std::atomic<bool> *canceled, const std::atomic<bool> *aborted,
                     LinkAccess *links)
    : m_canceled(canceled)
    , m_aborted(aborted)
    , m_links(links)
{
    // A thread the system refuses (a process limit) is one worker less.
    for (int i = 0; i < workers; ++i) {
        try {
            m_threads.emplace_back([this] { work(); });
        } catch (const std::system_error &) {
            break;
        }
    }
}

CopyQueue::~CopyQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_all();
    for (std::thread &t : m_threads)
        t.join();
}

void CopyQueue::submit(CopyBatch *batch)
{
    bool wake;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(batch);
        m_queued.store(int(m_queue.size()), std::memory_order_relaxed);
        wake = m_idle.load(std::memory_order_relaxed) > 0;
    }
    if (wake)
        m_wake.notify_one();
}

void CopyQueue::wait(CopyBatch *batch)
{
    if (batch->done.load(std::memory_order_acquire))
        return;
    // Said before the batch is looked at again, and both in one total order
    // with the worker's own store and look (below): either the worker sees
    // that the job's thread waits for this batch, or the job's thread sees
    // the batch done.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_waitingFor.store(batch, std::memory_order_seq_cst);
    m_ready.wait(lock, [batch] { return batch->done.load(std::memory_order_seq_cst); });
    m_waitingFor.store(nullptr, std::memory_order_relaxed);
}

CopyBatch *CopyQueue::take()
{
    auto chosen = m_queue.begin();
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        const HeldDirectory *to = (*it)->to.get();
        if (std::find(m_busy.begin(), m_busy.end(), to) == m_busy.end()) {
            chosen = it;
            break;
        }
    }
    CopyBatch *batch = *chosen;
    m_queue.erase(chosen);
    m_queued.store(int(m_queue.size()), std::memory_order_relaxed);
    return batch;
}

void CopyQueue::work()
{
    const auto stopped = [this] { return m_canceled->load(std::memory_order_relaxed) || m_aborted->load(); };
    const HeldDirectory *previous = nullptr; // the destination of the last batch
    for (;;) {
        CopyBatch *batch = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (previous)
                m_busy.erase(std::find(m_busy.begin(), m_busy.end(), previous));
            previous = nullptr;
            // The batches handed over are all finished before the end.
            while (!m_ending && m_queue.empty()) {
                m_idle.fetch_add(1, std::memory_order_relaxed);
                m_wake.wait(lock);
                m_idle.fetch_sub(1, std::memory_order_relaxed);
            }
            if (m_queue.empty())
                return;
            batch = take();
            m_busy.push_back(batch->to.get());
        }
        const int from = batch->from->fd();
        const HeldDirectory *to = batch->to.get();
        for (CopyFile &file : batch->files) {
            if (stopped())
                break; // this file and the rest never start
            file.started = true;
            const FsCopy::Outcome outcome =
                FsCopy::copyAt(from, file.name.constData(), to->fd(), file.name.constData(), file.replace, stopped,
                               file.mode, file.knownRegular, &file.seen, file.hasExpected ? &file.expected : nullptr,
                               [to] { return to->stillInPlace(); }, {}, m_links);
            file.result = outcome.result;
            file.error = outcome.error;
            file.kept = outcome.kept;
            file.permissionsRefused = outcome.permissionsRefused;
        }
        previous = to;
        // The lock only when the job's thread sleeps until this very batch
        // is back: the others it takes back without waiting. (Only the
        // address is compared: the batch may be gone once it is done.)
        batch->done.store(true, std::memory_order_seq_cst);
        if (m_waitingFor.load(std::memory_order_seq_cst) == batch) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ready.notify_one();
        }
    }
}
