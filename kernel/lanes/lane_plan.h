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

// Where the records start in storage: the steps (sampleCount doubles),
// then up to two segments and two ends per measured frame, then one record
// per frame that takes part.
enum { LaneSegmentDoubles = 2, LaneEndDoubles = 3, LaneFrameDoubles = 10 };

inline int64_t LanePlanSegmentsAt(const struct ConvModel *model) { return model->sampleCount; }
inline int64_t LanePlanEndsAt(const struct ConvModel *model) {
  return LanePlanSegmentsAt(model) + int64_t{2} * LaneSegmentDoubles * model->measuredCount;
}
inline int64_t LanePlanFramesAt(const struct ConvModel *model) {
  return LanePlanEndsAt(model) + int64_t{2} * LaneEndDoubles * model->measuredCount;
}

// x[k+1] - x[k] for k < sampleCount - 1.
inline const double *LanePlanSteps(const struct LanePlan *plan) { return plan->storage; }

// The readers, inline: an evaluation reads every frame's record.
inline void LanePlanSegment(const struct LanePlan *plan, int32_t index,
                            struct LaneSegment *segment) {
  const double *r =
      plan->storage + LanePlanSegmentsAt(&plan->model) + int64_t{LaneSegmentDoubles} * index;
  segment->right = static_cast<int32_t>(r[0]);
  segment->step = r[1];
}

inline void LanePlanEnd(const struct LanePlan *plan, int32_t index, struct LaneEnd *end) {
  const double *r = plan->storage + LanePlanEndsAt(&plan->model) + int64_t{LaneEndDoubles} * index;
  end->segment = static_cast<int32_t>(r[0]);
  end->below = static_cast<int32_t>(r[1]);
  end->offset = r[2];
}

inline void LanePlanFrame(const struct LanePlan *plan, int32_t index, struct LaneFrame *frame) {
  const double *r =
      plan->storage + LanePlanFramesAt(&plan->model) + int64_t{LaneFrameDoubles} * index;
  frame->measured = static_cast<int32_t>(r[0]);
  frame->weight = r[1];
  const int32_t flags = static_cast<int32_t>(r[2]);
  frame->kind = static_cast<enum LaneFrameKind>(flags & 3);
  frame->hasLead = (flags & 4) != 0;
  frame->hasTail = (flags & 8) != 0;
  frame->first = static_cast<int32_t>(r[3]);
  frame->last = static_cast<int32_t>(r[4]);
  frame->startEnd = static_cast<int32_t>(r[5]);
  frame->stopEnd = static_cast<int32_t>(r[6]);
  frame->leadStep = r[7];
  frame->tailStep = r[8];
  frame->width = r[9];
}

}  // namespace curvetools

#endif
