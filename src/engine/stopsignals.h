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
// The handler itself only writes one byte into a pipe (a write is safe in
// a signal handler); a notifier on the other end of the pipe makes the
// call. The pipe is made once and lives as long as the process, so a
// handler still running on another thread while the object goes never
// writes into a descriptor that has come to mean another file.
//
// A signal the process ignored when the object was made (`nohup`, a
// caller's SIG_IGN) stays ignored. A second signal, once one has been
// taken, ends the process at once by the signal's own default action: the
// way out when the stop itself does not come back.
//
// One object at a time; the signals' earlier handlers are put back when
// it goes.
class StopSignals
{
public:
    explicit StopSignals(std::function<void()> onSignal);
    ~StopSignals();
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    // Whether the handlers are in place.
    bool isActive() const { return m_notifier != nullptr; }

    // Whether this signal gets the handler (it was not ignored at start).
    bool isHandled(int signal) const;

private:
    std::function<void()> m_onSignal;
    QSocketNotifier *m_notifier = nullptr;
    unsigned m_handled = 0;  // bit i: stopSignals[i] has our handler
};

#endif
