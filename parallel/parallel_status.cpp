/*
 * Maps a status to a fixed text by using its value as the index into a static table.
 */
#include "parallel/parallel_status.h"

namespace curvetools {

namespace {

// In the enum's order.
const char *const StatusTexts[] = {
    "done",
    "cancelled",
    "a chunk of work failed",
    "bad arguments: nothing ran",
    "no thread count given",
    "a thread count must be a whole number from 1, written in digits only",
};

}  // namespace

const char *ParallelStatusText(ParallelStatus status) {
  const int32_t count = static_cast<int32_t>(sizeof StatusTexts / sizeof StatusTexts[0]);
  // Testing both bounds first keeps a value outside the enum from indexing the table.
  return status >= 0 && status < count ? StatusTexts[status] : "unknown status";
}

}  // namespace curvetools
