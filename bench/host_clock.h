// Time spent inside the host's function calls, for simplexfit's time per
// evaluation beyond its function's own: a build of simplexfit whose calls of
// mexCallMATLAB go through a clock (timed_host_call.cpp) adds each call's
// time here, and bench_hostclock reads the sum back in the same process.
// Both modules link this one shared library, so they share its counters.
// Calling thread only, like the host calls it times.
#ifndef CURVETOOLS_BENCH_HOST_CLOCK_H
#define CURVETOOLS_BENCH_HOST_CLOCK_H

#include <stdint.h>

// Monotonic nanoseconds.
int64_t BenchClockNow();

// One timed call: its nanoseconds.
void BenchHostClockAdd(int64_t nanoseconds);

// The sum and the count of timed calls since the last take; both start again at 0.
void BenchHostClockTake(int64_t *nanoseconds, int64_t *calls);

#endif
