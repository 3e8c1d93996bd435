// Thread counts from a request, the environment and the affinity mask.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE  // sched_getaffinity, CPU_COUNT
#endif
#include "parallel/thread_count.h"

#include <sched.h>
#include <stdlib.h>

#include <thread>

namespace curvetools {

ParallelStatus ParseThreadCount(const char *text, int32_t *count) {
  if (text == nullptr || text[0] == '\0') return ParallelCountUnset;
  int32_t value = 0;
  for (const char *c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return ParallelCountMalformed;
    // Saturate rather than overflow: any long number means "as many as allowed".
    if (value <= MaxThreads) value = value * 10 + (*c - '0');
  }
  if (value == 0) return ParallelCountMalformed;
  *count = value < MaxThreads ? value : MaxThreads;
  return ParallelDone;
}

ParallelStatus ThreadCountFromEnvironment(int32_t *count) {
  return ParseThreadCount(getenv("CURVETOOLS_THREADS"), count);
}

int32_t UsableCores(void) {
  int32_t cores = 0;
  cpu_set_t mask;
  if (sched_getaffinity(0, sizeof mask, &mask) == 0) cores = CPU_COUNT(&mask);
  // A mask wider than cpu_set_t (more than 1024 CPUs) cannot be read this way.
  if (cores < 1) {
    unsigned hardware = std::thread::hardware_concurrency();
    cores = hardware > static_cast<unsigned>(MaxThreads) ? MaxThreads : static_cast<int32_t>(hardware);
  }
  if (cores < 1) cores = 1;
  return cores < MaxThreads ? cores : MaxThreads;
}

int32_t ResolveThreadCount(int32_t requested) {
  if (requested >= 1) return requested < MaxThreads ? requested : MaxThreads;
  int32_t count;
  if (ThreadCountFromEnvironment(&count) == ParallelDone) return count;
  return UsableCores();
}

}  // namespace curvetools
