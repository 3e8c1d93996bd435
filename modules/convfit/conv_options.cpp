/*
 * Turns convfit's optional struct argument into a ConvOptions. ReadConvOptions writes the defaults
 * first, so a field that is not given leaves a usable value behind, and then has the field names
 * and tolerances checked before it takes a value. Each Read function looks up one field, returns
 * when the lookup gives null, and otherwise stores the value or ends the call through FailCall or
 * FailOption; the code after those calls counts on their not returning.
 */
#include "modules/convfit/conv_options.h"

#include <math.h>
#include <string.h>

#include "host/arguments.h"
#include "modules/convfit/conv_errors.h"
#include "modules/convfit/conv_usage.h"
#include "host/failure.h"
#include "host/fit_outputs.h"
#include "parallel/batch/fit_rules.h"

namespace curvetools {

namespace {

const OptimsetErrors kOptimsetErrors = {PrintConvUsage, kConvOptionsNotStruct, kConvUnknownOption,
                                        kConvBadOption};
// convfit's own fields, besides optimset's.
const char *const kConvFields[] = {"Weights", "Convolution", "Threads", nullptr};

void ReadWeights(const mxArray *options, const MeasuredShape &shape, ConvOptions *out) {
  const mxArray *weights = OptimsetField(options, "Weights");
  if (weights == nullptr) return;  // empty: every frame weighs 1
  // Either orientation passes: for 5 frames a 1-by-5 or a 5-by-1 array is accepted, while 5-by-5
  // fails on its shorter side.
  if (!IsRealDoubleArray(weights) || ShorterSide(weights) != 1 ||
      LongerSide(weights) != static_cast<size_t>(shape.frames))
    FailCall(PrintConvUsage, kConvWeightsLength);
  const double *values = mxGetPr(weights);
  if (!ConvCheckWeights(shape.frames, values)) FailCall(PrintConvUsage, kConvBadWeights);
  // Only the pointer is kept, so the options struct must outlive every use of out.
  out->cost.weights = values;
}

void ReadConvolution(const mxArray *options, const ConvModel &model, ConvOptions *out) {
  const mxArray *value = OptimsetField(options, "Convolution");
  if (value == nullptr) return;
  char text[16];
  ConvConvolution form = ConvConvolutionDirect;
  if (!ReadOptionText(value, text, sizeof text) ||
      FitCheckConvolution(text, &form) != FitRuleGood)
    FailOption(kOptimsetErrors, kConvBadOption, "Convolution", FitRuleText(FitRuleBadConvolution));
  // Only the recursive form depends on the spacing of the sample times, so the direct form skips
  // this test.
  if (form == ConvConvolutionRecursive &&
      !ConvTimesEquallySpaced(model.sampleCount, model.sampleTimes))
    FailCall(PrintConvUsage, kConvNotEquallySpaced);
  out->cost.convolution = form;
}

void ReadThreads(const mxArray *options, ConvOptions *out) {
  const mxArray *value = OptimsetField(options, "Threads");
  if (value == nullptr) return;
  // A value that is not a real numeric scalar becomes 0, which lies below the smallest allowed
  // count of 1 and so ends in the same error as a number out of range.
  double v = IsRealNumericScalar(value) ? mxGetScalar(value) : 0.0;
  if (FitCheckThreads(v) != FitRuleGood)
    FailOption(kOptimsetErrors, kConvBadOption, "Threads", FitRuleText(FitRuleBadThreads));
  // The cast comes after the check, when v is known to be a whole number that fits.
  out->threads = static_cast<int32_t>(v);
}

// TolX and TolFun by the engine's rule, before optimset's reading takes
// them (a NaN leaves the default there).
void CheckTolerances(const mxArray *options) {
  static const char *const names[] = {"TolX", "TolFun"};
  for (const char *name : names) {
    double v;
    if (ReadOptionNumber(options, name, kOptimsetErrors, &v) &&
        FitCheckTolerance(v) == FitRuleBadTolerance)
      FailOption(kOptimsetErrors, kConvBadOption, name, FitRuleText(FitRuleBadTolerance));
  }
}

}  // namespace

void ReadConvOptions(const mxArray *options, const MeasuredShape &shape, const ConvModel &model,
                     ConvOptions *out) {
  ConvFitDefaultSettings(&out->settings);
  ConvCostDefaultOptions(&out->cost);
  out->display = FitDisplayOff;
  out->threads = 0;
  if (options == nullptr) return;
  if (!mxIsStruct(options)) {
    // [] (an empty double array): every default.
    if (mxIsDouble(options) && mxIsEmpty(options) && !mxIsSparse(options)) return;
    FailCall(PrintConvUsage, kConvOptionsNotStruct);
  }
  CheckOptimsetStruct(options, kConvFields, kOptimsetErrors);
  CheckTolerances(options);
  ReadSimplexOptions(options, kOptimsetErrors, &out->settings, &out->display);
  ReadWeights(options, shape, out);
  ReadConvolution(options, model, out);
  ReadThreads(options, out);
}

}  // namespace curvetools
