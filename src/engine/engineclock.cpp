#include "engineclock.h"

namespace EngineClock {

static std::function<QDateTime()> &source()
{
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

} // namespace EngineClock
