// The convolution model that convfit fits, and its cost for one point.
//
// Model curve on the sample times t (N of them, spacing h = t[1] - t[0]):
//   m[i] = p0 * h * sum_{j<=i} b[j] * exp(-p1 * t[i-j]) + p2 * b[i],
// with the absolute times t, so a first time other than 0 scales the kernel
// by exp(-p1 * t[0]).  The cost is the sum over the measured values of
// (frame mean of m - measured)^2, a frame outside the curve counting as 0.
//
// The record borrows the host's input arrays for one call; nothing in it is
// written or freed.  The caller guarantees: sampleCount >= 2, inputSamples
// holds sampleCount values, frameStarts and frameLengths frameCount values,
// frameCount <= MaxFrames, measuredCount <= frameCount, frame starts
// ascending, a point of at least three coordinates, and MissingValue set.
#ifndef CURVETOOLS_CONV_MODEL_H
#define CURVETOOLS_CONV_MODEL_H

#include <stdint.h>

// Size of the fixed frame buffer of one evaluation.
enum { MaxFrames = 8192 };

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

// The simplex objective: point is the engine's storage (p0, p1, p2 in its
// first three slots), model a ConvModel.  A negative point[2] is set to 0 in
// place first.  Takes two scratch vectors of sampleCount doubles from
// mxCalloc and gives both back before returning; a refused block ends the
// call with "Out of memory!".
double ConvModelCost(double point[], void *model);

#endif
