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
  // Pairs of neighbouring vectors interleaved, then 128-bit quarters
  // picked twice (even quarters 0x88, odd ones 0xDD).  The masked forms
  // with every lane set: the plain ones start from an undefined register,
  // which this compiler warns about.
  static void Transpose(T v[8]) {
    T t[8], u[8];
    for (int i = 0; i < 8; i += 2) {
      t[i] = _mm512_maskz_unpacklo_pd(0xFF, v[i], v[i + 1]);
      t[i + 1] = _mm512_maskz_unpackhi_pd(0xFF, v[i], v[i + 1]);
    }
    for (int i = 0; i < 8; i += 4) {
      u[i] = _mm512_maskz_shuffle_f64x2(0xFF, t[i], t[i + 2], 0x88);          // columns 0, 4
      u[i + 1] = _mm512_maskz_shuffle_f64x2(0xFF, t[i], t[i + 2], 0xDD);      // 2, 6
      u[i + 2] = _mm512_maskz_shuffle_f64x2(0xFF, t[i + 1], t[i + 3], 0x88);  // 1, 5
      u[i + 3] = _mm512_maskz_shuffle_f64x2(0xFF, t[i + 1], t[i + 3], 0xDD);  // 3, 7
    }
    const int column[4] = {0, 2, 1, 3};
    for (int i = 0; i < 4; ++i) {
      v[column[i]] = _mm512_maskz_shuffle_f64x2(0xFF, u[i], u[i + 4], 0x88);
      v[column[i] + 4] = _mm512_maskz_shuffle_f64x2(0xFF, u[i], u[i + 4], 0xDD);
    }
  }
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
