#ifndef ENGINECLOCK_H
#define ENGINECLOCK_H

#include <QDateTime>

#include <functional>

// The local date and time that names archive folders and stamps the run log.
// A test may put a fixed clock in place of the system clock; it is replaced
// only while no run is going.
namespace EngineClock {

// The current local date and time.
QDateTime now();

// Replaces the clock; an empty function brings back the system clock.
void setSource(const std::function<QDateTime()> &source);

} // namespace EngineClock

#endif
