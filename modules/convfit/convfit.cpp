// convfit: p = convfit(x0, input, times, measured, starts, lengths) fits
// p0, p1, p2 of the convolution model (conv_model.h) to the measured frame
// values with the downhill simplex, from the start point x0, and returns the
// best vertex as a 1-by-n row.
#include "conv_arguments.h"
#include "conv_errors.h"
#include "conv_fit.h"
#include "conv_model.h"
#include "conv_usage.h"
#include "entry_guard.h"
#include "failure.h"
#include "host.h"

namespace {

// The call's one block of memory, from the host: it goes when the call ends.
double *TakeWorkspace(int64_t doubles) {
  void *block = mxCalloc(static_cast<size_t>(doubles), sizeof(double));
  if (block == nullptr) FailCall(nullptr, kConvOutOfMemory);
  return static_cast<double *>(block);
}

void ConvfitEntry(int, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  if (inputCount != 6) FailCall(PrintConvUsage, kConvArgumentCount);
  int32_t n = 0;
  ConvModel model;
  CheckConvArguments(inputs, &n, &model);
  const double *start = mxGetPr(inputs[0]);

  SimplexSettings settings;
  ConvFitDefaultSettings(&settings);
  double *workspace =
      TakeWorkspace(ConvFitWorkspaceDoubles(n, model.sampleCount, model.frameCount) + n);
  double *best = workspace + ConvFitWorkspaceDoubles(n, model.sampleCount, model.frameCount);
  SimplexResult result;
  ConvFitOne(&model, start, n, &settings, workspace, best, &result);

  outputs[0] = mxCreateDoubleMatrix(1, static_cast<mwSize>(n), mxREAL);
  double *row = mxGetPr(outputs[0]);
  for (int32_t i = 0; i < n; ++i) row[i] = best[i];
}

}  // namespace

void mexFunction(int outputCount, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  RunGuarded("convfit", ConvfitEntry, outputCount, outputs, inputCount, inputs);
}
