/*
 * Fits a batch of curves in one call and packs the results for the host. RunConvBatch makes the
 * output arrays, describes inputs and results to the engine as pointers with strides in one
 * FitRequest, checks it, runs FitBatch, then turns the exit codes into a summary, flags and the
 * output struct. StartConvRequest must come first, because it resets the request to defaults
 * before filling in the model, options and path. CheckConvRequest comes last before the run, when
 * the curves, starts, threads and results are all set.
 */
#include "modules/convfit/conv_batch_run.h"

#include <stdio.h>

#include "host/batch_run.h"
#include "host/call_block.h"
#include "parallel/batch/fit_batch.h"
#include "modules/convfit/conv_errors.h"
#include "modules/convfit/conv_usage.h"
#include "host/failure.h"
#include "host/fit_outputs.h"

namespace curvetools {

namespace {

mxArray *NewMatrix(int32_t rows, int32_t columns) {
  return CheckedArray(mxCreateDoubleMatrix(static_cast<mwSize>(rows), static_cast<mwSize>(columns),
                                           mxREAL),
                      kConvOutOfMemory);
}

// The count must not be negative: it is cast to size_t, where a negative one would become huge.
template <class T>
T *TakeArray(int64_t count) {
  return static_cast<T *>(TakeCallBlock(static_cast<size_t>(count), sizeof(T), kConvOutOfMemory));
}

// How the fits ended, in one sentence; counts[0..2]: converged, capped, no value.
void BatchMessage(int32_t curves, const int32_t counts[3], char buffer[], size_t size) {
  snprintf(buffer, size,
           "%d curves: the tolerances stopped %d fits, the cap (MaxFunEvals or MaxIter) %d, "
           "and %d had no finite cost at any vertex (p and fval NaN).",
           curves, counts[0], counts[1], counts[2]);
}

// A column of counts as doubles.
mxArray *CountColumn(const int32_t values[], int32_t curves) {
  mxArray *column = NewMatrix(curves, 1);
  double *out = mxGetPr(column);
  // Every int32_t has an exact double, so no count is rounded.
  for (int32_t k = 0; k < curves; ++k) out[k] = values[k];
  return column;
}

}  // namespace

void StartConvRequest(const ConvModel &model, int32_t n, const ConvOptions &options,
                      FitRequest *request) {
  FitRequestDefaults(request);
  request->model = model;
  // The measured values travel in request->curves, which the caller fills from its own model, not
  // from this copy.
  request->model.measuredValues = nullptr;
  request->n = n;
  request->settings = options.settings;
  request->cost = options.cost;
  // The path, read once here: the workspace and the batch follow it.
  const FitRule path = FitPathFromVariables(&request->path);
  if (path != FitRuleGood) {
    char text[512];
    // The template takes the variable's name first, then the rule's wording; swapping them would
    // garble the message.
    snprintf(text, sizeof text, kConvBadPathVariable.message, FitPathVariable(path), FitRuleText(path));
    FailCallWithText(nullptr, kConvBadPathVariable.identifier, text);
  }
}

void CheckConvRequest(const FitRequest *request) {
  char text[512];
  const FitRule rule = FitCheckRequest(request);
  if (rule != FitRuleGood) {
    snprintf(text, sizeof text, kConvBadRequest.message, FitRuleText(rule));
    FailCallWithText(PrintConvUsage, kConvBadRequest.identifier, text);
  }
}

void RunConvBatch(const ConvBatchCall *call, int outputCount, mxArray *outputs[]) {
  const ConvOptions &options = *call->options;
  const int32_t curves = call->curves, n = call->n;
  int32_t threads = BatchThreads(options.threads, kConvBadThreads);
  if (threads > curves) threads = curves;  // no more workspaces than curves
  // With no curves the cap above gives 0, and this brings it back to 1; 8 threads for 3 curves
  // stay at 3.
  if (threads < 1) threads = 1;
  const bool any = curves > 0;
  const bool full = outputCount >= 4;
  // The output arrays the workers write into, made before they start.
  mxArray *best = NewMatrix(curves, n);
  // Outputs the caller did not ask for stay null, and the request then carries null in their
  // place.
  mxArray *fval = outputCount >= 2 ? NewMatrix(curves, 1) : nullptr;
  mxArray *curvesOut = full ? NewMatrix(call->shared.sampleCount, curves) : nullptr;
  mxArray *meansOut = full ? NewMatrix(call->shared.frameCount, curves) : nullptr;

  // The frames x curves matrix as it lies; a start of one row per curve is
  // curves x n, column-major like the results.
  FitRequest request;
  StartConvRequest(call->shared, n, options, &request);
  // The two numbers are the steps to the next curve and to the next parameter. For 5 curves with a
  // row each they are 1 and 5; for a shared start they are 0 and 1, so every curve reads the same
  // n values.
  request.start = {call->start, call->startPerCurve ? 1 : 0, call->startPerCurve ? curves : 1};
  // Values of one curve lie side by side (step 1), and the next curve begins measuredCount values
  // further on.
  request.curves = {call->shared.measuredValues, curves, 1, call->shared.measuredCount, nullptr};
  request.threads = threads;

  // No curves: no workspace and no blocks (a host may give none of size
  // 0), only the empty outputs.
  double *workspace = any ? TakeArray<double>(FitBatchWorkspaceTotal(&request)) : nullptr;
  int32_t *exits = any ? TakeArray<int32_t>(curves) : nullptr;
  int32_t *evaluations = full && any ? TakeArray<int32_t>(curves) : nullptr;
  int32_t *iterations = full && any ? TakeArray<int32_t>(curves) : nullptr;
  request.results = {mxGetPr(best), 1, curves, fval != nullptr ? mxGetPr(fval) : nullptr, exits,
                     nullptr, evaluations, iterations,
                     curvesOut != nullptr ? mxGetPr(curvesOut) : nullptr,
                     meansOut != nullptr ? mxGetPr(meansOut) : nullptr};
  // Runs for an empty batch too, so a bad request is refused even when no fit would start.
  CheckConvRequest(&request);
  if (any) {
    // Both hooks point at this local, so it must outlive FitBatch. Display 'off' changes only the
    // flag given to BatchPollStart; the stop hook is set either way.
    BatchPoll poll;
    BatchPollStart(&poll, options.display != FitDisplayOff, "curves");
    request.observer = {BatchProgressHost, &poll};
    request.stop = {BatchStopHost, &poll};
    ParallelOutcome outcome;
    if (!FitBatch(&request, workspace, &outcome)) FailCall(nullptr, kConvInterrupted);
    // Only the workspace can go now: exits, evaluations and iterations are still read below.
    mxFree(workspace);
  }

  int32_t counts[3] = {0, 0, 0};
  // Any exit that is neither converged nor without a value counts as capped, so the three counts
  // add up to curves. With no curves exits is null, but the loop never reads it.
  for (int32_t k = 0; k < curves; ++k)
    ++counts[exits[k] == SimplexExitConverged ? 0 : exits[k] == SimplexExitNoValue ? 2 : 1];
  char message[256];
  BatchMessage(curves, counts, message, sizeof message);
  // Under 'notify' an empty batch prints nothing, since 0 < 0 is false.
  if (options.display == FitDisplayFinal || options.display == FitDisplayIter ||
      (options.display == FitDisplayNotify && counts[0] < curves))
    mexPrintf("%s\n", message);

  outputs[0] = best;
  if (outputCount >= 2) outputs[1] = fval;
  if (outputCount >= 3) {
    outputs[2] = NewMatrix(curves, 1);
    double *flags = mxGetPr(outputs[2]);
    for (int32_t k = 0; k < curves; ++k) {
      // FitExitFlag takes a whole result, but only the exit code was kept for each curve, so the
      // other fields are zero fillers.
      SimplexResult result = {0.0, 0, 0, static_cast<SimplexExit>(exits[k])};
      flags[k] = FitExitFlag(result);
    }
  }
  if (full) {
    // mxSetField fills only fields that exist, so its four names are declared here; the other
    // three go in through SetFitField.
    const char *names[] = {"iterations", "funcCount", "algorithm", "message"};
    mxArray *output = CheckedArray(mxCreateStructMatrix(1, 1, 4, names), kConvOutOfMemory);
    mxSetField(output, 0, "iterations", CountColumn(iterations, curves));
    mxSetField(output, 0, "funcCount", CountColumn(evaluations, curves));
    mxSetField(output, 0, "algorithm", FitText(kFitAlgorithm, kConvOutOfMemory));
    mxSetField(output, 0, "message", FitText(message, kConvOutOfMemory));
    SetFitField(output, "modelCurve", curvesOut, kConvOutOfMemory);
    SetFitField(output, "frameMeans", meansOut, kConvOutOfMemory);
    const char *convolution =
        options.cost.convolution == ConvConvolutionRecursive ? "recursive" : "direct";
    SetFitField(output, "convolution", FitText(convolution, kConvOutOfMemory), kConvOutOfMemory);
    outputs[3] = output;
  }
}

}  // namespace curvetools
