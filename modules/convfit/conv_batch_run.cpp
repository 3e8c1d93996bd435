#include "conv_batch_run.h"

#include "batch_run.h"
#include "conv_batch.h"
#include "conv_errors.h"
#include "failure.h"

void RunConvBatch(const ConvBatchCall *call, mxArray *outputs[]) {
  int32_t threads = BatchThreads(call->threads, kConvBadThreads);
  // No more workspaces than curves.
  if (threads > call->curves) threads = call->curves;
  const int64_t perThread =
      ConvBatchWorkspaceDoubles(call->n, call->shared.sampleCount, call->shared.frameCount);
  void *block = mxCalloc(static_cast<size_t>(threads * perThread), sizeof(double));
  if (block == nullptr) FailCall(nullptr, kConvOutOfMemory);

  mxArray *best = mxCreateDoubleMatrix(static_cast<mwSize>(call->curves),
                                       static_cast<mwSize>(call->n), mxREAL);
  ConvBatch batch = {call->shared,   call->curves, call->shared.measuredValues,
                     call->n,        call->start,  call->startPerCurve,
                     call->settings, mxGetPr(best), nullptr,
                     nullptr,        nullptr,      nullptr};
  BatchPoll poll;
  BatchPollStart(&poll, call->showProgress, "curves");
  ParallelOutcome outcome;
  bool done = ConvFitBatch(&batch, threads, static_cast<double *>(block), BatchPollHost, &poll,
                           &outcome);
  mxFree(block);
  if (!done) {
    mxDestroyArray(best);
    FailCall(nullptr, kConvInterrupted);
  }
  outputs[0] = best;
}
