#ifndef HUNGLOOKS_H
#define HUNGLOOKS_H

// Looks that do not come back, as on a network share that hangs: while the
// object lives, every look at a path below one of the given folders blocks
// until release(); the other paths are looked at on disk as usual. Every
// look is counted, so with no folder given it counts the looks.

#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "jobstablerules.h"
#include "pathprobe.h"

class HungLooks
{
public:
    explicit HungLooks(const QStringList &hungFolders)
        : m_gate(std::make_shared<Gate>())
    {
        m_gate->folders = hungFolders;
        PathProbe::setLookFunction([gate = m_gate](const QString &path) { return gate->look(path); });
    }
    // Lets every blocked look return, and waits a moment for them to do so.
    ~HungLooks()
    {
        release();
        PathProbe::setLookFunction({});
        std::unique_lock<std::mutex> lock(m_gate->mutex);
        m_gate->changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_gate->inside == 0; });
    }
    HungLooks(const HungLooks &) = delete;
    HungLooks &operator=(const HungLooks &) = delete;

    void release()
    {
        std::lock_guard<std::mutex> lock(m_gate->mutex);
        m_gate->released = true;
        m_gate->changed.notify_all();
    }
    // How many looks have begun at `path`.
    int looksAt(const QString &path) const
    {
        std::lock_guard<std::mutex> lock(m_gate->mutex);
        return m_gate->looks.value(path);
    }
    // Every path looked at since the start (or since forget()), and how many
    // looks began in all.
    QStringList lookedAt() const
    {
        std::lock_guard<std::mutex> lock(m_gate->mutex);
        return m_gate->looks.keys();
    }
    int allLooks() const
    {
        std::lock_guard<std::mutex> lock(m_gate->mutex);
        int all = 0;
        for (const int n : std::as_const(m_gate->looks))
            all += n;
        return all;
    }
    // Starts counting afresh.
    void forget()
    {
        std::lock_guard<std::mutex> lock(m_gate->mutex);
        m_gate->looks.clear();
    }
    // How many looks are blocked now.
    int blocked() const
    {
        std::lock_guard<std::mutex> lock(m_gate->mutex);
        return m_gate->inside;
    }

private:
    struct Gate
    {
        std::mutex mutex;
        std::condition_variable changed;
        QStringList folders;
        QHash<QString, int> looks;
        int inside = 0;
        bool released = false;

        bool look(const QString &path)
        {
            std::unique_lock<std::mutex> lock(mutex);
            ++looks[path];
            for (const QString &folder : std::as_const(folders)) {
                if (path == folder || path.startsWith(folder + QLatin1Char('/'))) {
                    ++inside;
                    changed.wait(lock, [this] { return released; });
                    --inside;
                    changed.notify_all();
                    break;
                }
            }
            lock.unlock();
            return JobsTableRules::isPathPresent(path);
        }
    };
    std::shared_ptr<Gate> m_gate;
};

#endif
