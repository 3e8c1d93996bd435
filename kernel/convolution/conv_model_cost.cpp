// Cost of one point of the convolution model: the model curve on the sample
// times, its mean over each frame, and the sum of squared differences from
// the measured values (weighted, when the fit has weights).
#include <math.h>

#include <limits>

#include "kernel/convolution/conv_curves.h"
#include "kernel/convolution/conv_fit.h"
#include "kernel/convolution/conv_model.h"
#include "kernel/convolution/exp_paths.h"
#include "kernel/frames.h"

namespace curvetools {

namespace {

// The model curve into curve and its frame means into means (every frame:
// a mean or NaN), for p0, p1, p2; kernel holds N doubles of scratch.
void FillModel(const ConvModel *model, enum ConvConvolution convolution, double p0, double p1,
               double p2, double kernel[], double curve[], double means[]) {
  const int32_t n = model->sampleCount;
  const double *t = model->sampleTimes;
  const double *b = model->inputSamples;

  // The samples are taken as equally spaced by the first gap.
  const double h = t[1] - t[0];
  if (convolution == ConvConvolutionRecursive) {
    // exp(-p1 * t[k]) = exp(-p1 * t[0]) * r^k on equally spaced times.
    ConvolveExponential(n, b, FixedExp(-p1 * t[0]), FixedExp(-p1 * h), h, curve);
  } else {
    ExpKernel(n, -p1, t, kernel);  // exp(-p1 * t[k]), absolute times
    Convolve(n, b, kernel, h, curve);
  }
  for (int32_t i = 0; i < n; ++i) {
    curve[i] = p0 * curve[i];
    curve[i] = p2 * b[i] + curve[i];
  }

  // Every frame gets a mean or the missing mark, which counts as 0 in the
  // cost, so which NaN marks it does not matter.
  IntAllFrames(n, t, curve, model->frameCount, model->frameStarts, model->frameLengths,
               std::numeric_limits<double>::quiet_NaN(), means);
}

double Cost(double point[], const ConvModel *model, double *scratch,
            const ConvCostOptions *options) {
  // p2 weighs the input curve itself and is never negative; the engine keeps
  // the clamped coordinate.  0 and NaN stay as they are.
  if (point[2] < 0) point[2] = 0;
  const int32_t n = model->sampleCount;
  double *kernel = scratch;
  double *curve = kernel + n;
  double *means = curve + n;
  const ConvConvolution convolution =
      options != nullptr ? options->convolution : ConvConvolutionDirect;
  FillModel(model, convolution, point[0], point[1], point[2], kernel, curve, means);

  // S = sum of d * d (or of w[i] * (d * d)), d = F[i] - y[i], a missing frame
  // taken as 0.
  const double *weights = options != nullptr ? options->weights : nullptr;
  double sum = 0.0;
  for (int32_t i = 0; i < model->measuredCount; ++i) {
    if (isnan(means[i])) means[i] = 0.0;
    double d = means[i] - model->measuredValues[i];
    if (weights == nullptr)
      sum = sum + d * d;
    else if (weights[i] != 0)  // weight 0: no part at all, whatever the measured value
      sum = sum + weights[i] * (d * d);
  }
  return sum;
}

}  // namespace

int64_t ConvCostScratchDoubles(int32_t sampleCount, int32_t frameCount) {
  return 2 * int64_t{sampleCount} + frameCount;
}

double ConvModelCost(double point[], void *context) {
  const ConvCost *cost = static_cast<const ConvCost *>(context);
  return Cost(point, cost->model, cost->scratch, nullptr);
}

double ConvModelCostWithOptions(double point[], void *context) {
  const ConvOptionsCost *cost = static_cast<const ConvOptionsCost *>(context);
  return Cost(point, cost->model, cost->scratch, cost->options);
}

void ConvModelCurves(const double point[], const ConvOptionsCost *cost, double curve[],
                     double means[]) {
  const ConvModel *model = cost->model;
  const double p2 = point[2] < 0 ? 0.0 : point[2];
  const ConvConvolution convolution =
      cost->options != nullptr ? cost->options->convolution : ConvConvolutionDirect;
  FillModel(model, convolution, point[0], point[1], p2, cost->scratch, curve, means);
}

}  // namespace curvetools
