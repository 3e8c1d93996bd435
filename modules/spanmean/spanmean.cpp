// spanmean: integrals = spanmean(ts, y, fstart, flengths) gives, for every
// frame i, the mean of the sampled curve (ts, y) from fstart(i) to
// fstart(i) + flengths(i), as a column; a frame outside the curve gives the
// host's NaN.  A y of several columns is a batch of curves on the same
// times: the result has one column of means per curve, computed on every
// core (CURVETOOLS_THREADS sets how many).
#include <cmath>

#include "host/arguments.h"
#include "host/batch_run.h"
#include "host/entry_guard.h"
#include "host/failure.h"
#include "kernel/frames.h"
#include "host/host.h"
#include "host/result_matrix.h"
#include "modules/spanmean/span_arguments.h"
#include "parallel/batch/span_batch.h"
#include "modules/spanmean/span_errors.h"
#include "modules/spanmean/span_usage.h"

namespace curvetools {

namespace {

// The host's own NaN, so that frames outside the curve show it.  The frame
// routine drops interpolated ends by a NaN test, so anything else (a user's
// function shadowing NaN) would give wrong means; refuse it.
double HostNaN() {
  mxArray *result[1] = {nullptr};
  mexCallMATLAB(1, result, 0, nullptr, "NaN");
  const mxArray *value = result[0];
  bool holdsNaN = value != nullptr && IsRealDoubleArray(value) && mxGetM(value) > 0 &&
                  mxGetN(value) > 0 && std::isnan(mxGetPr(value)[0]);
  if (!holdsNaN) FailCall(nullptr, kSpanNoNaN);
  return mxGetPr(value)[0];
}

void SpanmeanEntry(int, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  if (inputCount != 4) FailCall(PrintSpanUsage, kSpanArgumentCount);
  int32_t n = 0, frames = 0, curves = 0;
  CheckSpanArguments(inputs[0], inputs[1], inputs[2], inputs[3], &n, &frames, &curves);

  const double missing = HostNaN();
  const int32_t threads = curves == 1 ? 1 : BatchThreads(0, kSpanBadThreads);

  // Frames by curves can pass any memory (2^31 - 1 columns of no rows are
  // a valid Y): refused with our identifier, before the host tries.
  outputs[0] = NewResultMatrix(static_cast<size_t>(frames), static_cast<size_t>(curves),
                               kSpanOutOfMemory);
  if (curves == 1) {
    // With no samples every frame is outside the curve and ts and y are not read.
    IntAllFrames(n, mxGetPr(inputs[0]), mxGetPr(inputs[1]), frames, mxGetPr(inputs[2]),
                 mxGetPr(inputs[3]), missing, mxGetPr(outputs[0]));
    return;
  }
  // Every array is taken from the host here; the workers see raw memory only.
  SpanBatch batch = {n,      mxGetPr(inputs[0]), mxGetPr(inputs[1]), curves, frames,
                     mxGetPr(inputs[2]), mxGetPr(inputs[3]), missing, mxGetPr(outputs[0])};
  BatchPoll poll;
  BatchPollStart(&poll, false, "curves");
  ParallelOutcome outcome;
  if (!SpanMeanBatch(&batch, threads, BatchPollHost, &poll, &outcome))
    FailCall(nullptr, kSpanInterrupted);
}

}  // namespace

}  // namespace curvetools

void mexFunction(int outputCount, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  using namespace curvetools;
  RunGuarded(CURVETOOLS_MODULE, SpanmeanEntry, outputCount, outputs, inputCount, inputs);
}
