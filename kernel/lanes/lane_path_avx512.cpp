// LaneCosts with AVX-512: eight lanes to a register.
#include <stdint.h>

#include "kernel/convolution/exp_paths.h"
#include "kernel/lanes/lane_path_entries.h"
#include "kernel/lanes/lane_plan.h"
#include "kernel/lanes/lane_work.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx512f")

namespace curvetools {

namespace {

struct Avx512Lanes {
  typedef __m512d T;
  static const int W = 8;
  static T Load(const double *p) { return _mm512_loadu_pd(p); }
  static void Store(double *p, T v) { _mm512_storeu_pd(p, v); }
  static T Set1(double v) { return _mm512_set1_pd(v); }
  static T Zero() { return _mm512_setzero_pd(); }
  static T Add(T a, T b) { return _mm512_add_pd(a, b); }
  static T Sub(T a, T b) { return _mm512_sub_pd(a, b); }
  static T Mul(T a, T b) { return _mm512_mul_pd(a, b); }
  static T Div(T a, T b) { return _mm512_div_pd(a, b); }
  static T ZeroNaN(T v) { return _mm512_maskz_mov_pd(_mm512_cmp_pd_mask(v, v, _CMP_ORD_Q), v); }
};

}  // namespace

}  // namespace curvetools

#include "kernel/lanes/lane_steps.h"

namespace curvetools {

void LaneCostsAvx512(const LanePlan *plan, int32_t lanes, double *const points[],
                     const double *const measured[], double scratch[], double costs[]) {
  LaneCostsOn<Avx512Lanes, 4>(plan, lanes, points, measured, scratch, costs, ExpAvx512);
}

}  // namespace curvetools

#pragma GCC pop_options

#endif
