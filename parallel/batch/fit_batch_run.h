// The batch fit's own run record and the steps its curve loops share
// (fit_batch.cpp: one fit at a time; fit_lanes.cpp: fits in lockstep
// lanes).  Inside parallel/batch/ only.  A loop runs on one worker with
// that worker's block of the workspace; the record is written by the
// calling thread before the loop, and afterwards only through its atomic
// fields (stop, done).
#ifndef CURVETOOLS_PARALLEL_BATCH_FIT_BATCH_RUN_H
#define CURVETOOLS_PARALLEL_BATCH_FIT_BATCH_RUN_H

#include <stdint.h>

#include "kernel/lanes/lane_cost.h"
#include "parallel/batch/fit_batch.h"
#include "parallel/batch/fit_path.h"

namespace curvetools {

struct BatchRun;

// The curves [first, first + count) on one worker; the lanes' loop ignores
// both and claims from the run's counter until none is left.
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
  FitPath path;              // resolved
  FitClaim *claim;           // the request's counter, or ownClaim (lanes), or null
  FitClaim ownClaim;         // the lanes' counter when the request has none
  LanePlan plan;             // the lanes': built once, read by every worker
  double pollSeconds;        // between the calls of FitPollHere
};

// With threads == 1, where the loop runs on the calling thread: the stop
// poll and the observer, as the parallel loop calls them between chunks;
// false once the run is cancelled.  A loop that keeps the thread longer
// than a chunk calls it about every run->pollSeconds.
bool FitPollHere(BatchRun *run);

// What a loop returns when a fit of it was stopped by a cancellation.
const int32_t kCurveLoopStopped = 1;

// Where a worker keeps a fit's curve and its results: workspace for the
// start, the best point and a gathered curve (FitCurveDoubles of them).
struct FitCurveSpace {
  double *start, *best, *gathered;
};
int64_t FitCurveDoubles(const FitRequest *request);
FitCurveSpace LayOutCurveSpace(const FitRequest *request, double space[]);

// Curve k's measured values, side by side (in place, or gathered into
// space->gathered); *spoilt when skipNonFinite finds a value that leaves no
// finite cost.
const double *FitCurveValues(const FitRequest *request, int64_t k, const FitCurveSpace *space,
                             bool *spoilt);

// Curve k's start point (the shared one, or copied into space->start).
const double *FitCurveStart(const FitRequest *request, int64_t k, const FitCurveSpace *space);

// What a fit of a spoilt curve gives, without a fit: NaN at no cost.
void FitNoValue(int32_t n, double best[], SimplexResult *result);

// Curve k's results into the request's arrays, and the model at best when
// asked for; scratch holds ConvCostScratchDoubles doubles, spare the
// samples and frames the caller does not keep.
void FitWriteCurve(const FitRequest *request, int64_t k, const double measured[],
                   const double best[], const SimplexResult &result, double scratch[],
                   double spare[]);

// The lanes' loop and its workspace.
int32_t FitCurvesInLanes(BatchRun *run, int64_t first, int64_t count, int32_t worker);
int64_t FitLanesWorkerDoubles(const FitRequest *request, const FitPath *path);

}  // namespace curvetools

#endif
