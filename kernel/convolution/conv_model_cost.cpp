// Cost of one point of the convolution model: the model curve on the sample
// times, its mean over each frame, and the sum of squared differences from
// the measured values.
#include <math.h>

#include <limits>

#include "conv_curves.h"
#include "conv_model.h"
#include "frames.h"

int64_t ConvCostScratchDoubles(int32_t sampleCount, int32_t frameCount) {
  return 2 * int64_t{sampleCount} + frameCount;
}

double ConvModelCost(double point[], void *context) {
  const ConvCost *cost = static_cast<const ConvCost *>(context);
  const ConvModel *model = cost->model;
  // p2 weighs the input curve itself and is never negative; the engine keeps
  // the clamped coordinate.  0 and NaN stay as they are.
  if (point[2] < 0) point[2] = 0;
  const double p0 = point[0], p1 = point[1], p2 = point[2];

  const int32_t n = model->sampleCount;
  const double *t = model->sampleTimes;
  const double *b = model->inputSamples;
  double *kernel = cost->scratch;
  double *curve = kernel + n;
  double *means = curve + n;

  // The samples are taken as equally spaced by the first gap.
  const double h = t[1] - t[0];
  ExpKernel(n, -p1, t, kernel);  // exp(-p1 * t[k]), absolute times
  Convolve(n, b, kernel, h, curve);
  for (int32_t i = 0; i < n; ++i) {
    curve[i] = p0 * curve[i];
    curve[i] = p2 * b[i] + curve[i];
  }

  // Every frame gets a mean or the missing mark, which counts as 0 below,
  // so which NaN marks it does not matter.
  IntAllFrames(n, t, curve, model->frameCount, model->frameStarts, model->frameLengths,
               std::numeric_limits<double>::quiet_NaN(), means);

  // S = sum of d * d, d = F[i] - y[i], a missing frame taken as 0.
  double sum = 0.0;
  for (int32_t i = 0; i < model->measuredCount; ++i) {
    if (isnan(means[i])) means[i] = 0.0;
    double d = means[i] - model->measuredValues[i];
    sum = sum + d * d;
  }
  return sum;
}
