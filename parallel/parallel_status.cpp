#include "parallel/parallel_status.h"

namespace curvetools {

const char *ParallelStatusText(ParallelStatus status) {
  switch (status) {
    case ParallelDone:
      return "done";
    case ParallelCancelled:
      return "cancelled";
    case ParallelFailed:
      return "a chunk of work failed";
    case ParallelBadArguments:
      return "bad arguments: nothing ran";
    case ParallelCountUnset:
      return "no thread count given";
    case ParallelCountMalformed:
      return "a thread count must be a whole number from 1, written in digits only";
  }
  return "unknown status";
}

}  // namespace curvetools
