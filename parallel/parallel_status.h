// How a call of the parallel library ends: one status for the loop and
// the thread counts, and one text per status.  Plain values; any thread.
#ifndef CURVETOOLS_PARALLEL_PARALLEL_STATUS_H
#define CURVETOOLS_PARALLEL_PARALLEL_STATUS_H

#include <stdint.h>

namespace curvetools {

enum ParallelStatus : int32_t {
  ParallelDone = 0,            // every item processed; a thread count read
  ParallelCancelled = 1,       // poll returned false before the end
  ParallelFailed = 2,          // work returned non-zero (or threw) for a chunk
  ParallelBadArguments = 3,    // total < 0, threads < 1 or work NULL: nothing ran
  ParallelCountUnset = 4,      // no thread count given (NULL or empty text)
  ParallelCountMalformed = 5,  // a thread count that is not decimal digits, or 0
};

// A short text for status ("done", "cancelled", ...); "unknown status"
// outside the enum.
const char *ParallelStatusText(ParallelStatus status);

}  // namespace curvetools

#endif
