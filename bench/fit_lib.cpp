// convfit's fit as a C function for Python's ctypes, so that the Python
// benchmark times it in its own process, interleaved with SciPy's fits.
// The fit is the kernel library's, the one the module runs.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "kernel/convolution/conv_fit.h"
#include "kernel/convolution/conv_model.h"

using namespace curvetools;

extern "C" {

// Fits from x0 (n values), with the recursive convolution when recursive is
// not 0, and writes the best point into best; returns the number of
// evaluations and writes the cost reached into *cost.
int32_t BenchConvFit(int32_t n, const double x0[], int32_t samples, const double b[],
                     const double t[], int32_t measured, const double y[], int32_t frames,
                     const double fs[], const double fl[], int32_t recursive, double best[],
                     double *cost) {
  ConvModel model = {t, b, samples, frames, measured, fs, fl, y};
  std::vector<double> workspace(
      static_cast<size_t>(ConvFitWorkspaceDoubles(n, samples, frames)));
  SimplexSettings settings;
  ConvFitDefaultSettings(&settings);
  SimplexResult fit;
  ConvCostOptions options;
  ConvCostDefaultOptions(&options);
  if (recursive != 0) options.convolution = ConvConvolutionRecursive;
  ConvFitOneWith(&model, &options, nullptr, nullptr, x0, n, &settings, workspace.data(), best,
                 &fit);
  *cost = fit.bestValue;
  return fit.evaluations;
}
}
