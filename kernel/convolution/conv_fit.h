// One fit of the convolution model (conv_model.h) with the simplex engine:
// the counts a fit needs, its default settings and its workspace.  Used by
// the convfit module, its tests, the benchmarks and the console tools, so
// that all of them get the same bits by construction.
//
// No allocation and no host call: the caller passes the workspace, and may
// run fits on many threads at once, each with its own workspace.
#ifndef CURVETOOLS_KERNEL_CONVOLUTION_CONV_FIT_H
#define CURVETOOLS_KERNEL_CONVOLUTION_CONV_FIT_H

#include <stdint.h>

#include "kernel/convolution/conv_model.h"
#include "kernel/simplex.h"

namespace curvetools {

// What is wrong with a fit's counts, in the order the rules are tested.
enum ConvCountFault {
  ConvCountsGood = 0,
  ConvTooFewParameters,    // the start point holds fewer than three values
  ConvTooFewSamples,       // fewer than two sample times
  ConvInputTooShort,       // fewer input samples than sample times
  ConvLengthsTooShort,     // fewer frame lengths than frame starts
  ConvTooManyMeasured,     // more measured values than frames
};

// Tests the lengths of a fit's arrays: the start point's, the input
// samples', the sample times', the measured values', the frame starts' and
// the frame lengths'.
enum ConvCountFault ConvCheckCounts(int32_t points, int32_t inputSamples, int32_t samples,
                                    int32_t measured, int32_t frames, int32_t lengths);

// What a fault means, in a few words ("the start point holds fewer than
// three values"); "unknown fault" outside the enum.  The library's one text
// per status: a front-end names its own arguments in its own messages.
const char *ConvCountFaultText(enum ConvCountFault fault);

// How a fit computes the model's convolution: ConvCostOptions.convolution.
enum ConvConvolution {
  // The fixed-order sum of Convolve (conv_curves.h) with the kernel
  // exp(-p1 * t[k]) at every sample time: O(N^2) multiply-adds an
  // evaluation.  The default, and the bits convfit has always given.
  ConvConvolutionDirect = 0,
  // The recursion c(i) = r c(i-1) + exp(-p1 t[0]) b(i), r = exp(-p1 h),
  // scaled by h as the direct form (ConvolveExponential): O(N).  Only for
  // equally spaced times (ConvTimesEquallySpaced); its curves differ from
  // the direct form's in the last bits (about 1e-14 relative), so a fit may
  // take another path to its tolerances.
  ConvConvolutionRecursive = 1,
};

// What a fit's cost is made of beyond the model.  Zero-filled (or from
// ConvCostDefaultOptions) it is the unweighted direct cost of conv_model.h.
struct ConvCostOptions {
  enum ConvConvolution convolution;
  // Null, or one weight for each measured value (measuredCount of them,
  // each finite and >= 0; ConvCheckWeights tells): the cost is then
  // sum of w[i] * d[i]^2, and a frame of weight 0 takes no part at all
  // (its measured value is not read, so it may be NaN).
  const double *weights;
};

void ConvCostDefaultOptions(struct ConvCostOptions *options);

// The recursive form's condition: every time lies on the grid of the first
// gap h = times[1] - times[0], to 1e-9 relative:
//   |times[i] - times[0] - i h| <= 1e-9 i |h|  for every i >= 2.
// True for count <= 2; false for any NaN.
bool ConvTimesEquallySpaced(int32_t count, const double times[]);

// True when each of the count weights is finite and >= 0.
bool ConvCheckWeights(int32_t count, const double weights[]);

// The objective of a fit with options: context is a ConvOptionsCost.  Same
// contract as ConvModelCost (conv_model.h), which is this with null options.
struct ConvOptionsCost {
  const struct ConvModel *model;
  double *scratch;  // ConvCostScratchDoubles doubles, one fit's at a time
  const struct ConvCostOptions *options;  // null: the defaults
};
double ConvModelCostWithOptions(double point[], void *context);

// The model curve (sampleCount values) and its frame means (frameCount
// values, NaN for a frame outside the curve) at point, as the cost sees
// them: p0, p1 and p2 from point[0..2], p2 taken as 0 where it is negative
// (point is not written).  cost->scratch is used; curve and means must not
// lie in it.
void ConvModelCurves(const double point[], const struct ConvOptionsCost *cost, double curve[],
                     double means[]);

// Asked on the fitting thread before every evaluation of a fit (ConvFitOneWith):
// once stop(context) answers true, that evaluation and every later one cost
// NaN at once, uncomputed, and the fit ends with SimplexExitStopped at the
// engine's next check.  How a host's Ctrl-C reaches a fit on its thread.
struct ConvFitPoll {
  bool (*stop)(void *context);
  void *context;
};

// The settings convfit uses unless told otherwise: 600 evaluations, both
// tolerances 1.0 (absolute: the data set the scale), no iteration cap.
void ConvFitDefaultSettings(struct SimplexSettings *settings);

// Doubles one fit of n parameters needs (the engine's and the cost's).
int64_t ConvFitWorkspaceDoubles(int32_t n, int32_t sampleCount, int32_t frameCount);

// Fits model from start (n >= 3 values, only read): best receives n values
// and *result the outcome.  workspace holds ConvFitWorkspaceDoubles doubles.
void ConvFitOne(const struct ConvModel *model, const double start[], int32_t n,
                const struct SimplexSettings *settings, double workspace[], double best[],
                struct SimplexResult *result);

// ConvFitOne with cost options (null: the defaults, which give ConvFitOne's
// bits), a stop poll (null: none) and the engine's trace (observer, null:
// none; simplex.h).  A stopped fit's best point is not a fit: only
// result->exit (SimplexExitStopped) counts then.
void ConvFitOneWith(const struct ConvModel *model, const struct ConvCostOptions *options,
                    const struct ConvFitPoll *poll, const struct SimplexObserver *observer,
                    const double start[], int32_t n, const struct SimplexSettings *settings,
                    double workspace[], double best[], struct SimplexResult *result);

}  // namespace curvetools

#endif
