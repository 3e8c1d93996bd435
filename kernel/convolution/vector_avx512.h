// The AVX-512 vector of eight doubles as the vector steps use it
// (exp_vector.h, kernel/lanes/lane_steps.h): include it inside
// CURVETOOLS_TARGET_BEGIN("avx512f") (kernel/target_region.h), with
// <immintrin.h> and <stdint.h> before it.  In an unnamed namespace, so
// that every file that includes it has its own copy.  The masked forms with every lane set
// stand where the plain ones start from an undefined register, which this
// compiler warns about.
#ifndef CURVETOOLS_KERNEL_CONVOLUTION_VECTOR_AVX512_H
#define CURVETOOLS_KERNEL_CONVOLUTION_VECTOR_AVX512_H

#include "kernel/convolution/vector_common.h"

namespace curvetools {
namespace {

struct Avx512Vector {
  CURVETOOLS_VECTOR_COMMON(_mm512_, 512)
  static I Set1I(long long v) { return _mm512_set1_epi64(v); }
  static I ShiftI45(I v) { return _mm512_maskz_slli_epi64(0xFF, v, 45); }
  static bool AllWithin(T x, T bound) {
    const I signless = _mm512_set1_epi64(0x7fffffffffffffff);
    const T magnitude = _mm512_castsi512_pd(_mm512_and_si512(_mm512_castpd_si512(x), signless));
    return _mm512_cmp_pd_mask(magnitude, bound, _CMP_LE_OQ) == 0xFF;
  }
  // One 16-byte load per lane (on some processors a gather is several times
  // slower).  The keys' low bytes reach a general register in one move
  // (mask below 256); the even lanes' pairs fill one vector, the odd lanes'
  // the other, so that unpacking each 128-bit quarter puts the lanes in
  // order.
  template <int mask>
  static void PickPairs(const double pairs[][2], I key, T *first, T *second) {
    static_assert(mask < 256, "an index must fit a byte");
    const __m128i low = _mm512_maskz_cvtepi64_epi8(0xFF, key);
    const uint64_t bytes = static_cast<uint64_t>(_mm_cvtsi128_si64(low));
    const double *at[8];
    for (int j = 0; j < 8; ++j) at[j] = pairs[(bytes >> (8 * j)) & mask];
    const T even = Join(Join(at[0], at[2]), Join(at[4], at[6]));
    const T odd = Join(Join(at[1], at[3]), Join(at[5], at[7]));
    *first = _mm512_maskz_unpacklo_pd(0xFF, even, odd);
    *second = _mm512_maskz_unpackhi_pd(0xFF, even, odd);
  }
  static __m256d Join(const double *low, const double *high) {
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(low)), _mm_loadu_pd(high), 1);
  }
  static T Join(__m256d low, __m256d high) {
    const T wide = _mm512_maskz_insertf64x4(0xFF, _mm512_setzero_pd(), low, 0);
    return _mm512_maskz_insertf64x4(0xFF, wide, high, 1);
  }
  static T ZeroNaN(T v) { return _mm512_maskz_mov_pd(_mm512_cmp_pd_mask(v, v, _CMP_ORD_Q), v); }
  // Lane c of v[r] becomes lane r of v[c]: pairs of neighbouring vectors
  // interleaved, then 128-bit quarters picked twice (even quarters 0x88,
  // odd ones 0xDD).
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

#endif
