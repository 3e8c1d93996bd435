// voxelfit's problem and curves as one request of the batch fit.
#include "tools/voxelfit/voxel_fit.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace {

// Translates a fit problem and its curves into a batch request, runs it, and reports progress on
// stderr. FitVoxels has VoxelRequest fill the request, adds the claim and observer, and sizes the
// workspace from the result. For progress, StartVoxelProgress must come before DrawVoxelProgress,
// which measures elapsed time from the stored start on a steady clock.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void VoxelRequest(const FitProblem *problem, const CurveSource *source, double results[],
                  int32_t threads, FitRequest *request) {
  FitRequestDefaults(request);
  request->model = problem->model;
  request->n = 3;
  request->start = {problem->start, 0, 1};
  request->settings = problem->settings;
  request->cost = problem->options;
  request->skipNonFinite = true;
  // Zero or a negative number keeps the thread count that FitRequestDefaults set.
  if (threads > 0) request->threads = threads;
  if (source != nullptr)
    request->curves = {source->values, source->count, source->frameStride, source->curveStride,
                       source->offsets};
  if (results != nullptr) {
    const int64_t count = source != nullptr ? source->count : 0;
    request->results.x = results;
    request->results.curveStride = 1;
    // Results lie in five runs of count values. For 10 voxels the parameters take 0 to 29, one
    // parameter after another, the costs 30 to 39 and the exit values 40 to 49, so results must
    // hold 5 * count doubles.
    request->results.coordinateStride = count;
    request->results.fval = results + 3 * count;
    request->results.exitValue = results + 4 * count;
  }
}

bool FitVoxels(const FitProblem *problem, const CurveSource *source, int32_t threads,
               FitClaim *claim, FitObserver observer, double pollSeconds, double results[]) {
  // No curves counts as success, and neither the claim nor the observer is used.
  if (source->count == 0) return true;
  FitRequest request;
  VoxelRequest(problem, source, results, threads, &request);
  request.claim = claim;
  request.observer = observer;
  request.pollSeconds = pollSeconds;
  // The path, read once: the workspace and the batch follow it.
  request.path = FitResolvePath(&request.path);
  std::vector<double> workspace;
  try {
    workspace.resize((size_t)FitBatchWorkspaceTotal(&request));
  } catch (...) {
    // A workspace that cannot be allocated is reported as false, so the exception does not reach
    // the caller.
    return false;
  }
  ParallelOutcome outcome;
  return FitBatch(&request, workspace.data(), &outcome);
}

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

bool ProgressDelayFromEnvironment(double *seconds) {
  const char *text = getenv("CURVETOOLS_PROGRESS_DELAY_SECONDS");
  if (text == nullptr || *text == '\0') return false;
  char *end = nullptr;
  double value = strtod(text, &end);
  // Text left after the number, as in 5s, is refused. The negated range test also turns away NaN,
  // which fails every comparison; *seconds is then left as it was.
  if (*end != '\0' || !(value >= 0 && value <= 60)) return false;
  *seconds = value;
  return true;
}

void StartVoxelProgress(VoxelProgress *progress) {
  progress->begun = Now();
  progress->display = ProgressDisplay{};
  // Runs after the display is reset, which would otherwise wipe the delay just read.
  progress->display.ownDelay = ProgressDelayFromEnvironment(&progress->display.delaySeconds);
  progress->terminal = isatty(2) != 0;
}

void DrawVoxelProgress(int64_t done, int64_t total, bool final, void *context) {
  // The context must be a VoxelProgress that StartVoxelProgress has filled.
  VoxelProgress *p = (VoxelProgress *)context;
  ShowVoxelProgress(&p->display, done, total, Now() - p->begun, p->terminal, final);
}
