// Exponential kernel and causal convolution of the convolution model.
#include "kernel/convolution/conv_curves.h"

#include "kernel/convolution/convolve_paths.h"
#include "kernel/convolution/exp_paths.h"

namespace curvetools {

void ExpKernel(int32_t count, double a, const double times[], double out[]) {
  ExpKernelOnPath(ExpWidestPath(), count, a, times, out);
}

void Convolve(int32_t count, const double x[], const double y[], double h, double out[]) {
  ConvolveOnPath(ConvolveWidestPath(), count, x, y, h, out);
}

void ConvolveExponential(int32_t count, const double x[], double first, double ratio, double h,
                         double out[]) {
  if (count <= 0) return;
  // Started at the first term, so that an infinite ratio never meets 0.
  double s = first * x[0];
  out[0] = s * h;
  for (int32_t i = 1; i < count; ++i) {
    s = ratio * s + first * x[i];  // c(i) = r c(i-1) + exp(-p1 t0) b(i)
    out[i] = s * h;
  }
}

}  // namespace curvetools
