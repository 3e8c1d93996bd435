// The two curve routines of the convolution model.  No allocation; nothing
// happens when count <= 0.
#ifndef CURVETOOLS_KERNEL_CONVOLUTION_CONV_CURVES_H
#define CURVETOOLS_KERNEL_CONVOLUTION_CONV_CURVES_H

#include <stdint.h>

namespace curvetools {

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

// The same convolution for an exponential kernel y[k] = first * ratio^k, in
// O(count) by the recursion
//   s(0) = first * x[0],  s(i) = ratio * s(i-1) + first * x[i],  out[i] = s(i) * h,
// so out[m] = h * sum_{j<=m} x[j] * first * ratio^(m-j).  With samples
// equally spaced by h, first = exp(-p1 * t[0]) and ratio = exp(-p1 * h) this
// is Convolve with the model's kernel exp(-p1 * t[k]), but not bit for bit:
// ratio^k and exp(-p1 * t[k]) differ in their last bits (about 1e-14
// relative on the model's curves).  x and out hold count doubles; out may
// be x itself.
void ConvolveExponential(int32_t count, const double x[], double first, double ratio, double h,
                         double out[]);

}  // namespace curvetools

#endif
