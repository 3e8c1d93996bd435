// voxelfit's side of the batch fit (parallel/batch/fit_batch.h): the
// problem every process shares, where the voxel curves lie, and the one
// call that turns them into a request and fits them.  The engine fits each
// curve exactly as convfit fits it, so a voxel's result depends on its own
// curve alone, whatever the threads, processes or order.
//
// FitProblem: the model shared by every curve (sample times, input samples,
// frames), the cost options (convolution, weights), the start point and
// the settings.  CurveSource: item k's value in frame f is
// values[offsets[k] + f * frameStride] (offsets null: k * curveStride).
// Results: five planes of count doubles, the caller's, one after the other
// (p0, p1, p2, cost, exitflag), item k's in slot k of each.
//
// A curve with a value that is not finite in a frame of weight other than
// 0 is not fitted (the engine's skipNonFinite): NaN parameters and cost,
// exitflag VoxelFailed, as its fit would give.  So is any curve whose cost
// is not finite at any vertex.
#ifndef CURVETOOLS_TOOLS_VOXELFIT_VOXEL_FIT_H
#define CURVETOOLS_TOOLS_VOXELFIT_VOXEL_FIT_H

#include <stdint.h>

#include "kernel/convolution/conv_fit.h"
#include "kernel/convolution/conv_model.h"
#include "parallel/batch/fit_batch.h"
#include "parallel/progress.h"
#include "kernel/simplex.h"

using namespace curvetools;

// The exitflag image's values: the engine's exitValue, and the mask's.
const double VoxelConverged = 1;   // the tolerances stopped the search
const double VoxelAtCap = 0;       // the evaluation cap did
const double VoxelFailed = -1;     // data or cost not finite: parameters NaN
const double VoxelNotFitted = -2;  // outside the mask

struct FitProblem {
  struct ConvModel model;  // measuredValues is not read
  struct ConvCostOptions options;  // convolution and weights, as convfit's
  double start[3];
  struct SimplexSettings settings;
};

struct CurveSource {
  const double *values;
  int64_t frameStride;
  int64_t curveStride;
  const int64_t *offsets;
  int32_t count;
};

// The request of problem (and source, results and threads, each may be
// null/0 for a request that is only checked): the one place voxelfit's
// inputs become the engine's.
void VoxelRequest(const FitProblem *problem, const CurveSource *source, double results[],
                  int32_t threads, FitRequest *request);

// Fits every curve of source on threads (>= 1) workers of the calling
// thread; with claim, only the curves its workers take from it (the other
// curves' slots are left as they were).  observer (may have a null
// progress) runs on the calling thread about every pollSeconds (0: the
// parallel loop's own interval).  Allocates the workers' workspace; false
// when memory runs out (nothing valid in results then).
bool FitVoxels(const FitProblem *problem, const CurveSource *source, int32_t threads,
               FitClaim *claim, FitObserver observer, double pollSeconds, double results[]);

// One redraw of the progress line of a fit of total voxels on standard
// error, elapsed seconds in; last for the final one.
void ShowVoxelProgress(ProgressDisplay *display, int64_t done, int64_t total, double elapsed, bool terminal,
                       bool last);

// An observer that draws that line for one process's fit.
struct VoxelProgress {
  double begun;  // steady-clock seconds
  ProgressDisplay display;
  bool terminal;
};
// The delay before the line shows: ProgressDelaySeconds, or for tests the
// environment variable CURVETOOLS_PROGRESS_DELAY_SECONDS when it holds a
// number from 0 to 60 (any other value is ignored).  Reads the environment:
// call it on the main thread.
bool ProgressDelayFromEnvironment(double *seconds);
void StartVoxelProgress(VoxelProgress *progress);
void DrawVoxelProgress(int64_t done, int64_t total, bool final, void *context);

#endif
