#ifndef PATHPROBE_H
#define PATHPROBE_H

#include <QStringList>
#include <QVector>

#include <memory>

// Looks at What and Where paths on helper threads, so that a volume that
// stops answering (a network share that hangs) never holds up the window.
//
// The window asks for looks and reads the last answers; it never looks
// itself. A helper thread that is held up by one path leaves the others to
// a second thread, up to a few threads. A path whose look has not come back
// within HangLimitMs counts as absent until it does. Threads held up when
// the probe goes end on their own once their look returns; nothing they
// hold belongs to the window.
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

    // Waits at most `msecs` for answers to looks begun since the call, at
    // each of `paths` (asked for first with look()). A look already under
    // way when the call began is not waited for: a path that hangs holds up
    // one wait at most. With `onlyUnanswered`, paths that have an answer are
    // not waited for either.
    void waitForAnswers(const QStringList &paths, int msecs, bool onlyUnanswered);

    // Whether each path is present by its last answer: false for an empty
    // path, one never answered, and one whose look has gone on (or waited)
    // longer than HangLimitMs.
    QVector<bool> presence(const QStringList &paths) const;
    bool isPresent(const QString &path) const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

#endif
