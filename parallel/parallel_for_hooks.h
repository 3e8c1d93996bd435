// ParallelFor with two hooks, for the tests of paths that the system or the
// scheduler decides: a refused thread, and the moment a cancellation takes
// effect.  ParallelFor itself runs with neither.
#ifndef CURVETOOLS_PARALLEL_PARALLEL_FOR_HOOKS_H
#define CURVETOOLS_PARALLEL_PARALLEL_FOR_HOOKS_H

#include "parallel/parallel_for.h"

namespace curvetools {

struct ParallelHooks {
  // Starting thread number `startable` (and any after it) fails as a
  // refused std::thread does.
  int32_t startable;
  // Called on the calling thread once a poll's false has stopped the handing
  // out of chunks (NULL: not called).
  void (*stopped)(void *context);
  void *stoppedContext;
};

// ParallelFor, with hooks (NULL: none).
bool ParallelForHooked(int32_t total, int32_t threads, int32_t chunk, ParallelWork work,
                       void *context, ParallelPoll poll, void *pollContext,
                       const ParallelHooks *hooks, ParallelOutcome *outcome);

}  // namespace curvetools

#endif
