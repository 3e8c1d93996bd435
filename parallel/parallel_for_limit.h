// ParallelFor on a system that refuses to start more than `startable`
// threads: starting the next one fails as a refused std::thread does.  For
// the tests of the fallback path; ParallelFor itself has no limit.
#ifndef CURVETOOLS_PARALLEL_FOR_LIMIT_H
#define CURVETOOLS_PARALLEL_FOR_LIMIT_H

#include "parallel_for.h"

bool ParallelForStartLimit(int32_t total, int32_t threads, int32_t chunk, ParallelWork work,
                           void *context, ParallelPoll poll, void *pollContext,
                           int32_t startable, ParallelOutcome *outcome);

#endif
