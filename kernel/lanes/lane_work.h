// One LaneCosts call's scalar parts, shared by every path: the scratch cut
// into lane-interleaved arrays (value of lane l at sample i in
// array[i * stride + l]), each lane's parameters, the measured values side
// by side, the lanes whose means IntAllFrames takes, and the costs handed
// back.  The vector steps (lane_steps.h) work between LaneWorkBegin and
// LaneWorkFinish.  No allocation; one call's scratch, one thread.
#ifndef CURVETOOLS_KERNEL_LANES_LANE_WORK_H
#define CURVETOOLS_KERNEL_LANES_LANE_WORK_H

#include <stdint.h>

#include "kernel/convolution/exp_paths.h"
#include "kernel/lanes/lane_cost.h"

namespace curvetools {

// Lanes of the widest vector: a stride is a whole number of vectors of the
// path, at most the lanes rounded up to this.
enum { LaneWidestVector = 8 };

struct LaneWork {
  int32_t stride;  // lanes side by side, the active ones first
  // stride values each: p0, p2, -p1 (the direct kernel's factor), and for
  // the recursive form exp(-p1 t[0]) and, right after it, exp(-p1 h); lanes past the active
  // ones and null lanes hold the point 0, 0, 0.
  double *p0, *p2, *rate, *first, *ratio;
  // stride values: a NaN in a lane whose means IntAllFrames must take (any
  // non-finite value of its curve or of a frame end's), summed as v - v.
  double *fallback;
  double *sums;                   // stride values: the costs
  double *curve;                  // sampleCount x stride
  double *kernel;                 // sampleCount x stride, the direct form's
  double *slopes;                 // plan segments x stride
  double *ends;                   // plan ends x stride
  double *measured;               // measuredCount x stride, 0 for lanes without values
  double *means;                  // plan frames x stride, a missing or NaN mean as 0
  double *laneCurve, *laneMeans;  // one lane's, for IntAllFrames
};

// Doubles of scratch for up to lanes lanes (LaneCostScratchDoubles).
int64_t LaneWorkDoubles(const struct ConvModel *model, int32_t lanes);

// Cuts scratch for stride lanes, clamps each active point's p2 in place
// and fills the parameters (the exponentials on expPath); the measured
// values are the vector steps' to lay out.
void LaneWorkBegin(const struct LanePlan *plan, int32_t lanes, int32_t stride,
                   double *const points[], enum ExpPath expPath, double scratch[],
                   struct LaneWork *work);

// The means of every active lane marked in work->fallback, by IntAllFrames
// on that lane's curve.
void LaneWorkFallback(const struct LanePlan *plan, int32_t lanes, double *const points[],
                      struct LaneWork *work);

// costs[l] = work->sums[l] for the active lanes.
void LaneWorkFinish(int32_t lanes, double *const points[], const struct LaneWork *work,
                    double costs[]);

}  // namespace curvetools

#endif
