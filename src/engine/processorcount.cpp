/*
 * Counts the processors in the calling thread's affinity mask, falling back to Qt's thread count,
 * never below one.
 */
#include "processorcount.h"

#include <QThread>

#include <sched.h>

int usableProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
    // Reached when the affinity call fails or counts none; qMax keeps a failed count of zero or
    // less at 1.
    return qMax(1, QThread::idealThreadCount());
}
