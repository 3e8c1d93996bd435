// Convolution fits of many curves that share their input curve, sample
// times and frames, each with its own measured values: ConvFitOneWith per
// curve, the curves spread over threads by ParallelFor.  Row k of every
// result is, bit for bit, what ConvFitOneWith gives for curve k alone with
// the same start, settings and cost options, whatever the thread count.
//
// Memory: every array is the caller's, borrowed for the call.  The caller
// also passes the workspace, one block of ConvBatchWorkspaceDoubles per
// thread, so that a host module can take it from the host on its calling
// thread and a tool from anywhere; no curve allocates.  Nothing is
// allocated here but ParallelFor's threads.
//
// Threads: ConvFitBatch is called on the thread that owns the run; work
// runs on workers (with threads == 1 on the calling thread), poll on the
// calling thread only (see parallel_for.h), so poll is where a host module
// checks the host's interrupt and prints progress.  No host is called here.
#ifndef CURVETOOLS_CONV_BATCH_H
#define CURVETOOLS_CONV_BATCH_H

#include <stdint.h>

#include "conv_fit.h"
#include "conv_model.h"
#include "parallel_for.h"
#include "simplex.h"

struct ConvBatch {
  // What every curve shares; measuredCount is the number of measured values
  // of each curve and measuredValues is not read.  The counts must pass
  // ConvCheckCounts (conv_fit.h), as for one fit.
  struct ConvModel shared;
  int32_t curveCount;       // >= 0
  const double *measured;   // measuredCount x curveCount: curve k at measured + k * measuredCount
  int32_t n;                // parameters of each fit, >= 3
  // n values shared by every curve, or, with startPerCurve, curveCount x n
  // (row k is curve k's start: coordinate j at start[k + j * curveCount]).
  const double *start;
  bool startPerCurve;
  // Every fit's settings; their stopRequest is not read: the batch stops its
  // fits itself once poll has cancelled.
  struct SimplexSettings settings;
  // Every fit's cost options (weights, convolution); NULL: the defaults.
  // As for one fit (conv_fit.h): weights hold measuredCount values, each
  // finite and >= 0, and the recursive convolution needs equally spaced
  // times; the caller checks both.
  const struct ConvCostOptions *cost;
  // Results, curveCount x n like the start (row k: curve k's best point).
  double *best;
  // One per curve, each may be NULL: the value at the best point, the fit's
  // SimplexExit (SimplexExitStopped for a fit cut short by a cancellation),
  // its objective evaluations and its iterations.
  double *bestValue;
  int32_t *exitFlag;
  int32_t *evaluations;
  int32_t *iterations;
  // Each may be NULL: the model at curve k's best point (ConvModelCurves),
  // its curve at modelCurves + k * sampleCount and its frame means at
  // frameMeans + k * frameCount.
  double *modelCurves;
  double *frameMeans;
};

// Doubles of workspace one thread needs.
int64_t ConvBatchWorkspaceDoubles(int32_t n, int32_t sampleCount, int32_t frameCount);

// Curves per chunk: few enough that a chunk stays short however long the
// curves are (a cancelled run waits for the chunks that are running when
// threads == 1), many enough that handing out chunks costs nothing.
int32_t ConvBatchChunk(int32_t curveCount, int32_t threads, int32_t sampleCount);

// Fits every curve on threads (>= 1) workers; workspace holds threads *
// ConvBatchWorkspaceDoubles doubles (any content).  poll may be NULL; once
// it returns false, no further curve starts and the fits that are running
// stop at their next iteration.  Returns outcome->status == ParallelDone.
// After a cancellation (ParallelCancelled) the rows of curves not started
// are left as they were, a fit cut short says SimplexExitStopped, and
// outcome->done counts the curves of whole chunks only.
bool ConvFitBatch(const struct ConvBatch *batch, int32_t threads, double workspace[],
                  ParallelPoll poll, void *pollContext, struct ParallelOutcome *outcome);

#endif
