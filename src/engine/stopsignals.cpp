#include "stopsignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

const int stopSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr size_t signalCount = sizeof stopSignals / sizeof stopSignals[0];
struct sigaction previous[signalCount];

// The pipe's two ends, made by the first object and never closed.
int pipeEnds[2] = {-1, -1};
// Whether an object is in place, and how many signals it has taken.
std::atomic<bool> active{false};
std::atomic<int> taken{0};

void onStopSignal(int signal)
{
    const int saved = errno;
    if (taken.fetch_add(1, std::memory_order_relaxed) > 0) {
        // The second signal: the default action, at once. The signal is
        // blocked while its handler runs, so it is delivered on return.
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
        ::raise(signal);
    } else {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    }
    errno = saved;
}

} // namespace

StopSignals::StopSignals(std::function<void()> onSignal)
    : m_onSignal(std::move(onSignal))
{
    if (active.load())
        return;
    if (pipeEnds[0] < 0 && ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    // Bytes left by a signal that came after an earlier object had gone
    // are no signal for this one.
    char bytes[64];
    while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
    }
    active.store(true);
    taken.store(0);
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] {
        char drained[64];
        while (::read(pipeEnds[0], drained, sizeof drained) > 0) {
        }
        if (m_onSignal)
            m_onSignal();
    });
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < signalCount; ++i) {
        struct sigaction current;
        if (::sigaction(stopSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        if (::sigaction(stopSignals[i], &action, &previous[i]) == 0)
            m_handled |= 1u << i;
    }
}

StopSignals::~StopSignals()
{
    if (!m_notifier)
        return;
    for (size_t i = 0; i < signalCount; ++i) {
        if (m_handled & (1u << i))
            ::sigaction(stopSignals[i], &previous[i], nullptr);
    }
    delete m_notifier;
    active.store(false);
}

bool StopSignals::isHandled(int signal) const
{
    for (size_t i = 0; i < signalCount; ++i) {
        if (stopSignals[i] == signal)
            return m_handled & (1u << i);
    }
    return false;
}
