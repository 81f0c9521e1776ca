#ifndef PATHPROBE_H
#define PATHPROBE_H

#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

// Looks at What and Where paths on helper threads, so that a volume that
// stops answering (a network share that hangs) never holds up the window.
//
// The window asks for looks and reads the last answers; it never looks
// itself. A look that does not come back holds up its own path and its own
// helper only: a helper held up that long gets another one beside it, so
// there are always a few helpers free for the other paths, however many
// looks hang. Each path has at most one look under way, so the helpers are
// never more than about twice the paths that hang, plus those few. A path
// whose look has not come back within HangLimitMs counts as absent until it
// does. Threads held up when the probe goes end on their own once their
// look returns; nothing they hold belongs to the window.
class PathProbe
{
public:
    // A look (or a wait for a helper to take it) that has lasted this long
    // makes its path count as absent.
    static constexpr int HangLimitMs = 1500;

    PathProbe();
    ~PathProbe();
    PathProbe(const PathProbe &) = delete;
    PathProbe &operator=(const PathProbe &) = delete;

    // Asks for a new look at each non-empty path that has none under way or
    // waiting. Unless `force`, a path answered a moment ago is left as it is.
    void look(const QStringList &paths, bool force = false);

    // Asks for a first look at each non-empty path never asked for before;
    // the others are left as they are.
    void lookAtNew(const QStringList &paths);

    // Waits at most `msecs` for a first answer at each of `paths` that has
    // never been answered (asked for first with look()). A look already
    // under way when the call began is not waited for: a path that hangs
    // holds up one wait at most.
    void waitForNewPaths(const QStringList &paths, int msecs);

    // Looks at each path anew and waits at most `msecs` for the answers:
    // true for a path found by a look begun during this call. A look already
    // under way is waited for and then made again, unless it has already
    // gone on longer than HangLimitMs; a path that hangs is false.
    QVector<bool> lookNow(const QStringList &paths, int msecs);

    // Whether each path is present by its last answer: false for an empty
    // path, one never answered, and one whose look has gone on (or waited)
    // longer than HangLimitMs.
    QVector<bool> presence(const QStringList &paths) const;
    bool isPresent(const QString &path) const;

    // Whether each path has been answered at least once: true for an empty
    // path.
    QVector<bool> answered(const QStringList &paths) const;

    // What a look does: by default whether a file or a directory of that
    // name exists. Tests put a look that blocks in its place; an empty
    // function brings the default back. It is called on helper threads.
    using LookFunction = std::function<bool(const QString &path)>;
    static void setLookFunction(LookFunction function);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

#endif
