// The lanes' cost: how many lanes each path takes, and LaneCosts on each.
#include "kernel/lanes/lane_cost.h"

#include "kernel/lanes/lane_path_entries.h"
#include "kernel/lanes/lane_work.h"

namespace curvetools {

// Four vectors of the path's width: enough independent recursions to keep
// the multipliers busy, and the direct form's outputs still fit the
// registers.
int32_t LaneCountMax(LanePath path) {
  switch (path) {
    case LaneSse2:
      return 8;
    case LaneAvx2:
      return 16;
    case LaneAvx512:
      return 32;
    default:
      return 4;
  }
}

int64_t LaneCostScratchDoubles(const ConvModel *model, int32_t lanes) {
  return LaneWorkDoubles(model, lanes);
}

void LaneCosts(LanePath path, const LanePlan *plan, int32_t lanes, double *const points[],
               const double *const measured[], double scratch[], double costs[]) {
  switch (path) {
#ifdef CURVETOOLS_X86
    case LaneSse2:
      LaneCostsSse2(plan, lanes, points, measured, scratch, costs);
      return;
    case LaneAvx2:
      LaneCostsAvx2(plan, lanes, points, measured, scratch, costs);
      return;
    case LaneAvx512:
      LaneCostsAvx512(plan, lanes, points, measured, scratch, costs);
      return;
#endif
    default:
      LaneCostsPlain(plan, lanes, points, measured, scratch, costs);
      return;
  }
}

}  // namespace curvetools
