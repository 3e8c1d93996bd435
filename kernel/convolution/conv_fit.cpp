// One fit of the convolution model: its counts, settings and workspace.
#include "conv_fit.h"

#include <stdint.h>

namespace {

const int32_t kEvaluationCap = 600;
const double kCoordinateTolerance = 1.0;
const double kValueTolerance = 1.0;

}  // namespace

ConvCountFault ConvCheckCounts(int32_t points, int32_t inputSamples, int32_t samples,
                               int32_t measured, int32_t frames, int32_t lengths) {
  if (points < 3) return ConvTooFewParameters;
  if (samples < 2) return ConvTooFewSamples;
  if (inputSamples < samples) return ConvInputTooShort;
  if (lengths < frames) return ConvLengthsTooShort;
  if (measured > frames) return ConvTooManyMeasured;
  return ConvCountsGood;
}

void ConvFitDefaultSettings(SimplexSettings *settings) {
  settings->evaluationCap = kEvaluationCap;
  settings->iterationCap = INT32_MAX;
  settings->coordinateTolerance = kCoordinateTolerance;
  settings->valueTolerance = kValueTolerance;
  settings->stopRequest = nullptr;
}

int64_t ConvFitWorkspaceDoubles(int32_t n, int32_t sampleCount, int32_t frameCount) {
  return SimplexWorkspaceDoubles(n) + ConvCostScratchDoubles(sampleCount, frameCount);
}

void ConvFitOne(const ConvModel *model, const double start[], int32_t n,
                const SimplexSettings *settings, double workspace[], double best[],
                SimplexResult *result) {
  ConvCost cost = {model, workspace + SimplexWorkspaceDoubles(n)};
  SimplexMinimize(start, n, ConvModelCost, &cost, settings, workspace, nullptr, best, result);
}
