// The SSE2 vector of two doubles as the lanes' steps (lane_steps.h) use it:
// include it inside CURVETOOLS_TARGET_BEGIN("sse2") (kernel/target_region.h),
// with <immintrin.h> before it.  In an unnamed namespace, so that every file
// that includes it has its own copy.
#ifndef CURVETOOLS_KERNEL_LANES_VECTOR_SSE2_H
#define CURVETOOLS_KERNEL_LANES_VECTOR_SSE2_H

#include "kernel/convolution/vector_common.h"

namespace curvetools {
namespace {

struct Sse2Vector {
  CURVETOOLS_VECTOR_COMMON(_mm_, 128)
  static T ZeroNaN(T v) { return _mm_andnot_pd(_mm_cmpunord_pd(v, v), v); }
  // Lane c of v[r] becomes lane r of v[c].
  static void Transpose(T v[2]) {
    const T low = _mm_unpacklo_pd(v[0], v[1]);
    v[1] = _mm_unpackhi_pd(v[0], v[1]);
    v[0] = low;
  }
};

}  // namespace
}  // namespace curvetools

#endif
