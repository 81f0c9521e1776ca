#ifndef STOPSIGNALS_H
#define STOPSIGNALS_H

#include <functional>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP, which would end the process wherever it is
// (a read-only folder opened for a change, a log without its end line),
// are turned into a call of onSignal on the thread that made this object,
// from its event loop: the caller then stops the run as the Stop button
// does and lets it end with its lines.
//
// The handler itself only writes one byte into a pipe of its own (a write
// is safe in a signal handler); a notifier on the other end of the pipe
// makes the call. One object at a time; the signals' earlier handlers are
// put back when it goes.
class StopSignals
{
public:
    explicit StopSignals(std::function<void()> onSignal);
    ~StopSignals();
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    // Whether the handlers are in place.
    bool isActive() const { return m_notifier != nullptr; }

private:
    std::function<void()> m_onSignal;
    QSocketNotifier *m_notifier = nullptr;
    int m_pipe[2] = {-1, -1};
};

#endif
