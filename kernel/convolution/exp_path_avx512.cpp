// The exponential with AVX-512: eight arguments at a time.
#include <stdint.h>

#include "kernel/convolution/exp_parts.h"
#include "kernel/convolution/exp_paths.h"
#include "kernel/convolution/exp_table.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx512f")

namespace curvetools {

namespace {

// The masked forms with every lane set where the plain ones start from an
// undefined register, which this compiler warns about.
struct Avx512Exp {
  typedef __m512d T;
  typedef __m512i I;
  static const int W = 8;
  static T Load(const double *p) { return _mm512_loadu_pd(p); }
  static void Store(double *p, T v) { _mm512_storeu_pd(p, v); }
  static T Set1(double v) { return _mm512_set1_pd(v); }
  static I Set1I(long long v) { return _mm512_set1_epi64(v); }
  static T Add(T a, T b) { return _mm512_add_pd(a, b); }
  static T Sub(T a, T b) { return _mm512_sub_pd(a, b); }
  static T Mul(T a, T b) { return _mm512_mul_pd(a, b); }
  static I AsInt(T v) { return _mm512_castpd_si512(v); }
  static T AsDouble(I v) { return _mm512_castsi512_pd(v); }
  static I AndI(I a, I b) { return _mm512_and_si512(a, b); }
  static I SubI(I a, I b) { return _mm512_sub_epi64(a, b); }
  static I AddI(I a, I b) { return _mm512_add_epi64(a, b); }
  static I ShiftI45(I v) { return _mm512_maskz_slli_epi64(0xFF, v, 45); }
  static bool AllWithin(T x, T bound) {
    const I signless = _mm512_set1_epi64(0x7fffffffffffffff);
    const T magnitude = _mm512_castsi512_pd(_mm512_and_si512(_mm512_castpd_si512(x), signless));
    return _mm512_cmp_pd_mask(magnitude, bound, _CMP_LE_OQ) == 0xFF;
  }
  // Eight loads: on some processors a gather is several times slower.
  static T Pick(const double table[], I index) {
    alignas(64) int64_t at[8];
    _mm512_store_si512(at, index);
    const __m128d a = _mm_loadh_pd(_mm_load_sd(table + at[0]), table + at[1]);
    const __m128d b = _mm_loadh_pd(_mm_load_sd(table + at[2]), table + at[3]);
    const __m128d c = _mm_loadh_pd(_mm_load_sd(table + at[4]), table + at[5]);
    const __m128d d = _mm_loadh_pd(_mm_load_sd(table + at[6]), table + at[7]);
    const __m256d low = _mm256_insertf128_pd(_mm256_castpd128_pd256(a), b, 1);
    const __m256d high = _mm256_insertf128_pd(_mm256_castpd128_pd256(c), d, 1);
    const __m512d wide = _mm512_maskz_insertf64x4(0xFF, _mm512_setzero_pd(), low, 0);
    return _mm512_maskz_insertf64x4(0xFF, wide, high, 1);
  }
};

}  // namespace

}  // namespace curvetools

#include "kernel/convolution/exp_vector.h"

namespace curvetools {

void ExpKernelAvx512(int32_t count, double a, const double times[], double out[]) {
  VectorExpKernel<Avx512Exp>(count, a, times, out);
}

}  // namespace curvetools

#pragma GCC pop_options

#endif
