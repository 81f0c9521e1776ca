#ifndef ENGINECLOCK_H
#define ENGINECLOCK_H

#include <QDateTime>
#include <QString>

#include <functional>

// The local date and time that names archive folders and stamps the run log.
// A test may put a fixed clock in place of the system clock; it is replaced
// only while no run is going.
namespace EngineClock {

// The current local date and time.
QDateTime now();

// Replaces the clock; an empty function brings back the system clock.
void setSource(const std::function<QDateTime()> &source);

// Milliseconds of a steady clock (never set back), for what the engine does
// at most every so often. A test may put its own in place.
qint64 steadyMs();
void setSteadySource(const std::function<qint64()> &source);

// Fills pattern's markers %1 to %6 with the year and the two-digit month,
// day, hour, minute and second of moment, and with milliseconds also %7 with
// its milliseconds (at least two digits). Names archive folders and log
// files and writes the log's time stamps.
QString fillMoment(const QString &pattern, const QDateTime &moment, bool milliseconds);

} // namespace EngineClock

#endif
