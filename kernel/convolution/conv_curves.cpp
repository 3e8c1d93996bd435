// Exponential kernel and causal convolution of the convolution model.
#include "conv_curves.h"

#include "convolve_paths.h"
#include "exp_paths.h"

void ExpKernel(int32_t count, double a, const double times[], double out[]) {
  ExpKernelOnPath(ExpWidestPath(), count, a, times, out);
}

void Convolve(int32_t count, const double x[], const double y[], double h, double out[]) {
  ConvolveOnPath(ConvolveWidestPath(), count, x, y, h, out);
}
