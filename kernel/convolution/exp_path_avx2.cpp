// The exponential with AVX2: four arguments at a time.
#include <stdint.h>

#include "kernel/convolution/exp_parts.h"
#include "kernel/convolution/exp_paths.h"
#include "kernel/convolution/exp_table.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "kernel/target_region.h"

CURVETOOLS_TARGET_BEGIN("avx2")

#include "kernel/convolution/exp_vector.h"
#include "kernel/convolution/vector_avx2.h"

namespace curvetools {

void ExpKernelAvx2(int32_t count, double a, const double times[], double out[]) {
  VectorExpKernel<Avx2Vector>(count, a, times, out);
}

}  // namespace curvetools

CURVETOOLS_TARGET_END

#endif
