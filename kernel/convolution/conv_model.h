// The convolution model that convfit fits, and its cost for one point.
//
// Model curve on the sample times t (N of them, spacing h = t[1] - t[0]):
//   m[i] = p0 * h * sum_{j<=i} b[j] * exp(-p1 * t[i-j]) + p2 * b[i],
// with the absolute times t, so a first time other than 0 scales the kernel
// by exp(-p1 * t[0]).  The cost is the sum over the measured values of
// (frame mean of m - measured)^2, a frame outside the curve counting as 0.
//
// The record borrows the caller's arrays; nothing in it is written or
// freed.  The caller guarantees (ConvCheckCounts tells): sampleCount >= 2,
// inputSamples holds sampleCount values, frameStarts and frameLengths
// frameCount values, measuredCount <= frameCount, and a point of at least
// three coordinates.  Frames may come in any order (frames.h).
#ifndef CURVETOOLS_KERNEL_CONVOLUTION_CONV_MODEL_H
#define CURVETOOLS_KERNEL_CONVOLUTION_CONV_MODEL_H

#include <stdint.h>

namespace curvetools {

struct ConvModel {
  const double *sampleTimes;
  const double *inputSamples;
  int32_t sampleCount;
  int32_t frameCount;
  int32_t measuredCount;
  const double *frameStarts;
  const double *frameLengths;
  const double *measuredValues;
};

// One evaluation's context: the model and its scratch, which belongs to
// one fit at a time (ConvCostScratchDoubles doubles, any content).
struct ConvCost {
  const struct ConvModel *model;
  double *scratch;
};

// Doubles of scratch one evaluation needs: the kernel and the curve (N
// each) and the frame means.
int64_t ConvCostScratchDoubles(int32_t sampleCount, int32_t frameCount);

// The simplex objective: point is the engine's storage (p0, p1, p2 in its
// first three slots), context a ConvCost.  A negative point[2] is set to 0
// in place first.  No allocation, no host call.
double ConvModelCost(double point[], void *context);

}  // namespace curvetools

#endif
