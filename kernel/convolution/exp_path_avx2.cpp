// The exponential with AVX2: four arguments at a time.
#include "kernel/convolution/exp_parts.h"

#define CURVETOOLS_ENTRY_TARGET "avx2"
#define CURVETOOLS_ENTRY_VECTOR "kernel/convolution/vector_avx2.h"
#define CURVETOOLS_ENTRY CURVETOOLS_EXP_ENTRY(ExpKernelAvx2, Avx2Vector)
#include "kernel/target_entry.h"
