/*
 * Provides two clocks that a test can replace and a formatter for time stamps. Each clock is a
 * function-local static std::function that starts empty; while it stays empty, now() reads the
 * system's local time and steadyMs() reads std::chrono::steady_clock. The setters assign into that
 * same static, so every later call uses the replacement. fillMoment fills a pattern's numbered
 * markers in order from one moment.
 */
#include "engineclock.h"

#include <chrono>

namespace EngineClock {

static std::function<QDateTime()> &source()
{
    // Built on first call and never destroyed before exit; empty until setSource assigns a
    // function.
    static std::function<QDateTime()> s;
    return s;
}

QDateTime now()
{
    const std::function<QDateTime()> &s = source();
    return s ? s() : QDateTime::currentDateTime();
}

void setSource(const std::function<QDateTime()> &s)
{
    source() = s;
}

static std::function<qint64()> &steadySource()
{
    static std::function<qint64()> s;
    return s;
}

qint64 steadyMs()
{
    const std::function<qint64()> &s = steadySource();
    if (s)
        return s();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void setSteadySource(const std::function<qint64()> &s)
{
    steadySource() = s;
}

QString fillMoment(const QString &pattern, const QDateTime &moment, bool milliseconds)
{
    const QDate d = moment.date();
    const QTime t = moment.time();
    const QLatin1Char zero('0');
    // Each arg() fills the lowest-numbered marker still left, so the year must go first, then
    // month through second.
    const QString filled = pattern.arg(d.year())
                               .arg(d.month(), 2, 10, zero)
                               .arg(d.day(), 2, 10, zero)
                               .arg(t.hour(), 2, 10, zero)
                               .arg(t.minute(), 2, 10, zero)
                               .arg(t.second(), 2, 10, zero);
    // Runs after the first six arg() calls, so it fills %7. With zero padding to width 2, 5 ms
    // gives "05" and 123 ms gives "123".
    return milliseconds ? filled.arg(t.msec(), 2, 10, zero) : filled;
}

} // namespace EngineClock
