#include "pathprobe.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QQueue>
#include <QWaitCondition>

#include <system_error>
#include <thread>

#include "jobstablerules.h"

namespace {

// Helpers kept free of looks that hang: idle, or in a look younger than
// HeldAfterMs. While looks hang, as many are kept free as are held, up to
// MostFreeHelpers.
const int FreeHelpers = 4;
const int MostFreeHelpers = 64;
// A helper whose look has gone on this long is held up: another one is
// started beside it while paths wait.
const int HeldAfterMs = 100;
// How often the helpers are counted while paths wait.
const int WatchEveryMs = 20;
// A path answered this recently is not looked at again unless forced.
const int MinLookIntervalMs = 100;
// An idle helper ends after this long without work.
const int IdleExitMs = 30000;

QMutex lookFunctionMutex;
PathProbe::LookFunction lookFunction;

bool lookAt(const QString &path)
{
    PathProbe::LookFunction function;
    {
        QMutexLocker lock(&lookFunctionMutex);
        function = lookFunction;
    }
    return function ? function(path) : JobsTableRules::isPathPresent(path);
}

struct Entry
{
    bool answered = false;
    bool present = false;
    bool lookAgain = false;    // a new look follows the one under way
    qint64 waitingSince = -1;  // queued, not yet taken by a helper
    qint64 lookStarted = -1;   // a look under way since then
    qint64 answeredAt = -1;
    qint64 answerLookStarted = -1;  // start of the look that gave the answer
};

} // namespace

struct PathProbe::Shared
{
    mutable QMutex mutex;
    QWaitCondition work;     // a path waits for a helper, or the probe is gone
    QWaitCondition answers;  // an answer came, for a waiting window
    QWaitCondition watch;    // the probe is gone, for the watcher
    QHash<QString, Entry> entries;
    QQueue<QString> queue;
    QHash<QString, qint64> underWay;  // path -> start of its look
    QElapsedTimer clock;
    int threads = 0;
    int idle = 0;
    int waiters = 0;
    bool watching = false;
    bool stopped = false;

    qint64 now() const { return clock.elapsed(); }

    bool countsPresent(const QString &path, qint64 at) const
    {
        if (path.isEmpty())
            return false;
        const auto it = entries.constFind(path);
        if (it == entries.constEnd() || !it->answered || !it->present)
            return false;
        if (it->lookStarted >= 0 && at - it->lookStarted > HangLimitMs)
            return false;
        if (it->waitingSince >= 0 && at - it->waitingSince > HangLimitMs)
            return false;
        return true;
    }

    void enqueue(const QString &path, Entry &e, qint64 at)
    {
        e.waitingSince = at;
        queue.enqueue(path);
    }

    // Looks were queued: an idle helper takes them, or new ones start.
    void wakeFor(const std::shared_ptr<Shared> &self)
    {
        if (idle > 0)
            work.wakeAll();
        startHelpers(self);
    }

    // While paths wait, helpers are started until FreeHelpers of them (or
    // as many as are held up, up to MostFreeHelpers) are free: a burst of
    // paths that hang is passed in a few steps, and the other paths go on
    // being answered. A held helper holds one path, so the helpers stay
    // bounded by the paths.
    void startHelpers(const std::shared_ptr<Shared> &self)
    {
        if (stopped || queue.isEmpty())
            return;
        const qint64 at = now();
        int held = 0;
        for (const qint64 started : std::as_const(underWay))
            held += at - started >= HeldAfterMs;
        const int free = threads - held;
        const int wanted = qBound(FreeHelpers, held, MostFreeHelpers);
        const int count = qMin(wanted - free, int(queue.size()) - idle);
        for (int i = 0; i < count; ++i) {
            ++threads;
            // A thread that cannot be made (a process limit) leaves the
            // paths waiting: they count as absent until a helper answers.
            try {
                std::thread(&Shared::helper, self).detach();
            } catch (const std::system_error &) {
                --threads;
                return;
            }
        }
        if (!watching) {
            watching = true;
            try {
                std::thread(&Shared::watcher, self).detach();
            } catch (const std::system_error &) {
                watching = false;
            }
        }
    }

    // Counts the helpers again every moment while paths wait, so a look
    // that starts to hang gets a helper beside it without the window asking.
    static void watcher(std::shared_ptr<Shared> s)
    {
        QMutexLocker lock(&s->mutex);
        while (!s->stopped && !s->queue.isEmpty()) {
            s->startHelpers(s);
            s->watch.wait(&s->mutex, WatchEveryMs);
        }
        s->watching = false;
    }

    static void helper(std::shared_ptr<Shared> s)
    {
        QMutexLocker lock(&s->mutex);
        for (;;) {
            while (s->queue.isEmpty() && !s->stopped) {
                ++s->idle;
                const bool woken = s->work.wait(&s->mutex, IdleExitMs);
                --s->idle;
                if (!woken && s->queue.isEmpty())
                    break;
            }
            if (s->stopped || s->queue.isEmpty()) {
                --s->threads;
                return;
            }
            const QString path = s->queue.dequeue();
            const qint64 started = s->now();
            {
                Entry &e = s->entries[path];
                e.waitingSince = -1;
                e.lookStarted = started;
            }
            s->underWay.insert(path, started);
            lock.unlock();
            const bool present = lookAt(path);
            lock.relock();
            s->underWay.remove(path);
            Entry &e = s->entries[path];
            e.answered = true;
            e.present = present;
            e.lookStarted = -1;
            e.answeredAt = s->now();
            e.answerLookStarted = started;
            if (e.lookAgain) {
                e.lookAgain = false;
                if (!s->stopped)
                    s->enqueue(path, e, e.answeredAt);
            }
            if (s->waiters > 0)
                s->answers.wakeAll();
        }
    }

    // Waits, until `deadline`, while `pending` holds for one of `paths`;
    // the mutex is held.
    template <class Pending>
    void waitWhile(const std::shared_ptr<Shared> &self, const QStringList &paths, qint64 deadline, Pending pending)
    {
        // Paths before the cursor need no more waiting; that never changes.
        int cursor = 0;
        for (;;) {
            while (cursor < paths.size() && !pending(paths.at(cursor)))
                ++cursor;
            if (cursor == paths.size())
                return;
            const qint64 left = deadline - now();
            if (left <= 0)
                return;
            startHelpers(self);
            ++waiters;
            answers.wait(&mutex, qMin<qint64>(left, WatchEveryMs));
            --waiters;
        }
    }
};

PathProbe::PathProbe()
    : m_shared(std::make_shared<Shared>())
{
    m_shared->clock.start();
}

PathProbe::~PathProbe()
{
    // Helpers still held up by a path end when their look returns.
    QMutexLocker lock(&m_shared->mutex);
    m_shared->stopped = true;
    m_shared->queue.clear();
    m_shared->work.wakeAll();
    m_shared->watch.wakeAll();
}

void PathProbe::setLookFunction(LookFunction function)
{
    QMutexLocker lock(&lookFunctionMutex);
    lookFunction = std::move(function);
}

void PathProbe::look(const QStringList &paths, bool force)
{
    Shared &s = *m_shared;
    QMutexLocker lock(&s.mutex);
    const qint64 at = s.now();
    bool queued = false;
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        Entry &e = s.entries[path];
        if (e.waitingSince >= 0 || e.lookStarted >= 0)
            continue;
        if (!force && e.answered && at - e.answeredAt < MinLookIntervalMs)
            continue;
        s.enqueue(path, e, at);
        queued = true;
    }
    if (queued)
        s.wakeFor(m_shared);
}

void PathProbe::lookAtNew(const QStringList &paths)
{
    Shared &s = *m_shared;
    QMutexLocker lock(&s.mutex);
    const qint64 at = s.now();
    bool queued = false;
    for (const QString &path : paths) {
        if (path.isEmpty() || s.entries.contains(path))
            continue;
        s.enqueue(path, s.entries[path], at);
        queued = true;
    }
    if (queued)
        s.wakeFor(m_shared);
}

void PathProbe::waitForNewPaths(const QStringList &paths, int msecs)
{
    Shared &s = *m_shared;
    QMutexLocker lock(&s.mutex);
    const qint64 since = s.now();
    // A look under way from before the call may hang: it holds up one wait
    // at most.
    s.waitWhile(m_shared, paths, since + msecs, [&s, since](const QString &path) {
        const auto it = s.entries.constFind(path);
        return it != s.entries.constEnd() && !it->answered
            && (it->waitingSince >= 0 || it->lookStarted >= since);
    });
}

QVector<bool> PathProbe::lookNow(const QStringList &paths, int msecs)
{
    Shared &s = *m_shared;
    QMutexLocker lock(&s.mutex);
    const qint64 since = s.now();
    bool queued = false;
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        Entry &e = s.entries[path];
        if (e.waitingSince >= 0)
            continue;  // its look begins after this moment
        if (e.lookStarted >= 0) {
            e.lookAgain = true;
            continue;
        }
        s.enqueue(path, e, since);
        queued = true;
    }
    if (queued && s.idle > 0)
        s.work.wakeAll();
    s.startHelpers(m_shared);

    const auto answeredSince = [&s, since](const Entry &e) {
        return e.answered && e.answerLookStarted >= since;
    };
    s.waitWhile(m_shared, paths, since + msecs, [&](const QString &path) {
        const auto it = s.entries.constFind(path);
        if (it == s.entries.constEnd() || answeredSince(*it))
            return false;
        // A look from before this call that hangs is not waited for.
        return !(it->lookStarted >= 0 && it->lookStarted < since && s.now() - it->lookStarted > HangLimitMs);
    });

    QVector<bool> result;
    result.reserve(paths.size());
    for (const QString &path : paths) {
        const auto it = s.entries.constFind(path);
        result.append(it != s.entries.constEnd() && answeredSince(*it) && it->present);
    }
    return result;
}

QVector<bool> PathProbe::presence(const QStringList &paths) const
{
    const Shared &s = *m_shared;
    QMutexLocker lock(&s.mutex);
    const qint64 at = s.now();
    QVector<bool> result;
    result.reserve(paths.size());
    for (const QString &path : paths)
        result.append(s.countsPresent(path, at));
    return result;
}

QVector<bool> PathProbe::answered(const QStringList &paths) const
{
    const Shared &s = *m_shared;
    QMutexLocker lock(&s.mutex);
    QVector<bool> result;
    result.reserve(paths.size());
    for (const QString &path : paths) {
        const auto it = s.entries.constFind(path);
        result.append(path.isEmpty() || (it != s.entries.constEnd() && it->answered));
    }
    return result;
}

bool PathProbe::isPresent(const QString &path) const
{
    return presence(QStringList{path}).value(0);
}
