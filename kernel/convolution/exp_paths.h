// The exponential of the convolution model's kernel.  It is built here from
// IEEE additions, multiplications and integer steps alone, in a fixed order,
// so that the kernel has the same bits on every x86-64 machine and with any
// C library: the C library's exp chooses a variant by processor (with or
// without fused multiply-add), and the variants differ in the last bit for
// some arguments.
//
// Accuracy: within 0.52 units in the last place for results in the normal
// range, within one unit for subnormal results; exact for 0 (gives 1), +inf
// for arguments above 709.782712893384, +0 at or below -745.1332191019412
// and for -inf, NaN for NaN.
#ifndef CURVETOOLS_KERNEL_CONVOLUTION_EXP_PATHS_H
#define CURVETOOLS_KERNEL_CONVOLUTION_EXP_PATHS_H

#include <stdint.h>

#include "kernel/instruction_sets.h"

namespace curvetools {

double FixedExp(double x);

// The instruction-set paths behind ExpKernel; every path gives FixedExp's
// bits for every element.  Exposed so that tests can run each one.
// Numbered as InstructionSet; there is no SSE2 path.
enum ExpPath { ExpPlain = IsaPlain, ExpAvx2 = IsaAvx2, ExpAvx512 = IsaAvx512 };

// True when this build and this processor can run the path.
bool ExpPathAvailable(enum ExpPath path);

// The widest available path; what ExpKernel uses.
enum ExpPath ExpWidestPath(void);

// out[i] = FixedExp(a * times[i]) for i < count on the given path (the plain
// loop when it is not available).  out may be times itself.
void ExpKernelOnPath(enum ExpPath path, int32_t count, double a, const double times[],
                     double out[]);

}  // namespace curvetools

#endif
