// The fits of many voxel curves on worker threads: each curve is fitted by
// ConvFitOne exactly as convfit fits it, so a voxel's result depends on its
// own curve alone, whatever the threads, processes or order.
//
// FitProblem: the model shared by every curve (sample times, input samples,
// frames), the cost options (convolution, weights), the start point and
// the settings.  CurveSource: item k's value in frame f is
// values[offsets[k] + f * frameStride].  FitResults: five arrays of count
// doubles, the caller's, item k's result in slot k.
//
// A curve with a value that is not finite (in a frame of weight other than
// 0) is not fitted: NaN parameters and
// cost, exitflag VoxelFailed.  So is a fit whose best cost is not finite.
// FitCurves runs on the calling thread and its workers (threads >= 1); it
// allocates one workspace per thread; progress (when show) goes to standard
// error.  Returns false, with nothing valid in results, when memory runs out.
#ifndef CURVETOOLS_VOXEL_FIT_H
#define CURVETOOLS_VOXEL_FIT_H

#include <stdint.h>

#include <atomic>

#include "conv_fit.h"
#include "conv_model.h"
#include "progress.h"
#include "simplex.h"

// The exitflag image's values.
const double VoxelConverged = 1;   // the tolerances stopped the search
const double VoxelAtCap = 0;       // the evaluation cap did
const double VoxelFailed = -1;     // data or cost not finite: parameters NaN
const double VoxelNotFitted = -2;  // outside the mask

struct FitProblem {
  struct ConvModel model;  // measuredValues is set per curve
  struct ConvCostOptions options;  // convolution and weights, as convfit's
  double start[3];
  struct SimplexSettings settings;
};

struct CurveSource {
  const double *values;
  int64_t frameStride;
  const int64_t *offsets;
  int32_t count;
};

struct FitResults {
  double *p0, *p1, *p2, *cost, *exitflag;
};

bool FitCurves(const FitProblem *problem, const CurveSource *source, int32_t threads, bool show,
               FitResults *results);

// Items handed out on demand: a worker takes the next `claim` items by
// next.fetch_add(claim) and adds what it fitted to done, so that other
// takers (process 0's messages to the other processes) can draw from the
// same counter at the same time.  Items at or past source->count end it.
struct FitQueue {
  std::atomic<int64_t> next;
  std::atomic<int64_t> done;
  int32_t claim;
};

// FitCurves over the items the calling thread's workers take from queue;
// no progress shown.
bool FitCurvesFromQueue(const FitProblem *problem, const CurveSource *source, int32_t threads,
                        FitResults *results, FitQueue *queue);

// One redraw of the progress line of a fit of total voxels on standard
// error, elapsed seconds in; last for the final one.
void ShowVoxelProgress(ProgressDisplay *display, int64_t done, int64_t total, double elapsed, bool terminal,
                       bool last);

#endif
