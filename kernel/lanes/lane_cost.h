// The convolution model's cost for several points at once, one per lane,
// for fits that advance in lockstep (each lane its own curve).  Lane l's
// cost is, bit for bit, ConvModelCostWithOptions (conv_fit.h) of points[l]
// on measured[l] with the same model and options: every lane performs the
// scalar operation sequence, side by side with the others in vector lanes
// where the path has them.  A lane that meets what the vector path does
// not cover takes the scalar path for that evaluation.
//
// What the lanes share (the sample times, the input, the frames, the
// options) is worked out once per batch into a LanePlan, in storage the
// caller owns.  No allocation, no host call; a plan is only read by
// LaneCosts, so many threads may share one, each with its own scratch.
#ifndef CURVETOOLS_KERNEL_LANES_LANE_COST_H
#define CURVETOOLS_KERNEL_LANES_LANE_COST_H

#include <stdint.h>

#include "kernel/convolution/conv_fit.h"
#include "kernel/convolution/conv_model.h"
#include "kernel/instruction_sets.h"

namespace curvetools {

// The instruction sets a lane path may use, numbered as InstructionSet;
// available, widest and named as the set is.
enum LanePath { LanePlain = IsaPlain, LaneSse2 = IsaSse2, LaneAvx2 = IsaAvx2, LaneAvx512 = IsaAvx512 };
inline bool LanePathAvailable(enum LanePath path) {
  return InstructionSetAvailable(static_cast<InstructionSet>(path));
}
inline enum LanePath LaneWidestPath(void) {
  return static_cast<LanePath>(WidestInstructionSet());
}
inline const char *LanePathName(enum LanePath path) {
  return InstructionSetName(static_cast<InstructionSet>(path));
}

// The most lanes one LaneCosts call of the path evaluates (>= 1).
int32_t LaneCountMax(enum LanePath path);

// Built by LanePlanBuild; its pointers lead into the caller's storage and
// to the model's and the options' arrays, which must outlive the plan.
struct LanePlan {
  struct ConvModel model;  // measuredValues is not read
  struct ConvCostOptions options;
  const double *storage;  // what LanePlanBuild worked out
  // What storage holds (lane_plan.h reads it): the frames that take part in
  // the cost (measured, weight not 0), in measured order, and the frame
  // ends and lookup segments they share.
  int32_t frames, ends, segments;
  // The frames' means read the curve at samples 0 .. reach-1 only (1 <=
  // reach <= sampleCount): a lane's curve past them is not worked out.
  int32_t reach;
  // The sample times are not ascending finite values: every lane's frame
  // means are taken by IntAllFrames.
  bool meansByScalar;
};

// Doubles of storage a plan of this model needs.
int64_t LanePlanDoubles(const struct ConvModel *model);

// Works out what the lanes share; storage holds LanePlanDoubles doubles.
// The caller guarantees what ConvModelCostWithOptions needs of model and
// options (ConvCheckCounts, ConvCheckWeights, equally spaced times for the
// recursive form).
void LanePlanBuild(const struct ConvModel *model, const struct ConvCostOptions *options,
                   double storage[], struct LanePlan *plan);

// Doubles of scratch a LaneCosts call of up to lanes lanes needs (any
// alignment, any content; one call's at a time).
int64_t LaneCostScratchDoubles(const struct ConvModel *model, int32_t lanes);

// costs[l] = the cost of points[l] (p0, p1, p2 in its first three slots,
// p2 set to 0 in place first when it is negative, as the scalar cost does)
// on the measured values measured[l] (measuredCount of them, all copied;
// one of weight 0 takes no part, so it may be a NaN), for every
// l < lanes whose points[l] is not null; costs[l] of a null lane is not
// written.  1 <= lanes <= LaneCountMax(path); path must be available.
void LaneCosts(enum LanePath path, const struct LanePlan *plan, int32_t lanes,
               double *const points[], const double *const measured[], double scratch[],
               double costs[]);

}  // namespace curvetools

#endif
