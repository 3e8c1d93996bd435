// The batch fit: a ParallelFor over chunks of curves (or over claims from a
// shared counter), each worker fitting its curves in its own workspace
// through the request's curve loop: one fit at a time here, or in lockstep
// lanes (fit_lanes.cpp).  The workspace of a worker on this loop: the
// fit's, then the start, the best point and a gathered curve, then room for
// a model curve and its frame means that the caller does not keep; after
// the workers' blocks, the lanes' plan.
#include "parallel/batch/fit_batch.h"

#include <math.h>

#include <limits>

#include "parallel/batch/fit_batch_run.h"
#include "parallel/thread_count.h"

namespace curvetools {

namespace {

// A chunk at most this many curves...
const int32_t kMaxChunkCurves = 32;
// ...and at most this many products of the convolution per evaluation.
const int64_t kMaxChunkProducts = int64_t{1} << 22;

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

// The fit's workspace, the curve's space, then the spare model room.
int64_t OneByOneDoubles(const FitRequest *r) {
  const ConvModel &m = r->model;
  return ConvFitWorkspaceDoubles(r->n, m.sampleCount, m.frameCount) + FitCurveDoubles(r) +
         m.sampleCount + m.frameCount;
}

int32_t FitCurvesOneByOne(BatchRun *run, int64_t first, int64_t count, int32_t worker) {
  const FitRequest *r = run->request;
  const int32_t n = r->n;
  double *fitSpace = run->workspace + worker * run->perThread;
  const FitCurveSpace space =
      LayOutCurveSpace(r, fitSpace + ConvFitWorkspaceDoubles(n, r->model.sampleCount, r->model.frameCount));
  double *spare = space.gathered + r->model.measuredCount;
  // On the calling thread alone, the stop poll and the trace reach every fit.
  const bool here = r->threads == 1;
  const ConvFitPoll *poll = here && r->stop.stop != nullptr ? &run->evaluationPoll : nullptr;
  const SimplexObserver *trace = here ? r->trace : nullptr;
  ConvModel model = r->model;
  for (int64_t k = first; k < first + count; ++k) {
    bool spoilt = false;
    model.measuredValues = FitCurveValues(r, k, &space, &spoilt);
    SimplexResult result;
    if (spoilt) {
      FitNoValue(n, space.best, &result);
    } else {
      ConvFitOneWith(&model, &r->cost, poll, trace, FitCurveStart(r, k, &space), n, &run->settings,
                     fitSpace, space.best, &result);
    }
    // The fit's own scratch is free again once the fit is done.
    FitWriteCurve(r, k, model.measuredValues, space.best, result, fitSpace + SimplexWorkspaceDoubles(n),
                  spare);
    if (result.exit == SimplexExitStopped) return kCurveLoopStopped;
  }
  __atomic_fetch_add(&run->done, count, __ATOMIC_RELAXED);
  return 0;
}

// The path that runs: a request with a trace runs one fit at a time, as the
// trace is the single fit's; so does a single curve, which has no other to
// share the lanes with (one lane costs a whole vector's evaluation).
FitPath RunPath(const FitRequest *r) {
  if (r->threads == 1 && r->trace != nullptr) return FitPath{FitPathScalar, LanePlain, 1};
  if (r->curves.count <= 1) return FitPath{FitPathScalar, LanePlain, 1};
  return FitResolvePath(&r->path);
}

int64_t PerThread(const FitRequest *r, const FitPath &path) {
  // Spaced so that the threads' blocks share no cache line.
  return ParallelWorkerStride(path.kind == FitPathLanes ? FitLanesWorkerDoubles(r, &path)
                                                        : OneByOneDoubles(r));
}

int64_t PlanDoubles(const FitRequest *r, const FitPath &path) {
  return path.kind == FitPathLanes ? LanePlanDoubles(&r->model) : 0;
}

int32_t FitChunk(int32_t first, int32_t count, int32_t worker, void *context) {
  BatchRun *run = static_cast<BatchRun *>(context);
  return run->loop(run, first, count, worker);
}

// One turn of a claiming batch: the next claim of curves, if any is left.
// The lanes claim again themselves as lanes free up, until none is left.
int32_t FitClaimed(int32_t, int32_t turns, int32_t worker, void *context) {
  BatchRun *run = static_cast<BatchRun *>(context);
  if (run->path.kind == FitPathLanes) return run->loop(run, 0, -1, worker);
  FitClaim *claim = run->claim;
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

bool FitPollHere(BatchRun *run) { return PollAndObserve(0, 0, run); }

int64_t FitCurveDoubles(const FitRequest *r) { return 2 * int64_t{r->n} + r->model.measuredCount; }

FitCurveSpace LayOutCurveSpace(const FitRequest *r, double space[]) {
  return FitCurveSpace{space, space + r->n, space + 2 * int64_t{r->n}};
}

const double *FitCurveValues(const FitRequest *r, int64_t k, const FitCurveSpace *space,
                             bool *spoilt) {
  const FitCurveSource *source = &r->curves;
  const int32_t m = r->model.measuredCount;
  const double *weights = r->cost.weights;
  const double *base = CurveBase(source, k);
  *spoilt = false;
  if (source->frameStride == 1) {
    if (r->skipNonFinite)
      for (int32_t f = 0; f < m && !*spoilt; ++f) *spoilt = Spoils(base[f], weights, f);
    return base;
  }
  // The one copy of a curve: its frames side by side for the cost.
  for (int32_t f = 0; f < m; ++f) {
    space->gathered[f] = base[f * source->frameStride];
    if (r->skipNonFinite && Spoils(space->gathered[f], weights, f)) *spoilt = true;
  }
  return space->gathered;
}

const double *FitCurveStart(const FitRequest *r, int64_t k, const FitCurveSpace *space) {
  const FitStartPoints &s = r->start;
  if (s.curveStride == 0 && s.coordinateStride == 1) return s.values;
  for (int32_t j = 0; j < r->n; ++j) space->start[j] = s.values[k * s.curveStride + j * s.coordinateStride];
  return space->start;
}

void FitNoValue(int32_t n, double best[], SimplexResult *result) {
  // What the fit would give: no vertex of a NaN or Inf cost is finite.
  for (int32_t j = 0; j < n; ++j) best[j] = kNaN;
  *result = SimplexResult{kNaN, 0, 0, SimplexExitNoValue};
}

void FitWriteCurve(const FitRequest *r, int64_t k, const double measured[], const double best[],
                   const SimplexResult &result, double scratch[], double spare[]) {
  WriteResults(r, k, best, result);
  if (result.exit == SimplexExitStopped) return;
  if (r->results.modelCurves == nullptr && r->results.frameMeans == nullptr) return;
  const int32_t samples = r->model.sampleCount, frames = r->model.frameCount;
  double *curve = r->results.modelCurves != nullptr ? r->results.modelCurves + k * samples : spare;
  double *means = r->results.frameMeans != nullptr ? r->results.frameMeans + k * frames : spare + samples;
  ConvModel model = r->model;
  model.measuredValues = measured;
  ConvOptionsCost cost = {&model, scratch, &r->cost};
  ConvModelCurves(best, &cost, curve, means);
}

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
  return FitCheckPath(&r->path);
}

int64_t FitBatchWorkspaceTotal(const FitRequest *r) {
  const FitPath path = RunPath(r);
  return r->threads * PerThread(r, path) + PlanDoubles(r, path);
}

const char *FitBatchPathName(const FitRequest *r) {
  const FitPath path = RunPath(r);
  return FitPathName(&path);
}

int32_t FitBatchLanes(const FitRequest *r) { return RunPath(r).lanes; }

int32_t FitBatchChunk(int32_t curveCount, int32_t threads, int32_t sampleCount) {
  int64_t chunk = ParallelChunkSize(curveCount, threads, 0);
  if (chunk > kMaxChunkCurves) chunk = kMaxChunkCurves;
  // The convolution forms N (N + 1) / 2 products per evaluation.
  int64_t products = int64_t{sampleCount} * (int64_t{sampleCount} + 1) / 2;
  if (products > 0 && chunk * products > kMaxChunkProducts) chunk = kMaxChunkProducts / products;
  return chunk < 1 ? 1 : static_cast<int32_t>(chunk);
}

bool FitBatch(const FitRequest *request, double workspace[], ParallelOutcome *outcome) {
  const int32_t count = request->curves.count, threads = request->threads;
  const int32_t chunk = FitBatchChunk(count, threads, request->model.sampleCount);
  BatchRun run;
  run.request = request;
  run.workspace = workspace;
  run.path = RunPath(request);
  run.perThread = PerThread(request, run.path);
  run.settings = request->settings;
  run.stop = 0;
  run.cancelled = false;
  run.settings.stopRequest = &run.stop;
  run.evaluationPoll = ConvFitPoll{request->stop.stop, request->stop.context};
  run.done = 0;
  run.claim = request->claim;
  run.ownClaim = FitClaim{0, 0, chunk};
  const bool lanes = run.path.kind == FitPathLanes;
  run.loop = lanes ? FitCurvesInLanes : FitCurvesOneByOne;
  if (lanes && count > 0) {
    // What the lanes share, worked out once here for every worker; and a
    // counter, so that a lane takes the next curve as soon as it is free.
    LanePlanBuild(&request->model, &request->cost, workspace + threads * run.perThread, &run.plan);
    if (run.claim == nullptr) run.claim = &run.ownClaim;
  }
  const bool polled = request->stop.stop != nullptr || request->observer.progress != nullptr;
  const double seconds = request->pollSeconds > 0 ? request->pollSeconds : ParallelPollSeconds;
  run.pollSeconds = seconds;
  if (run.claim == nullptr) {
    ParallelForPolled(count, threads, chunk, FitChunk, &run, polled ? PollAndObserve : nullptr,
                      &run, seconds, outcome);
  } else {
    // As many turns as claims could ever be: the counter ends the loop early.
    const int32_t claim = run.claim->claim;
    const int32_t turns = static_cast<int32_t>((int64_t{count} + claim - 1) / claim);
    ParallelForPolled(turns, threads, 1, FitClaimed, &run, polled ? PollAndObserve : nullptr, &run,
                      seconds, outcome);
  }
  // A chunk whose fit was stopped did not fail: the run was cancelled, and
  // that chunk's curves do not count as done.
  if (outcome->status == ParallelFailed && outcome->failedCode == kCurveLoopStopped) {
    outcome->status = ParallelCancelled;
    outcome->failedFirst = outcome->failedCount = outcome->failedWorker = outcome->failedCode = 0;
  }
  // A claiming run's items are turns; its curves are what its workers fitted.
  if (run.claim != nullptr) outcome->done = static_cast<int32_t>(DoneHere(&run));
  if (request->observer.progress != nullptr)
    request->observer.progress(DoneHere(&run), count, true, request->observer.context);
  return outcome->status == ParallelDone;
}

}  // namespace curvetools
