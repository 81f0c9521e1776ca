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

// The most helper threads at once; each one held up holds one path.
const int MaxThreads = 8;
// A helper busy for this long on one path gets a second one beside it.
const int SpawnAfterMs = 100;
// A path answered this recently is not looked at again unless forced.
const int MinLookIntervalMs = 100;
// An idle helper ends after this long without work.
const int IdleExitMs = 30000;

struct Entry
{
    bool answered = false;
    bool present = false;
    qint64 waitingSince = -1;  // queued, not yet taken by a helper
    qint64 lookStarted = -1;   // a look under way since then
    qint64 answeredAt = -1;
};

} // namespace

struct PathProbe::Shared
{
    mutable QMutex mutex;
    QWaitCondition work;     // a path waits for a helper, or the probe is gone
    QWaitCondition answers;  // an answer came, for a waiting window
    QHash<QString, Entry> entries;
    QQueue<QString> queue;
    QHash<QString, qint64> underWay;  // path -> start of its look
    QElapsedTimer clock;
    int threads = 0;
    int idle = 0;
    int waiters = 0;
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

    // A helper more when work waits and every helper is held up.
    void spawnIfStuck(const std::shared_ptr<Shared> &self)
    {
        if (queue.isEmpty() || idle > 0 || threads >= MaxThreads || stopped)
            return;
        const int progressing = threads - idle - int(underWay.size());
        if (progressing > 0)
            return;
        const qint64 at = now();
        for (const qint64 started : std::as_const(underWay)) {
            if (at - started < SpawnAfterMs)
                return;
        }
        ++threads;
        // A thread that cannot be made (a process limit) leaves the paths
        // waiting: they count as absent until a helper answers them.
        try {
            std::thread(&Shared::helper, self).detach();
        } catch (const std::system_error &) {
            --threads;
        }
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
            const bool present = JobsTableRules::isPathPresent(path);
            lock.relock();
            s->underWay.remove(path);
            Entry &e = s->entries[path];
            e.answered = true;
            e.present = present;
            e.lookStarted = -1;
            e.answeredAt = s->now();
            if (s->waiters > 0)
                s->answers.wakeAll();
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
        e.waitingSince = at;
        s.queue.enqueue(path);
        queued = true;
    }
    if (!queued)
        return;
    if (s.idle > 0)
        s.work.wakeAll();
    else
        s.spawnIfStuck(m_shared);
}

void PathProbe::waitForAnswers(const QStringList &paths, int msecs, bool onlyUnanswered)
{
    Shared &s = *m_shared;
    QMutexLocker lock(&s.mutex);
    const qint64 since = s.now();
    const qint64 deadline = since + msecs;
    // Paths before the cursor need no more waiting; that never changes.
    int cursor = 0;
    for (;;) {
        for (; cursor < paths.size(); ++cursor) {
            const QString &path = paths.at(cursor);
            if (path.isEmpty())
                continue;
            const auto it = s.entries.constFind(path);
            if (it == s.entries.constEnd())
                continue;  // never asked for
            if (onlyUnanswered && it->answered)
                continue;
            if (it->answered && it->answeredAt >= since)
                continue;
            if (it->lookStarted >= 0 && it->lookStarted < since)
                continue;  // under way from before: it may hang
            if (it->waitingSince < 0 && it->lookStarted < 0)
                continue;  // nothing asked for since
            break;
        }
        if (cursor == paths.size())
            return;
        const qint64 left = deadline - s.now();
        if (left <= 0)
            return;
        s.spawnIfStuck(m_shared);
        ++s.waiters;
        s.answers.wait(&s.mutex, qMin<qint64>(left, 20));
        --s.waiters;
    }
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

bool PathProbe::isPresent(const QString &path) const
{
    return presence(QStringList{path}).value(0);
}
