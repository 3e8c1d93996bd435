// The frame plan of the lanes' cost: what the frame means of every lane's
// curve share, worked out once from the sample times and the frames, so
// that an evaluation only combines values, in IntOneFrame's order
// (frames.h):
//   mean = ((0 + lead) + term first + ... + term last-1 + tail) / width,
//   term k = (x[k+1] - x[k]) * (y[k] + y[k+1]) * 0.5,
//   lead = (x[first] - start) * (v(start) + y[first]) * 0.5 (or, with no
//   inner sample, (stop - start) * (v(start) + v(stop)) * 0.5),
//   tail = (stop - x[last]) * (y[last] + v(stop)) * 0.5,
//   v(q) = ((y[k] - y[k-1]) / (x[k] - x[k-1])) * (q - x[k-1]) + y[k-1].
// Which parts a frame has, its samples, its width and each end's segment k
// depend on the times alone as long as the curve's values are finite and
// no end's value is a NaN; a lane where that fails takes IntAllFrames.
//
// The plan lives in the caller's doubles (LanePlan.storage), integers as
// exact doubles; these readers decode it.  Read-only after LanePlanBuild.
#ifndef CURVETOOLS_KERNEL_LANES_LANE_PLAN_H
#define CURVETOOLS_KERNEL_LANES_LANE_PLAN_H

#include <stdint.h>

#include "kernel/lanes/lane_cost.h"

namespace curvetools {

// A lookup segment: the slope (y[right] - y[right-1]) / step.
struct LaneSegment {
  int32_t right;
  double step;  // x[right] - x[right-1]
};

// A frame end with a value: slope of segment times offset, plus y[right-1].
struct LaneEnd {
  int32_t segment;  // index into the plan's segments
  int32_t below;    // the segment's right - 1
  double offset;    // q - x[below]
};

enum LaneFrameKind {
  LaneFrameMissing,  // outside the curve: counts as 0
  LaneFrameInner,    // inner samples first .. last, lead and tail optional
  LaneFramePair,     // no inner sample: the two ends alone
};

struct LaneFrame {
  int32_t measured;  // the frame's index among the measured values
  enum LaneFrameKind kind;
  bool hasLead, hasTail;
  int32_t first, last;        // inner samples (LaneFrameInner)
  int32_t startEnd, stopEnd;  // indices into the plan's ends, or -1
  double weight;              // 1 without weights: w * (d * d) is d * d
  double leadStep;            // x[first] - start, or stop - start for a pair
  double tailStep;            // stop - x[last]
  double width;
};

// x[k+1] - x[k] for k < sampleCount - 1.
const double *LanePlanSteps(const struct LanePlan *plan);

void LanePlanSegment(const struct LanePlan *plan, int32_t index, struct LaneSegment *segment);
void LanePlanEnd(const struct LanePlan *plan, int32_t index, struct LaneEnd *end);
void LanePlanFrame(const struct LanePlan *plan, int32_t index, struct LaneFrame *frame);

}  // namespace curvetools

#endif
