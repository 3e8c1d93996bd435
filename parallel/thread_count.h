// How many threads a run uses: the caller's request, else the environment
// variable CURVETOOLS_THREADS, else the cores this process may run on.
//
// Every function may be called from any thread; none keeps state.  Reading
// the environment is only as safe as getenv: call these on the thread that
// owns the run (a host module's calling thread), not while another thread
// changes the environment.
#ifndef CURVETOOLS_PARALLEL_THREAD_COUNT_H
#define CURVETOOLS_PARALLEL_THREAD_COUNT_H

#include <stdint.h>

#include "parallel/parallel_status.h"

namespace curvetools {

// No run uses more threads than this, whatever is asked for.
const int32_t MaxThreads = 1024;

// Reads a thread count written as decimal digits only ("8"; not "+8", " 8",
// "8x", "-1" or "0").  A positive value above MaxThreads gives MaxThreads.
// ParallelDone: *count set; ParallelCountUnset (NULL or empty text) and
// ParallelCountMalformed leave it untouched.
ParallelStatus ParseThreadCount(const char *text, int32_t *count);

// ParseThreadCount on CURVETOOLS_THREADS.  A caller that can report errors
// calls this to tell the user that a malformed value was ignored.
ParallelStatus ThreadCountFromEnvironment(int32_t *count);

// Cores this process may use (its affinity mask; the hardware's count when
// the mask cannot be read), between 1 and MaxThreads.
int32_t UsableCores(void);

// requested >= 1: min(requested, MaxThreads).  requested <= 0 means the
// default: CURVETOOLS_THREADS when it is valid, else UsableCores().  A
// malformed CURVETOOLS_THREADS is ignored here without a word (see
// ThreadCountFromEnvironment).  The result is between 1 and MaxThreads.
int32_t ResolveThreadCount(int32_t requested);

}  // namespace curvetools

#endif
