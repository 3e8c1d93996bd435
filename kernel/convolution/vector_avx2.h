// The AVX2 vector of four doubles as the vector steps use it
// (exp_vector.h, kernel/lanes/lane_steps.h): include it inside
// CURVETOOLS_TARGET_BEGIN("avx2") (kernel/target_region.h), with
// <immintrin.h> and <stdint.h> before it.  In an unnamed namespace, so
// that every file that includes it has its own copy.
#ifndef CURVETOOLS_KERNEL_CONVOLUTION_VECTOR_AVX2_H
#define CURVETOOLS_KERNEL_CONVOLUTION_VECTOR_AVX2_H

#include "kernel/convolution/vector_common.h"

namespace curvetools {
namespace {

struct Avx2Vector {
  CURVETOOLS_VECTOR_COMMON(_mm256_, 256)
  static I Set1I(long long v) { return _mm256_set1_epi64x(v); }
  static I ShiftI45(I v) { return _mm256_slli_epi64(v, 45); }
  static bool AllWithin(T x, T bound) {
    const T signless = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
    return _mm256_movemask_pd(_mm256_cmp_pd(_mm256_and_pd(x, signless), bound, _CMP_LE_OQ)) == 0xF;
  }
  // One 16-byte load per lane, faster than two gathers: the even lanes'
  // pairs fill one vector, the odd lanes' the other, so that unpacking each
  // half puts the lanes in order.
  template <int mask>
  static void PickPairs(const double pairs[][2], I key, T *first, T *second) {
    alignas(32) int64_t at[4];
    _mm256_store_si256(reinterpret_cast<__m256i *>(at), key);
    const T even = Join(pairs[at[0] & mask], pairs[at[2] & mask]);
    const T odd = Join(pairs[at[1] & mask], pairs[at[3] & mask]);
    *first = _mm256_unpacklo_pd(even, odd);
    *second = _mm256_unpackhi_pd(even, odd);
  }
  static T Join(const double *low, const double *high) {
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(low)), _mm_loadu_pd(high), 1);
  }
  static T ZeroNaN(T v) { return _mm256_andnot_pd(_mm256_cmp_pd(v, v, _CMP_UNORD_Q), v); }
  // Lane c of v[r] becomes lane r of v[c].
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

#endif
