// LaneCosts on each path, one file per path (lane_path_*.cpp), dispatched
// by lane_cost.cpp.  The caller guarantees what LaneCosts does, and that
// the processor has the path (the x86 ones exist only on x86).  Includes
// what the steps (lane_steps.h) use, so that a path's file has it before
// its target region.
#ifndef CURVETOOLS_KERNEL_LANES_LANE_PATH_ENTRIES_H
#define CURVETOOLS_KERNEL_LANES_LANE_PATH_ENTRIES_H

#include <stdint.h>

#include "kernel/convolution/exp_paths.h"
#include "kernel/lanes/lane_cost.h"
#include "kernel/lanes/lane_plan.h"
#include "kernel/lanes/lane_work.h"

namespace curvetools {

void LaneCostsPlain(const struct LanePlan *plan, int32_t lanes, double *const points[],
                    const double *const measured[], double scratch[], double costs[]);
void LaneCostsSse2(const struct LanePlan *plan, int32_t lanes, double *const points[],
                   const double *const measured[], double scratch[], double costs[]);
void LaneCostsAvx2(const struct LanePlan *plan, int32_t lanes, double *const points[],
                   const double *const measured[], double scratch[], double costs[]);
void LaneCostsAvx512(const struct LanePlan *plan, int32_t lanes, double *const points[],
                     const double *const measured[], double scratch[], double costs[]);

}  // namespace curvetools

// Defines the entry name as LaneCostsOn (lane_steps.h) over the vector
// wrapper S, B outputs of the direct convolution at a time, the
// exponential on expPath.
#define CURVETOOLS_LANE_COSTS_ENTRY(name, S, B, expPath)                                     \
  void name(const LanePlan *plan, int32_t lanes, double *const points[],                     \
            const double *const measured[], double scratch[], double costs[]) {              \
    LaneCostsOn<S, B>(plan, lanes, points, measured, scratch, costs, expPath);               \
  }
#define CURVETOOLS_ENTRY_STEPS "kernel/lanes/lane_steps.h"

#endif
