// LaneCosts with AVX2: four lanes to a register.
#include <stdint.h>

#include "kernel/convolution/exp_paths.h"
#include "kernel/lanes/lane_path_entries.h"
#include "kernel/lanes/lane_plan.h"
#include "kernel/lanes/lane_work.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2")

namespace curvetools {

namespace {

struct Avx2Lanes {
  typedef __m256d T;
  static const int W = 4;
  static T Load(const double *p) { return _mm256_loadu_pd(p); }
  static void Store(double *p, T v) { _mm256_storeu_pd(p, v); }
  static T Set1(double v) { return _mm256_set1_pd(v); }
  static T Zero() { return _mm256_setzero_pd(); }
  static T Add(T a, T b) { return _mm256_add_pd(a, b); }
  static T Sub(T a, T b) { return _mm256_sub_pd(a, b); }
  static T Mul(T a, T b) { return _mm256_mul_pd(a, b); }
  static T Div(T a, T b) { return _mm256_div_pd(a, b); }
  static T ZeroNaN(T v) { return _mm256_andnot_pd(_mm256_cmp_pd(v, v, _CMP_UNORD_Q), v); }
  static void Transpose(T v[4]) {
    const T t0 = _mm256_unpacklo_pd(v[0], v[1]), t1 = _mm256_unpackhi_pd(v[0], v[1]);
    const T t2 = _mm256_unpacklo_pd(v[2], v[3]), t3 = _mm256_unpackhi_pd(v[2], v[3]);
    v[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
    v[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
    v[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
    v[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
  }
};

}  // namespace

}  // namespace curvetools

#include "kernel/lanes/lane_steps.h"

namespace curvetools {

void LaneCostsAvx2(const LanePlan *plan, int32_t lanes, double *const points[],
                   const double *const measured[], double scratch[], double costs[]) {
  LaneCostsOn<Avx2Lanes, 2>(plan, lanes, points, measured, scratch, costs, ExpAvx2);
}

}  // namespace curvetools

#pragma GCC pop_options

#endif
