/*
 * Keeps a running sum and call count in plain variables without a lock, which a take copies out
 * before zeroing.
 */
#include "bench/host_clock.h"

#include <time.h>

namespace {
int64_t inside = 0, calls = 0;
}

int64_t BenchClockNow() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

void BenchHostClockAdd(int64_t nanoseconds) {
  inside += nanoseconds;
  calls++;
}

void BenchHostClockTake(int64_t *nanoseconds, int64_t *count) {
  *nanoseconds = inside;
  *count = calls;
  inside = calls = 0;
}
