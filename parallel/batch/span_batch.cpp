// A batch of frame means: each worker runs IntAllFrames on its curves.
#include "parallel/batch/span_batch.h"

#include "kernel/frames.h"

namespace curvetools {

namespace {

// The worker index stays unnamed because no per-worker workspace is needed: each curve writes only
// its own column of means.
int32_t SpanChunk(int32_t first, int32_t count, int32_t, void *context) {
  const SpanBatch *b = static_cast<const SpanBatch *>(context);
  // Widening k before multiplying keeps offsets beyond int32_t exact: curve 50000 with 100000
  // samples starts at 5000000000.
  for (int32_t k = first; k < first + count; ++k)
    IntAllFrames(b->sampleCount, b->sampleTimes, b->values + int64_t{k} * b->sampleCount,
                 b->frameCount, b->frameStarts, b->frameLengths, b->missing,
                 b->means + int64_t{k} * b->frameCount);
  return 0;
}

}  // namespace

bool SpanMeanBatch(const SpanBatch *batch, int32_t threads, ParallelPoll poll, void *pollContext,
                   ParallelOutcome *outcome) {
  // Chunk 0 leaves the size to ParallelChunkSize.
  return ParallelFor(batch->curveCount, threads, 0, SpanChunk, const_cast<SpanBatch *>(batch),
                     poll, pollContext, outcome);
}

}  // namespace curvetools
