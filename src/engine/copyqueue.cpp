#include "copyqueue.h"

#include <cerrno>

#include "processorcount.h"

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

CopyQueue::CopyQueue(int workers, const std::atomic<bool> *canceled, const std::atomic<bool> *aborted)
    : m_canceled(canceled)
    , m_aborted(aborted)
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

void CopyQueue::submit(CopySlot *slot)
{
    bool wake;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(slot);
        wake = m_sleeping > 0;
    }
    if (wake)
        m_wake.notify_one();
}

void CopyQueue::wait(CopySlot *slot)
{
    if (slot->state.load(std::memory_order_acquire) != CopySlot::Queued)
        return;
    // Said before the slot is looked at again, and both in one total order
    // with the worker's own store and look (below): either the worker sees
    // that the job's thread waits for this slot, or the job's thread sees
    // the slot done.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_waitingFor.store(slot, std::memory_order_seq_cst);
    m_ready.wait(lock, [slot] { return slot->state.load(std::memory_order_seq_cst) != CopySlot::Queued; });
    m_waitingFor.store(nullptr, std::memory_order_relaxed);
}

void CopyQueue::work()
{
    const auto stopped = [this] { return m_canceled->load(std::memory_order_relaxed) || m_aborted->load(); };
    for (;;) {
        CopySlot *slot = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The slots handed over are all finished before the end.
            while (!m_ending && m_queue.empty()) {
                ++m_sleeping;
                m_wake.wait(lock);
                --m_sleeping;
            }
            if (m_queue.empty())
                return;
            slot = m_queue.front();
            m_queue.pop_front();
        }
        CopySlot::State state = CopySlot::Skipped;
        FsCopy::Result result = FsCopy::Result::Stopped;
        if (!stopped()) {
            const HeldDirectory *to = slot->to.get();
            const FsCopy::Outcome outcome =
                FsCopy::copyAt(slot->from->fd(), slot->fromName.constData(), to->fd(), slot->toName.constData(),
                               slot->replace, stopped, slot->mode, slot->knownRegular, &slot->seen,
                               slot->hasExpected ? &slot->expected : nullptr, [to] { return to->stillInPlace(); });
            result = outcome.result;
            slot->error = outcome.error;
            state = CopySlot::Done;
        }
        slot->result = result;
        // The lock only when the job's thread sleeps until this very slot
        // is back: the others it takes back without waiting. (Only the
        // address is compared: the slot may be gone once its state is set.)
        slot->state.store(state, std::memory_order_seq_cst);
        if (m_waitingFor.load(std::memory_order_seq_cst) == slot) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ready.notify_one();
        }
    }
}
