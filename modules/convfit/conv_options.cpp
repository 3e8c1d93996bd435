#include "conv_options.h"

#include <math.h>
#include <string.h>

#include "arguments.h"
#include "conv_errors.h"
#include "conv_usage.h"
#include "failure.h"
#include "fit_outputs.h"

namespace {

const OptimsetErrors kOptimsetErrors = {PrintConvUsage, kConvOptionsNotStruct, kConvUnknownOption,
                                        kConvBadOption};
// convfit's own fields, besides optimset's.
const char *const kConvFields[] = {"Weights", "Convolution", "Threads", nullptr};

void ReadWeights(const mxArray *options, const MeasuredShape &shape, ConvOptions *out) {
  const mxArray *weights = OptimsetField(options, "Weights");
  if (weights == nullptr) return;  // empty: every frame weighs 1
  if (!IsRealDoubleArray(weights) || ShorterSide(weights) != 1 ||
      LongerSide(weights) != static_cast<size_t>(shape.frames))
    FailCall(PrintConvUsage, kConvWeightsLength);
  const double *values = mxGetPr(weights);
  if (!ConvCheckWeights(shape.frames, values)) FailCall(PrintConvUsage, kConvBadWeights);
  out->cost.weights = values;
}

void ReadConvolution(const mxArray *options, const ConvModel &model, ConvOptions *out) {
  const mxArray *value = OptimsetField(options, "Convolution");
  if (value == nullptr) return;
  char text[16];
  if (ReadOptionText(value, text, sizeof text)) {
    if (strcmp(text, "direct") == 0) {
      out->cost.convolution = ConvConvolutionDirect;
      return;
    }
    if (strcmp(text, "recursive") == 0) {
      if (!ConvTimesEquallySpaced(model.sampleCount, model.sampleTimes))
        FailCall(PrintConvUsage, kConvNotEquallySpaced);
      out->cost.convolution = ConvConvolutionRecursive;
      return;
    }
  }
  FailOption(kOptimsetErrors, kConvBadOption, "Convolution", "'direct' or 'recursive'");
}

void ReadThreads(const mxArray *options, ConvOptions *out) {
  const mxArray *value = OptimsetField(options, "Threads");
  if (value == nullptr) return;
  double v = IsRealNumericScalar(value) ? mxGetScalar(value) : 0.0;
  if (!(v >= 1 && v <= 4096 && v == floor(v)))
    FailOption(kOptimsetErrors, kConvBadOption, "Threads", "a whole number from 1 to 4096");
  out->threads = static_cast<int32_t>(v);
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
  ReadSimplexOptions(options, kOptimsetErrors, &out->settings, &out->display);
  ReadWeights(options, shape, out);
  ReadConvolution(options, model, out);
  ReadThreads(options, out);
}
