#include "copyqueue.h"

#include <QThread>

#include <fcntl.h>
#include <unistd.h>

HeldDirectory::HeldDirectory(int fd)
    : m_fd(fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0))
{
}

HeldDirectory::~HeldDirectory()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

namespace {
std::atomic<int> requestedWorkers{0};
}

int CopyQueue::workerCount()
{
    const int requested = requestedWorkers.load();
    if (requested > 0)
        return requested;
    // More threads than this only contend for the directories' locks.
    return qBound(1, QThread::idealThreadCount(), 4);
}

void CopyQueue::setWorkerCount(int workers)
{
    requestedWorkers.store(workers);
}

CopyQueue::CopyQueue(int workers, const std::atomic<bool> *canceled, const std::atomic<bool> *aborted)
    : m_canceled(canceled)
    , m_aborted(aborted)
{
    for (int i = 0; i < workers; ++i)
        m_threads.emplace_back([this] { work(); });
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
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(slot);
    }
    m_wake.notify_one();
}

void CopyQueue::wait(CopySlot *slot)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ready.wait(lock, [slot] { return slot->state != CopySlot::Queued; });
}

void CopyQueue::work()
{
    const auto stopped = [this] { return m_canceled->load(std::memory_order_relaxed) || m_aborted->load(); };
    for (;;) {
        CopySlot *slot = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The slots handed over are all finished before the end.
            m_wake.wait(lock, [this] { return m_ending || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            slot = m_queue.front();
            m_queue.pop_front();
        }
        CopySlot::State state = CopySlot::Skipped;
        FsCopy::Result result = FsCopy::Result::Stopped;
        if (!stopped()) {
            result = FsCopy::copyAt(slot->from->fd(), slot->fromName.constData(), slot->to->fd(),
                                    slot->toName.constData(), slot->replace, stopped, slot->mode,
                                    slot->knownRegular);
            state = CopySlot::Done;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            slot->result = result;
            slot->state = state;
        }
        m_ready.notify_all();
    }
}
