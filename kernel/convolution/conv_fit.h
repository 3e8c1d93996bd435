// One fit of the convolution model (conv_model.h) with the simplex engine:
// the counts a fit needs, its default settings and its workspace.  Used by
// the convfit module, its tests, the benchmarks and the console tools, so
// that all of them get the same bits by construction.
//
// No allocation and no host call: the caller passes the workspace, and may
// run fits on many threads at once, each with its own workspace.
#ifndef CURVETOOLS_CONV_FIT_H
#define CURVETOOLS_CONV_FIT_H

#include <stdint.h>

#include "conv_model.h"
#include "simplex.h"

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

#endif
