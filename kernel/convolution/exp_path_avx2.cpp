// The exponential with AVX2: four arguments at a time.
#include <stdint.h>

#include "kernel/convolution/exp_parts.h"
#include "kernel/convolution/exp_paths.h"
#include "kernel/convolution/exp_table.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2")

namespace curvetools {

namespace {

struct Avx2Exp {
  typedef __m256d T;
  typedef __m256i I;
  static const int W = 4;
  static T Load(const double *p) { return _mm256_loadu_pd(p); }
  static void Store(double *p, T v) { _mm256_storeu_pd(p, v); }
  static T Set1(double v) { return _mm256_set1_pd(v); }
  static I Set1I(long long v) { return _mm256_set1_epi64x(v); }
  static T Add(T a, T b) { return _mm256_add_pd(a, b); }
  static T Sub(T a, T b) { return _mm256_sub_pd(a, b); }
  static T Mul(T a, T b) { return _mm256_mul_pd(a, b); }
  static I AsInt(T v) { return _mm256_castpd_si256(v); }
  static T AsDouble(I v) { return _mm256_castsi256_pd(v); }
  static I AndI(I a, I b) { return _mm256_and_si256(a, b); }
  static I SubI(I a, I b) { return _mm256_sub_epi64(a, b); }
  static I AddI(I a, I b) { return _mm256_add_epi64(a, b); }
  static I ShiftI45(I v) { return _mm256_slli_epi64(v, 45); }
  static bool AllWithin(T x, T bound) {
    const T signless = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
    return _mm256_movemask_pd(_mm256_cmp_pd(_mm256_and_pd(x, signless), bound, _CMP_LE_OQ)) == 0xF;
  }
  static T Pick(const double table[], I index) { return _mm256_i64gather_pd(table, index, 8); }
};

}  // namespace

}  // namespace curvetools

#include "kernel/convolution/exp_vector.h"

namespace curvetools {

void ExpKernelAvx2(int32_t count, double a, const double times[], double out[]) {
  VectorExpKernel<Avx2Exp>(count, a, times, out);
}

}  // namespace curvetools

#pragma GCC pop_options

#endif
