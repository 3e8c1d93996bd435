// The exponential's constants (exp_paths.cpp says what they are for) and
// the entries of its vector paths, one file each (exp_path_*.cpp, x86
// only), which exp_paths.cpp dispatches to.  An entry computes
// ExpKernelOnPath's out[i] = FixedExp(a * times[i]) for i < count, on a
// processor that has its instruction set; out may be times itself.
#ifndef CURVETOOLS_KERNEL_CONVOLUTION_EXP_PARTS_H
#define CURVETOOLS_KERNEL_CONVOLUTION_EXP_PARTS_H

#include <stdint.h>

#include "kernel/convolution/exp_paths.h"
#include "kernel/convolution/exp_table.h"

namespace curvetools {

const double InvLn2N = 0x1.71547652b82fep+7;  // 128 / ln 2
// Added and taken away again, it rounds a value below 2^51 to an integer,
// which then sits in the low bits of the sum.
const double Shift = 0x1.8p52;
const uint64_t ShiftBits = 0x4338000000000000u;
// -ln2/128 in two parts; the first has 32 significant bits, so its product
// with any k below 2^21 is exact.
const double NegLn2HighN = -0x1.62e42fee00000p-8;
const double NegLn2LowN = -0x1.a39ef35793c76p-40;
const double C2 = 1.0 / 2.0, C3 = 1.0 / 6.0, C4 = 1.0 / 24.0, C5 = 1.0 / 120.0;
// Within this bound the result is normal and 2^e is a normal double.
const double EasyBound = 708.0;
// exp(x) is finite up to this argument, and rounds to 0 at or below the other.
const double OverflowBound = 0x1.62e42fefa39efp+9;
const double UnderflowBound = -0x1.74910d52d3052p+9;
// The bits of 2^0 less the place of the exponent field.
const uint64_t OneBits = static_cast<uint64_t>(1023) << 52;

void ExpKernelAvx2(int32_t count, double a, const double times[], double out[]);
void ExpKernelAvx512(int32_t count, double a, const double times[], double out[]);

}  // namespace curvetools

// Defines the entry name as VectorExpKernel (exp_vector.h) over the vector
// wrapper E; what the steps use is included above.
#define CURVETOOLS_EXP_ENTRY(name, E)                                      \
  void name(int32_t count, double a, const double times[], double out[]) { \
    VectorExpKernel<E>(count, a, times, out);                              \
  }
#define CURVETOOLS_ENTRY_STEPS "kernel/convolution/exp_vector.h"

#endif
