// Frame means of many curves that share their sample times and frames: one
// IntAllFrames per curve, the curves spread over threads by ParallelFor.
// Column k of the result is, bit for bit, IntAllFrames on curve k alone,
// whatever the thread count.
//
// Memory: every array is the caller's, borrowed for the call; values and
// means are column-major, one column per curve (curve k's samples at
// values + k * sampleCount, its means at means + k * frameCount).  Nothing is
// allocated here but ParallelFor's threads, and no host is called: the
// caller takes every array from the host before the call and gives poll the
// host checks (poll runs on the calling thread, see parallel_for.h).
#ifndef CURVETOOLS_PARALLEL_BATCH_SPAN_BATCH_H
#define CURVETOOLS_PARALLEL_BATCH_SPAN_BATCH_H

#include <stdint.h>

#include "parallel/parallel_for.h"

namespace curvetools {

struct SpanBatch {
  int32_t sampleCount;        // >= 0; with 0, times and values are not read
  const double *sampleTimes;  // sampleCount, ascending
  const double *values;       // sampleCount x curveCount
  int32_t curveCount;         // >= 0
  int32_t frameCount;         // >= 0
  const double *frameStarts;  // frameCount, in any order (frames.h)
  const double *frameLengths;  // frameCount
  double missing;             // the quiet NaN of a frame outside the curve
  double *means;              // frameCount x curveCount, written
};

// Runs the batch on threads (>= 1; 1: the calling thread alone).  poll may
// be NULL.  Returns outcome->status == ParallelDone; when poll cancelled,
// the columns of unfinished curves hold whatever they held before.
bool SpanMeanBatch(const struct SpanBatch *batch, int32_t threads, ParallelPoll poll,
                   void *pollContext, struct ParallelOutcome *outcome);

}  // namespace curvetools

#endif
