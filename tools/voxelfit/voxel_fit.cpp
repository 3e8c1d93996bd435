// Voxel curves fitted in chunks on worker threads, one workspace each.
#include "voxel_fit.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "conv_fit.h"
#include "parallel_for.h"
#include "progress.h"

namespace {

struct FitContext {
  const FitProblem *problem;
  const CurveSource *source;
  FitResults *results;
  double *workspaces;      // one block per worker
  int64_t workspaceDoubles;
  FitQueue *queue;         // null: the loop's own items
};

void FitOne(const FitContext *c, int32_t k, double block[]) {
  const FitProblem *p = c->problem;
  const int32_t frames = p->model.frameCount;
  double *curve = block;
  double *best = block + frames;
  double *workspace = best + 3;
  const double *values = c->source->values + c->source->offsets[k];
  const double *weights = p->options.weights;
  bool finite = true;
  for (int32_t f = 0; f < frames; f++) {
    curve[f] = values[(int64_t)f * c->source->frameStride];
    // A frame of weight 0 takes no part in the fit, whatever it holds.
    if (!isfinite(curve[f]) && (weights == nullptr || weights[f] != 0)) finite = false;
  }
  FitResults *r = c->results;
  if (!finite) {
    r->p0[k] = r->p1[k] = r->p2[k] = r->cost[k] = NAN;
    r->exitflag[k] = VoxelFailed;
    return;
  }
  ConvModel model = p->model;
  model.measuredValues = curve;
  SimplexResult result;
  ConvFitOneWith(&model, &p->options, nullptr, nullptr, p->start, 3, &p->settings, workspace, best,
                 &result);
  r->cost[k] = result.bestValue;
  if (!isfinite(result.bestValue)) {
    r->p0[k] = r->p1[k] = r->p2[k] = NAN;
    r->exitflag[k] = VoxelFailed;
    return;
  }
  r->p0[k] = best[0];
  r->p1[k] = best[1];
  r->p2[k] = best[2];
  r->exitflag[k] = result.exit == SimplexExitConverged ? VoxelConverged : VoxelAtCap;
}

int32_t FitChunk(int32_t first, int32_t count, int32_t worker, void *context) {
  FitContext *c = (FitContext *)context;
  double *block = c->workspaces + (int64_t)worker * c->workspaceDoubles;
  for (int32_t k = first; k < first + count; k++) FitOne(c, k, block);
  return 0;
}

// One turn of the queue's loop: the next claim of items, if any are left.
int32_t FitClaimed(int32_t, int32_t turns, int32_t worker, void *context) {
  FitContext *c = (FitContext *)context;
  double *block = c->workspaces + (int64_t)worker * c->workspaceDoubles;
  const int64_t count = c->source->count;
  for (int32_t t = 0; t < turns; t++) {
    int64_t first = c->queue->next.fetch_add(c->queue->claim);
    if (first >= count) break;
    int64_t end = first + c->queue->claim < count ? first + c->queue->claim : count;
    for (int64_t k = first; k < end; k++) FitOne(c, (int32_t)k, block);
    c->queue->done.fetch_add(end - first);
  }
  return 0;
}

struct ProgressState {
  std::chrono::steady_clock::time_point begun;
  ProgressDisplay display;
  bool terminal;
};

bool ShowProgressLine(int32_t done, int32_t total, void *context) {
  ProgressState *s = (ProgressState *)context;
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - s->begun).count();
  ShowVoxelProgress(&s->display, done, total, elapsed, s->terminal, done == total);
  return true;
}

}  // namespace

namespace {

bool MakeWorkspaces(const FitProblem *problem, int32_t threads, std::vector<double> *workspaces,
                    FitContext *context) {
  context->workspaceDoubles = ParallelWorkerStride(
      ConvFitWorkspaceDoubles(3, problem->model.sampleCount, problem->model.frameCount) +
      problem->model.frameCount + 3);
  try {
    workspaces->resize((size_t)(context->workspaceDoubles * threads));
  } catch (...) {
    return false;
  }
  context->workspaces = workspaces->data();
  return true;
}

}  // namespace

void ShowVoxelProgress(ProgressDisplay *display, int64_t done, int64_t total, double elapsed, bool terminal,
                       bool last) {
  char text[ProgressTextSize + 8];
  int32_t length = ProgressText(display, (int32_t)done, (int32_t)total, elapsed, terminal, last, "voxels", text,
                                (int32_t)sizeof text);
  if (length > 0) {
    fputs(text, stderr);
    fflush(stderr);
  }
}

bool FitCurvesFromQueue(const FitProblem *problem, const CurveSource *source, int32_t threads,
                        FitResults *results, FitQueue *queue) {
  FitContext context = {problem, source, results, nullptr, 0, queue};
  std::vector<double> workspaces;
  if (!MakeWorkspaces(problem, threads, &workspaces, &context)) return false;
  // As many turns as claims could ever be: the queue ends the loop early.
  int32_t turns = (int32_t)((source->count + queue->claim - 1) / queue->claim);
  if (turns < 1) return true;
  ParallelOutcome outcome;
  ParallelFor(turns, threads, 1, FitClaimed, &context, nullptr, nullptr, &outcome);
  return outcome.status == ParallelDone;
}

bool FitCurves(const FitProblem *problem, const CurveSource *source, int32_t threads, bool show,
               FitResults *results) {
  if (source->count == 0) return true;
  FitContext context = {problem, source, results, nullptr, 0, nullptr};
  std::vector<double> workspaces;
  if (!MakeWorkspaces(problem, threads, &workspaces, &context)) return false;
  ProgressState state = {std::chrono::steady_clock::now(), {}, isatty(2) != 0};
  ParallelOutcome outcome;
  // Small chunks: a fit costs far more than handing one out, and the tail
  // of the run stays short.
  int32_t chunk = source->count / (threads * 64);
  if (chunk < 1) chunk = 1;
  if (chunk > 64) chunk = 64;
  ParallelFor(source->count, threads, chunk, FitChunk, &context, show ? ShowProgressLine : nullptr,
              &state, &outcome);
  return outcome.status == ParallelDone;
}
