#ifndef PROCESSORCOUNT_H
#define PROCESSORCOUNT_H

// The number of processors this process may run on: those of its CPU
// affinity (taskset, a container's CPU set), not every processor of the
// machine. Both thread pools of a job (the copy threads and the helpers
// that look at entries while exploring) are sized from it.
int usableProcessorCount();

#endif
