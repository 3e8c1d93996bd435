// convfit: [p, fval, exitflag, output] = convfit(x0, input, times,
// measured, starts, lengths, options) fits p0, p1, p2 of the convolution
// model (conv_model.h) to the measured frame values with the downhill
// simplex, from the start point x0, and returns the best vertex as a 1-by-n
// row; with its cost, why the fit ended, its counts, the model curve and
// the frame means when asked for (host/fit_outputs.h).  A matrix of
// measured values, one column per curve, is a batch: one row of
// parameters per curve, fitted on every core (conv_batch_run.h); a batch
// of no curves gives 0-by-n.
#include "host/call_block.h"
#include "modules/convfit/conv_arguments.h"
#include "modules/convfit/conv_batch_run.h"
#include "modules/convfit/conv_errors.h"
#include "kernel/convolution/conv_fit.h"
#include "kernel/convolution/conv_model.h"
#include "modules/convfit/conv_options.h"
#include "modules/convfit/conv_usage.h"
#include "host/entry_guard.h"
#include "parallel/batch/fit_batch.h"
#include "host/failure.h"
#include "host/fit_outputs.h"
#include "host/host.h"
#include "host/interrupt.h"

namespace curvetools {

namespace {

const int kMaxOutputs = 4;

// The call's one block of memory, from the host: it goes when the call ends.
double *TakeWorkspace(int64_t doubles) {
  return static_cast<double *>(
      TakeCallBlock(static_cast<size_t>(doubles), sizeof(double), kConvOutOfMemory));
}

// Ctrl-C, asked between evaluations on the calling thread.
bool InterruptPending(void *) { return HostInterruptPending(); }

// A new array shaped like `like` (a row or a column) with count values.
mxArray *ShapedLike(const mxArray *like, int32_t count) {
  const bool column = mxGetN(like) == 1 && mxGetM(like) > 1;
  mwSize m = column ? static_cast<mwSize>(count) : 1;
  mwSize n = column ? 1 : static_cast<mwSize>(count);
  return CheckedArray(mxCreateDoubleMatrix(m, n, mxREAL), kConvOutOfMemory);
}

// convfit's own fields of the output struct: the model curve at the sample
// times and its frame means at the best point, and the convolution used.
void AddModelFields(mxArray *output, const mxArray *const inputs[], const ConvModel &model,
                    const ConvOptions &options, const double best[], double scratch[]) {
  mxArray *curve = ShapedLike(inputs[2], model.sampleCount);
  mxArray *means = ShapedLike(inputs[4], model.frameCount);
  ConvOptionsCost cost = {&model, scratch, &options.cost};
  ConvModelCurves(best, &cost, mxGetPr(curve), mxGetPr(means));
  SetFitField(output, "modelCurve", curve, kConvOutOfMemory);
  SetFitField(output, "frameMeans", means, kConvOutOfMemory);
  const char *convolution =
      options.cost.convolution == ConvConvolutionRecursive ? "recursive" : "direct";
  SetFitField(output, "convolution", FitText(convolution, kConvOutOfMemory), kConvOutOfMemory);
}

void ConvfitEntry(int outputCount, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  if (inputCount != 6 && inputCount != 7) FailCall(PrintConvUsage, kConvArgumentCount);
  if (outputCount > kMaxOutputs) FailCall(PrintConvUsage, kConvOutputCount);
  CheckConvClasses(inputs);
  const MeasuredShape shape = ReadMeasuredShape(inputs[3]);
  int32_t n = 0;
  bool startPerCurve = false;
  ConvModel model;
  CheckConvArguments(inputs, shape, &n, &model, &startPerCurve);
  ConvOptions options;
  ReadConvOptions(inputCount == 7 ? inputs[6] : nullptr, shape, model, &options);
  const double *start = mxGetPr(inputs[0]);
  if (shape.curves != 1) {
    const ConvBatchCall call = {model, shape.curves, start, n, startPerCurve, &options};
    RunConvBatch(&call, outputCount, outputs);
    return;
  }

  // One curve: the batch fit on the calling thread, which then polls the
  // interrupt before every evaluation and may trace every step.
  FitRequest request;
  StartConvRequest(model, n, options, &request);
  request.start = {start, 0, 1};
  request.curves = {model.measuredValues, 1, 1, 0, nullptr};
  request.stop = {InterruptPending, nullptr};
  // The trace decides the path, and so the workspace.
  const SimplexObserver observer = {PrintFitTrace, nullptr};
  if (options.display == FitDisplayIter) request.trace = &observer;
  const int64_t fitDoubles = FitBatchWorkspaceTotal(&request);
  double *workspace =
      TakeWorkspace(fitDoubles + n + ConvCostScratchDoubles(model.sampleCount, model.frameCount));
  double *best = workspace + fitDoubles;
  SimplexResult result;
  int32_t exit = 0;
  request.results = {best, 0, 1, &result.bestValue, &exit, nullptr, &result.evaluations,
                     &result.iterations, nullptr, nullptr};
  CheckConvRequest(&request);
  ParallelOutcome outcome;
  FitBatch(&request, workspace, &outcome);
  result.exit = static_cast<SimplexExit>(exit);
  if (result.exit == SimplexExitStopped) FailCall(nullptr, kConvInterrupted);

  ReturnFit(outputCount, outputs, best, n, result, options.settings, options.display, "the cost",
            kConvOutOfMemory);
  if (outputCount >= 4)
    AddModelFields(outputs[3], inputs, model, options, best, best + n);
}

}  // namespace

}  // namespace curvetools

void mexFunction(int outputCount, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  using namespace curvetools;
  RunGuarded(CURVETOOLS_MODULE, ConvfitEntry, outputCount, outputs, inputCount, inputs);
}
