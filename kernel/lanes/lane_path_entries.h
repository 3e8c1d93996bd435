// LaneCosts on each path, one file per path (lane_path_*.cpp), dispatched
// by lane_cost.cpp.  The caller guarantees what LaneCosts does, and that
// the processor has the path (the x86 ones exist only on x86).
#ifndef CURVETOOLS_KERNEL_LANES_LANE_PATH_ENTRIES_H
#define CURVETOOLS_KERNEL_LANES_LANE_PATH_ENTRIES_H

#include <stdint.h>

#include "kernel/lanes/lane_cost.h"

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

#endif
