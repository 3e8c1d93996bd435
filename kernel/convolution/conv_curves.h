// The two curve routines of the convolution model.  No allocation; nothing
// happens when count <= 0.
#ifndef CURVETOOLS_CONV_CURVES_H
#define CURVETOOLS_CONV_CURVES_H

#include <stdint.h>

// out[i] = exp(a * times[i]) for i < count, the exponential of exp_paths.h:
// the same bits on every machine.
void ExpKernel(int32_t count, double a, const double times[], double out[]);

// Causal convolution truncated to count samples and scaled by h:
//   out[m] = sum_{j=0..m} (x[j] * y[m-j]) * h, each term added onto out[m]
// in ascending j, starting from 0.  x, y and out hold count doubles; out
// must not overlap x or y.  Uses the widest vector unit the processor has;
// every path gives the same bits, save one case: where a NaN of the input
// meets a NaN that a sum makes (inf - inf), which of the two comes out
// depends on the operand order the compiler picks for the add.
void Convolve(int32_t count, const double x[], const double y[], double h, double out[]);

#endif
