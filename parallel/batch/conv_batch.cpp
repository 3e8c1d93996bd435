// A batch of convolution fits: each worker fits its curves one after the
// other in its own workspace (the fit's, then the start and the best point
// as contiguous rows, then room for a model curve and its frame means), and
// scatters each best point into its row.
#include "conv_batch.h"

#include "conv_fit.h"

namespace {

// A chunk at most this many curves...
const int32_t kMaxChunkCurves = 32;
// ...and at most this many products of the convolution per evaluation.
const int64_t kMaxChunkProducts = int64_t{1} << 22;
// What a chunk returns when a fit of it was stopped by a cancellation.
const int32_t kChunkStopped = 1;

struct BatchRun {
  const ConvBatch *batch;
  double *workspace;
  int64_t perThread;
  SimplexSettings settings;  // the batch's, stopped through stop
  int32_t stop;              // set (atomically) once poll has cancelled
  ParallelPoll poll;
  void *pollContext;
};

int32_t FitChunk(int32_t first, int32_t count, int32_t worker, void *context) {
  BatchRun *run = static_cast<BatchRun *>(context);
  const ConvBatch *b = run->batch;
  const int32_t n = b->n;
  double *fitSpace = run->workspace + worker * run->perThread;
  double *start = fitSpace + ConvFitWorkspaceDoubles(n, b->shared.sampleCount, b->shared.frameCount);
  double *best = start + n;
  ConvModel model = b->shared;
  for (int32_t k = first; k < first + count; ++k) {
    model.measuredValues = b->measured + int64_t{k} * b->shared.measuredCount;
    const double *from = b->start;
    if (b->startPerCurve) {
      for (int32_t j = 0; j < n; ++j) start[j] = b->start[k + int64_t{j} * b->curveCount];
      from = start;
    }
    SimplexResult result;
    ConvFitOneWith(&model, b->cost, nullptr, nullptr, from, n, &run->settings, fitSpace, best,
                   &result);
    for (int32_t j = 0; j < n; ++j) b->best[k + int64_t{j} * b->curveCount] = best[j];
    if (b->bestValue != nullptr) b->bestValue[k] = result.bestValue;
    if (b->exitFlag != nullptr) b->exitFlag[k] = result.exit;
    if (b->evaluations != nullptr) b->evaluations[k] = result.evaluations;
    if (b->iterations != nullptr) b->iterations[k] = result.iterations;
    if (result.exit == SimplexExitStopped) return kChunkStopped;
    if (b->modelCurves != nullptr || b->frameMeans != nullptr) {
      // The fit's own scratch, free again once the fit is done; what the
      // caller does not keep goes to the room after the best point.
      double *scratch = fitSpace + SimplexWorkspaceDoubles(n);
      double *spare = best + n;
      double *curve = b->modelCurves != nullptr
                          ? b->modelCurves + int64_t{k} * b->shared.sampleCount
                          : spare;
      double *means = b->frameMeans != nullptr
                          ? b->frameMeans + int64_t{k} * b->shared.frameCount
                          : spare + b->shared.sampleCount;
      ConvOptionsCost cost = {&model, scratch, b->cost};
      ConvModelCurves(best, &cost, curve, means);
    }
  }
  return 0;
}

// The caller's poll; its false also stops the fits that are running.
bool PollAndStop(int32_t done, int32_t total, void *context) {
  BatchRun *run = static_cast<BatchRun *>(context);
  bool keepGoing = run->poll(done, total, run->pollContext);
  if (!keepGoing) __atomic_store_n(&run->stop, 1, __ATOMIC_RELAXED);
  return keepGoing;
}

}  // namespace

int64_t ConvBatchWorkspaceDoubles(int32_t n, int32_t sampleCount, int32_t frameCount) {
  // The fit's, the start and the best point, and room for the model curve
  // and frame means that the caller does not keep; spaced so that the
  // threads' blocks share no cache line.
  return ParallelWorkerStride(ConvFitWorkspaceDoubles(n, sampleCount, frameCount) + 2 * int64_t{n} +
                              sampleCount + frameCount);
}

int32_t ConvBatchChunk(int32_t curveCount, int32_t threads, int32_t sampleCount) {
  int64_t chunk = ParallelChunkSize(curveCount, threads, 0);
  if (chunk > kMaxChunkCurves) chunk = kMaxChunkCurves;
  // The convolution forms N (N + 1) / 2 products per evaluation.
  int64_t products = int64_t{sampleCount} * (int64_t{sampleCount} + 1) / 2;
  if (products > 0 && chunk * products > kMaxChunkProducts) chunk = kMaxChunkProducts / products;
  return chunk < 1 ? 1 : static_cast<int32_t>(chunk);
}

bool ConvFitBatch(const ConvBatch *batch, int32_t threads, double workspace[], ParallelPoll poll,
                  void *pollContext, ParallelOutcome *outcome) {
  BatchRun run;
  run.batch = batch;
  run.workspace = workspace;
  run.perThread = ConvBatchWorkspaceDoubles(batch->n, batch->shared.sampleCount,
                                            batch->shared.frameCount);
  run.settings = batch->settings;
  run.stop = 0;
  run.settings.stopRequest = &run.stop;
  run.poll = poll;
  run.pollContext = pollContext;
  ParallelFor(batch->curveCount, threads,
              ConvBatchChunk(batch->curveCount, threads, batch->shared.sampleCount), FitChunk,
              &run, poll != nullptr ? PollAndStop : nullptr, &run, outcome);
  // A chunk whose fit was stopped did not fail: the run was cancelled, and
  // that chunk's curves do not count as done.
  if (outcome->status == ParallelFailed && outcome->failedCode == kChunkStopped) {
    outcome->status = ParallelCancelled;
    outcome->failedFirst = outcome->failedCount = outcome->failedWorker = outcome->failedCode = 0;
  }
  return outcome->status == ParallelDone;
}
