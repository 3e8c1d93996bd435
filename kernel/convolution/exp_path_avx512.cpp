// The exponential with AVX-512: eight arguments at a time.
#include "kernel/convolution/exp_parts.h"

#define CURVETOOLS_ENTRY_TARGET "avx512f"
#define CURVETOOLS_ENTRY_VECTOR "kernel/convolution/vector_avx512.h"
#define CURVETOOLS_ENTRY CURVETOOLS_EXP_ENTRY(ExpKernelAvx512, Avx512Vector)
#include "kernel/target_entry.h"
