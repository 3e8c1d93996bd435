// One fit of the convolution model: its counts, settings and workspace.
#include "kernel/convolution/conv_fit.h"

#include <math.h>
#include <stdint.h>

#include <limits>

namespace curvetools {

namespace {

const int32_t kEvaluationCap = 600;
const double kCoordinateTolerance = 1.0;
const double kValueTolerance = 1.0;
// How far a time may lie off the grid of the first gap, relative to its
// distance from the first time, for the recursive convolution.
const double kSpacingTolerance = 1e-9;

// A fit with a stop poll: the cost, the poll and the flag the engine reads.
struct PolledCost {
  ConvOptionsCost cost;
  const ConvFitPoll *poll;
  const int32_t *callerStop;  // the caller's own stop request, or null
  int32_t stop;
};

double PolledModelCost(double point[], void *context) {
  PolledCost *polled = static_cast<PolledCost *>(context);
  if (polled->stop == 0) {
    bool callerStopped = polled->callerStop != nullptr &&
                         __atomic_load_n(polled->callerStop, __ATOMIC_RELAXED) != 0;
    if (callerStopped || polled->poll->stop(polled->poll->context)) polled->stop = 1;
  }
  // Nothing more is computed once stopped: the engine ends at its next check.
  if (polled->stop != 0) return std::numeric_limits<double>::quiet_NaN();
  return ConvModelCostWithOptions(point, &polled->cost);
}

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

const char *ConvCountFaultText(ConvCountFault fault) {
  // In the enum's order.
  static const char *const texts[] = {
      "the counts are good",
      "the start point holds fewer than three values",
      "fewer than two sample times",
      "fewer input samples than sample times",
      "fewer frame lengths than frame starts",
      "more measured values than frames",
  };
  const int count = static_cast<int>(sizeof texts / sizeof texts[0]);
  return fault >= 0 && fault < count ? texts[fault] : "unknown fault";
}

void ConvCostDefaultOptions(ConvCostOptions *options) {
  options->convolution = ConvConvolutionDirect;
  options->weights = nullptr;
}

bool ConvTimesEquallySpaced(int32_t count, const double times[]) {
  if (count <= 2) return true;
  const double h = times[1] - times[0];
  for (int32_t i = 2; i < count; ++i) {
    // |t[i] - t[0] - i h| <= 1e-9 i |h|, false on NaN.
    double off = (times[i] - times[0]) - i * h;
    if (!(fabs(off) <= kSpacingTolerance * (i * fabs(h)))) return false;
  }
  return true;
}

bool ConvCheckWeights(int32_t count, const double weights[]) {
  for (int32_t i = 0; i < count; ++i) {
    if (!(weights[i] >= 0) || isinf(weights[i])) return false;
  }
  return true;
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

void ConvFitOneWith(const ConvModel *model, const ConvCostOptions *options, const ConvFitPoll *poll,
                    const SimplexObserver *observer, const double start[], int32_t n,
                    const SimplexSettings *settings, double workspace[], double best[],
                    SimplexResult *result) {
  double *scratch = workspace + SimplexWorkspaceDoubles(n);
  if (poll == nullptr || poll->stop == nullptr) {
    ConvOptionsCost cost = {model, scratch, options};
    SimplexMinimize(start, n, ConvModelCostWithOptions, &cost, settings, workspace, observer,
                    best, result);
    return;
  }
  PolledCost polled = {{model, scratch, options}, poll, settings->stopRequest, 0};
  SimplexSettings polledSettings = *settings;
  polledSettings.stopRequest = &polled.stop;
  SimplexMinimize(start, n, PolledModelCost, &polled, &polledSettings, workspace, observer, best,
                  result);
}

}  // namespace curvetools
