// LaneCosts with AVX2: four lanes to a register.
#include <stdint.h>

#include "kernel/convolution/exp_paths.h"
#include "kernel/lanes/lane_path_entries.h"
#include "kernel/lanes/lane_plan.h"
#include "kernel/lanes/lane_work.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "kernel/target_region.h"

CURVETOOLS_TARGET_BEGIN("avx2")

#include "kernel/convolution/vector_avx2.h"
#include "kernel/lanes/lane_steps.h"

namespace curvetools {

void LaneCostsAvx2(const LanePlan *plan, int32_t lanes, double *const points[],
                   const double *const measured[], double scratch[], double costs[]) {
  LaneCostsOn<Avx2Vector, 2>(plan, lanes, points, measured, scratch, costs, ExpAvx2);
}

}  // namespace curvetools

CURVETOOLS_TARGET_END

#endif
