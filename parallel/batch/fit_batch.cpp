// The batch fit: a ParallelFor over chunks of curves (or over claims from a
// shared counter), each worker fitting its curves one after the other in
// its own workspace through the request's curve loop.  The workspace of a
// worker: the fit's, then the start and the best point, then room for a
// model curve and its frame means that the caller does not keep, then a
// gathered curve.
#include "parallel/batch/fit_batch.h"

#include <math.h>

#include <limits>

#include "parallel/thread_count.h"

namespace curvetools {

namespace {

// A chunk at most this many curves...
const int32_t kMaxChunkCurves = 32;
// ...and at most this many products of the convolution per evaluation.
const int64_t kMaxChunkProducts = int64_t{1} << 22;
// What a chunk returns when a fit of it was stopped by a cancellation.
const int32_t kChunkStopped = 1;

struct BatchRun;

// The loop over curves [first, first + count) on one worker: the one place
// a fit happens.  A lane-parallel loop (several curves per call) would be
// another function of this type, chosen by ChooseCurveLoop.
typedef int32_t (*CurveLoop)(BatchRun *run, int64_t first, int64_t count, int32_t worker);

struct BatchRun {
  const FitRequest *request;
  double *workspace;
  int64_t perThread;
  SimplexSettings settings;  // the request's, stopped through stop
  int32_t stop;              // set (atomically) once the stop poll has cancelled
  bool cancelled;            // calling thread only
  ConvFitPoll evaluationPoll;  // threads == 1: the stop poll before every evaluation
  int64_t done;              // curves fitted by this call's workers (atomic)
  CurveLoop loop;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Frame f of curve k's measured values is at base[f * stride].
const double *CurveBase(const FitCurveSource *source, int64_t k) {
  return source->values + (source->offsets != nullptr ? source->offsets[k] : k * source->curveStride);
}

// True when the value takes part in the cost and cannot be finite there.
bool Spoils(double value, const double *weights, int32_t f) {
  return !isfinite(value) && (weights == nullptr || weights[f] != 0);
}

void WriteResults(const FitRequest *r, int64_t k, const double best[], const SimplexResult &result) {
  const FitResultArrays &out = r->results;
  for (int32_t j = 0; j < r->n; ++j) out.x[k * out.curveStride + j * out.coordinateStride] = best[j];
  if (out.fval != nullptr) out.fval[k] = result.bestValue;
  if (out.exitFlag != nullptr) out.exitFlag[k] = result.exit;
  if (out.exitValue != nullptr)
    out.exitValue[k] = result.exit == SimplexExitConverged ? 1 : result.exit == SimplexExitNoValue ? -1 : 0;
  if (out.evaluations != nullptr) out.evaluations[k] = result.evaluations;
  if (out.iterations != nullptr) out.iterations[k] = result.iterations;
}

int32_t FitCurvesOneByOne(BatchRun *run, int64_t first, int64_t count, int32_t worker) {
  const FitRequest *r = run->request;
  const int32_t n = r->n, m = r->model.measuredCount;
  const int32_t samples = r->model.sampleCount, frames = r->model.frameCount;
  double *fitSpace = run->workspace + worker * run->perThread;
  double *start = fitSpace + ConvFitWorkspaceDoubles(n, samples, frames);
  double *best = start + n;
  double *spare = best + n;
  double *gathered = spare + samples + frames;
  const FitCurveSource *source = &r->curves;
  const double *weights = r->cost.weights;
  const bool sharedStart = r->start.curveStride == 0 && r->start.coordinateStride == 1;
  // On the calling thread alone, the stop poll and the trace reach every fit.
  const bool here = r->threads == 1;
  const ConvFitPoll *poll = here && r->stop.stop != nullptr ? &run->evaluationPoll : nullptr;
  const SimplexObserver *trace = here ? r->trace : nullptr;
  ConvModel model = r->model;
  for (int64_t k = first; k < first + count; ++k) {
    const double *base = CurveBase(source, k);
    bool spoilt = false;
    if (source->frameStride == 1) {
      model.measuredValues = base;
      if (r->skipNonFinite)
        for (int32_t f = 0; f < m && !spoilt; ++f) spoilt = Spoils(base[f], weights, f);
    } else {
      // The one copy of a curve: its frames side by side for the cost.
      for (int32_t f = 0; f < m; ++f) {
        gathered[f] = base[f * source->frameStride];
        if (r->skipNonFinite && Spoils(gathered[f], weights, f)) spoilt = true;
      }
      model.measuredValues = gathered;
    }
    SimplexResult result;
    if (spoilt) {
      // What the fit would give: no vertex of a NaN or Inf cost is finite.
      for (int32_t j = 0; j < n; ++j) best[j] = kNaN;
      result = SimplexResult{kNaN, 0, 0, SimplexExitNoValue};
    } else {
      const double *from = r->start.values;
      if (!sharedStart) {
        for (int32_t j = 0; j < n; ++j)
          start[j] = r->start.values[k * r->start.curveStride + j * r->start.coordinateStride];
        from = start;
      }
      ConvFitOneWith(&model, &r->cost, poll, trace, from, n, &run->settings, fitSpace, best,
                     &result);
    }
    WriteResults(r, k, best, result);
    if (result.exit == SimplexExitStopped) return kChunkStopped;
    if (r->results.modelCurves != nullptr || r->results.frameMeans != nullptr) {
      // The fit's own scratch, free again once the fit is done; what the
      // caller does not keep goes to the room after the best point.
      double *scratch = fitSpace + SimplexWorkspaceDoubles(n);
      double *curve = r->results.modelCurves != nullptr ? r->results.modelCurves + k * samples : spare;
      double *means = r->results.frameMeans != nullptr ? r->results.frameMeans + k * frames
                                                       : spare + samples;
      ConvOptionsCost cost = {&model, scratch, &r->cost};
      ConvModelCurves(best, &cost, curve, means);
    }
  }
  __atomic_fetch_add(&run->done, count, __ATOMIC_RELAXED);
  return 0;
}

CurveLoop ChooseCurveLoop(const FitRequest *) { return FitCurvesOneByOne; }

int32_t FitChunk(int32_t first, int32_t count, int32_t worker, void *context) {
  BatchRun *run = static_cast<BatchRun *>(context);
  return run->loop(run, first, count, worker);
}

// One turn of a claiming batch: the next claim of curves, if any is left.
int32_t FitClaimed(int32_t, int32_t turns, int32_t worker, void *context) {
  BatchRun *run = static_cast<BatchRun *>(context);
  FitClaim *claim = run->request->claim;
  const int64_t total = run->request->curves.count;
  for (int32_t t = 0; t < turns; ++t) {
    int64_t first = FitClaimNext(claim, claim->claim);
    if (first >= total) break;
    int64_t end = first + claim->claim < total ? first + claim->claim : total;
    int32_t code = run->loop(run, first, end - first, worker);
    if (code != 0) return code;
    __atomic_fetch_add(&claim->done, end - first, __ATOMIC_RELAXED);
  }
  return 0;
}

int64_t DoneHere(const BatchRun *run) { return __atomic_load_n(&run->done, __ATOMIC_RELAXED); }

// The loop's poll: the stop poll, whose true also stops the fits that are
// running, then the observer.
bool PollAndObserve(int32_t, int32_t, void *context) {
  BatchRun *run = static_cast<BatchRun *>(context);
  const FitRequest *r = run->request;
  if (!run->cancelled && r->stop.stop != nullptr && r->stop.stop(r->stop.context)) {
    run->cancelled = true;
    __atomic_store_n(&run->stop, 1, __ATOMIC_RELAXED);
  }
  if (r->observer.progress != nullptr)
    r->observer.progress(DoneHere(run), r->curves.count, false, r->observer.context);
  return !run->cancelled;
}

bool Nonnegative(double tolerance) { return FitCheckTolerance(tolerance) == FitRuleGood; }

}  // namespace

int64_t FitClaimNext(FitClaim *claim, int64_t count) {
  return __atomic_fetch_add(&claim->next, count, __ATOMIC_RELAXED);
}

int64_t FitClaimDone(const FitClaim *claim) { return __atomic_load_n(&claim->done, __ATOMIC_RELAXED); }

void FitRequestDefaults(FitRequest *request) {
  *request = FitRequest{};
  ConvFitDefaultSettings(&request->settings);
  ConvCostDefaultOptions(&request->cost);
  request->curves.frameStride = 1;
  request->start.coordinateStride = 1;
  request->threads = 1;
}

int32_t FitResolveThreads(int32_t requested) {
  return requested >= 1 ? requested : ResolveThreadCount(0);
}

FitRule FitCheckRequest(const FitRequest *r) {
  const ConvModel &model = r->model;
  if (ConvCheckCounts(r->n, model.sampleCount, model.sampleCount, model.measuredCount,
                      model.frameCount, model.frameCount) != ConvCountsGood)
    return FitRuleBadCounts;
  const SimplexSettings &s = r->settings;
  if (!Nonnegative(s.coordinateTolerance) || !Nonnegative(s.valueTolerance))
    return FitRuleBadTolerance;
  if (s.evaluationCap < 1 || s.iterationCap < 1) return FitRuleBadCount;
  if (FitCheckThreads(r->threads) != FitRuleGood) return FitRuleBadThreads;
  if (r->cost.convolution != ConvConvolutionDirect && r->cost.convolution != ConvConvolutionRecursive)
    return FitRuleBadConvolution;
  if (r->cost.convolution == ConvConvolutionRecursive &&
      !ConvTimesEquallySpaced(model.sampleCount, model.sampleTimes))
    return FitRuleNotEquallySpaced;
  if (r->cost.weights != nullptr && !ConvCheckWeights(model.measuredCount, r->cost.weights))
    return FitRuleBadWeights;
  const FitCurveSource &c = r->curves;
  if (c.count < 0 || c.frameStride < 1) return FitRuleBadStrides;
  if (c.count > 0 && (c.values == nullptr || r->start.values == nullptr || r->results.x == nullptr))
    return FitRuleBadStrides;
  if (r->claim != nullptr && r->claim->claim < 1) return FitRuleBadStrides;
  return FitRuleGood;
}

int64_t FitBatchWorkspaceDoubles(const FitRequest *r) {
  // The fit's, the start and the best point, room for the model curve and
  // frame means that the caller does not keep, and a gathered curve;
  // spaced so that the threads' blocks share no cache line.
  const ConvModel &m = r->model;
  return ParallelWorkerStride(ConvFitWorkspaceDoubles(r->n, m.sampleCount, m.frameCount) +
                              2 * int64_t{r->n} + m.sampleCount + m.frameCount + m.measuredCount);
}

int32_t FitBatchChunk(int32_t curveCount, int32_t threads, int32_t sampleCount) {
  int64_t chunk = ParallelChunkSize(curveCount, threads, 0);
  if (chunk > kMaxChunkCurves) chunk = kMaxChunkCurves;
  // The convolution forms N (N + 1) / 2 products per evaluation.
  int64_t products = int64_t{sampleCount} * (int64_t{sampleCount} + 1) / 2;
  if (products > 0 && chunk * products > kMaxChunkProducts) chunk = kMaxChunkProducts / products;
  return chunk < 1 ? 1 : static_cast<int32_t>(chunk);
}

bool FitBatch(const FitRequest *request, double workspace[], ParallelOutcome *outcome) {
  BatchRun run;
  run.request = request;
  run.workspace = workspace;
  run.perThread = FitBatchWorkspaceDoubles(request);
  run.settings = request->settings;
  run.stop = 0;
  run.cancelled = false;
  run.settings.stopRequest = &run.stop;
  run.evaluationPoll = ConvFitPoll{request->stop.stop, request->stop.context};
  run.done = 0;
  run.loop = ChooseCurveLoop(request);
  const int32_t count = request->curves.count, threads = request->threads;
  const bool polled = request->stop.stop != nullptr || request->observer.progress != nullptr;
  const double seconds = request->pollSeconds > 0 ? request->pollSeconds : ParallelPollSeconds;
  if (request->claim == nullptr) {
    ParallelForPolled(count, threads, FitBatchChunk(count, threads, request->model.sampleCount),
                      FitChunk, &run, polled ? PollAndObserve : nullptr, &run, seconds, outcome);
  } else {
    // As many turns as claims could ever be: the counter ends the loop early.
    const int32_t claim = request->claim->claim;
    const int32_t turns = static_cast<int32_t>((int64_t{count} + claim - 1) / claim);
    ParallelForPolled(turns, threads, 1, FitClaimed, &run, polled ? PollAndObserve : nullptr, &run,
                      seconds, outcome);
  }
  // A chunk whose fit was stopped did not fail: the run was cancelled, and
  // that chunk's curves do not count as done.
  if (outcome->status == ParallelFailed && outcome->failedCode == kChunkStopped) {
    outcome->status = ParallelCancelled;
    outcome->failedFirst = outcome->failedCount = outcome->failedWorker = outcome->failedCode = 0;
  }
  // A claiming run's items are turns; its curves are what its workers fitted.
  if (request->claim != nullptr) outcome->done = static_cast<int32_t>(DoneHere(&run));
  if (request->observer.progress != nullptr)
    request->observer.progress(DoneHere(&run), count, true, request->observer.context);
  return outcome->status == ParallelDone;
}

}  // namespace curvetools
