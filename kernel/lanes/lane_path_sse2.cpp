// LaneCosts with SSE2: two lanes to a register.
#include <stdint.h>

#include "kernel/convolution/exp_paths.h"
#include "kernel/lanes/lane_path_entries.h"
#include "kernel/lanes/lane_plan.h"
#include "kernel/lanes/lane_work.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "kernel/target_region.h"

CURVETOOLS_TARGET_BEGIN("sse2")

namespace curvetools {

namespace {

struct Sse2Lanes {
  typedef __m128d T;
  static const int W = 2;
  static T Load(const double *p) { return _mm_loadu_pd(p); }
  static void Store(double *p, T v) { _mm_storeu_pd(p, v); }
  static T Set1(double v) { return _mm_set1_pd(v); }
  static T Zero() { return _mm_setzero_pd(); }
  static T Add(T a, T b) { return _mm_add_pd(a, b); }
  static T Sub(T a, T b) { return _mm_sub_pd(a, b); }
  static T Mul(T a, T b) { return _mm_mul_pd(a, b); }
  static T Div(T a, T b) { return _mm_div_pd(a, b); }
  static T ZeroNaN(T v) { return _mm_andnot_pd(_mm_cmpunord_pd(v, v), v); }
  static void Transpose(T v[2]) {
    const T low = _mm_unpacklo_pd(v[0], v[1]);
    v[1] = _mm_unpackhi_pd(v[0], v[1]);
    v[0] = low;
  }
};

}  // namespace

}  // namespace curvetools

#include "kernel/lanes/lane_steps.h"

namespace curvetools {

void LaneCostsSse2(const LanePlan *plan, int32_t lanes, double *const points[],
                   const double *const measured[], double scratch[], double costs[]) {
  // The exponential has no SSE2 path: its plain loop.
  LaneCostsOn<Sse2Lanes, 2>(plan, lanes, points, measured, scratch, costs, ExpPlain);
}

}  // namespace curvetools

CURVETOOLS_TARGET_END

#endif
