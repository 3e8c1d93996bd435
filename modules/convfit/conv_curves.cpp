// Exponential kernel and causal convolution of the convolution model.
#include "conv_curves.h"

#include <math.h>

#include "convolve_paths.h"

void ExpKernel(int32_t count, double a, const double times[], double out[]) {
  for (int32_t i = 0; i < count; ++i) out[i] = exp(a * times[i]);
}

void Convolve(int32_t count, const double x[], const double y[], double h, double out[]) {
  ConvolveOnPath(ConvolveWidestPath(), count, x, y, h, out);
}
