// The one batch fit of the convolution model: every front-end (the convfit
// module, one curve or many; voxelfit, on one process or as an MPI rank;
// the library's own callers) turns its inputs into a FitRequest, checks it
// with FitCheckRequest and fits it with FitBatch.  Curve k's results are,
// bit for bit, ConvFitOneWith's for curve k alone with the same start,
// settings and cost options, whatever the thread count, the strides, the
// claim counter, the path (one fit at a time or lanes) or the process that
// fits it.
//
// The curves are read where they lie: curve k's frame f is at
// values[base(k) + f * frameStride], base(k) = offsets[k] when offsets is
// given, else k * curveStride.  An Octave frames x curves matrix (1,
// frames), a NumPy curves x frames array (its two strides), a MINC slab in
// file order and voxelfit's masked voxels (offsets) all pass without a
// copy; a curve whose frames are not adjacent (frameStride != 1) is
// gathered once into its worker's workspace.
//
// Memory: every array is the caller's, borrowed for the call; the caller
// also passes the workspace (FitBatchWorkspaceTotal doubles, any content),
// so that a host module takes it from the host and a tool from anywhere.
// No curve allocates; nothing is allocated here but the parallel loop's
// threads.
//
// Paths (fit_path.h): one fit at a time, or K fits in lockstep lanes per
// worker, each lane taking the worker's next curve as soon as its fit
// ends, the points of all lanes evaluated by one LaneCosts call, the lanes'
// plan built once per call on the calling thread.  Every lane performs the
// single fit's operations in their order: the same bits either way.  A
// request of one curve, or one with a trace, fits one at a time whatever
// its path.
//
// Threads: FitBatch is called on the thread that owns the run; the fits run
// on workers (with threads == 1 on the calling thread), the observer and
// the stop poll on the calling thread only, so they are where a host
// module checks the host's interrupt and prints, and where an MPI rank 0
// answers the other ranks.  No host is called here.
#ifndef CURVETOOLS_PARALLEL_BATCH_FIT_BATCH_H
#define CURVETOOLS_PARALLEL_BATCH_FIT_BATCH_H

#include <stdint.h>

#include "kernel/convolution/conv_fit.h"
#include "kernel/convolution/conv_model.h"
#include "parallel/batch/fit_path.h"
#include "parallel/batch/fit_rules.h"
#include "parallel/parallel_for.h"
#include "kernel/simplex.h"

namespace curvetools {

// Where the measured values of the curves lie (see above).
struct FitCurveSource {
  const double *values;
  int32_t count;           // curves, >= 0
  int64_t frameStride;     // between a curve's frames, >= 1
  int64_t curveStride;     // between curves, when offsets is NULL
  const int64_t *offsets;  // NULL, or count offsets of each curve's frame 0
};

// The start point(s): coordinate j of curve k at
// values[k * curveStride + j * coordinateStride]; curveStride 0 shares one.
struct FitStartPoints {
  const double *values;
  int64_t curveStride;
  int64_t coordinateStride;
};

// What the batch writes, curve k's in slot k; every array but x may be
// NULL.  x: coordinate j of curve k at x[k * curveStride + j *
// coordinateStride] (convfit's curves x n: 1 and curves).
struct FitResultArrays {
  double *x;
  int64_t curveStride, coordinateStride;
  double *fval;          // the cost at x
  int32_t *exitFlag;     // the fit's SimplexExit
  double *exitValue;     // the exitflag as a number: 1 converged, 0 a cap, -1 no finite cost
  int32_t *evaluations;  // objective evaluations
  int32_t *iterations;
  // The model at x (ConvModelCurves): curve k's at modelCurves + k *
  // sampleCount, its frame means at frameMeans + k * frameCount.
  double *modelCurves;
  double *frameMeans;
};

// A shared counter of curves to claim: each taker (a worker of any
// FitBatch, or an MPI rank 0 handing a block to another rank) takes the
// next curves with FitClaimNext, so that threads and processes draw by the
// same rule from one counter.  Zero-filled, with claim >= 1, before the
// first taker; its fields are read and written atomically only.
struct FitClaim {
  int64_t next;   // the first curve not yet taken (may pass the count)
  int64_t done;   // curves fitted by the batches that claim from it
  int32_t claim;  // curves a worker takes at a time
};

// The first of count curves taken from claim (>= total when none is left).
int64_t FitClaimNext(struct FitClaim *claim, int64_t count);
int64_t FitClaimDone(const struct FitClaim *claim);

// Called on the calling thread about every pollSeconds while the batch
// runs, and once at its end with final true: done of total curves fitted by
// this call (a claiming batch: by its own workers).
struct FitObserver {
  void (*progress)(int64_t done, int64_t total, bool final, void *context);
  void *context;
};

// Asked on the calling thread (just before each progress call, and with
// threads == 1 before every evaluation too, on the lanes before every call
// that evaluates their points): true cancels the run.  No
// further curve starts and the fits that are running stop at their next
// iteration.
struct FitStopPoll {
  bool (*stop)(void *context);
  void *context;
};

struct FitRequest {
  // What every curve shares; measuredValues is not read (the source is).
  struct ConvModel model;
  int32_t n;  // parameters of each fit, >= 3
  struct FitStartPoints start;
  struct SimplexSettings settings;  // stopRequest is not read
  struct ConvCostOptions cost;      // convolution and weights (measuredCount, or NULL)
  struct FitCurveSource curves;     // measuredCount values per curve
  struct FitResultArrays results;
  int32_t threads;  // 1 .. FitMaxThreads (FitResolveThreads)
  // A curve with a value that is not finite in a frame of weight other than
  // 0 has no finite cost anywhere: true skips its fit.  x, fval and the
  // exitflag are then what the fit gives (NaN, NaN, SimplexExitNoValue),
  // with 0 evaluations and iterations and NaN model curves.
  bool skipNonFinite;
  // NULL: the batch hands out its own chunks; else its workers claim from
  // this counter until it passes curves.count.
  struct FitClaim *claim;
  struct FitObserver observer;  // progress NULL: none
  struct FitStopPoll stop;      // stop NULL: never cancelled
  double pollSeconds;           // 0: ParallelPollSeconds
  // The engine's trace of each step (simplex.h); used only when the batch
  // runs on the calling thread (threads == 1), which then fits one curve at
  // a time.  NULL: none.
  const struct SimplexObserver *trace;
  // Zero-filled: the environment's (CURVETOOLS_SIMD, CURVETOOLS_LANES).
  struct FitPath path;
};

// A request with the defaults: ConvFitDefaultSettings, the direct
// unweighted cost, one thread, the rest zero (nothing to fit yet).
void FitRequestDefaults(struct FitRequest *request);

// The thread count of a run: requested >= 1 as it is (a front-end checked
// it with FitCheckThreads), else CURVETOOLS_THREADS, else every usable core.
int32_t FitResolveThreads(int32_t requested);

// Every rule of the request in one place: the counts, n, the tolerances,
// the caps, the thread count, the convolution (equally spaced times for
// the recursive one), the weights, the strides and the path (last, so that
// a front-end may test FitCheckPath first and name the variable).
// FitRuleGood, or the first broken rule; FitRuleText tells what it wants.
enum FitRule FitCheckRequest(const struct FitRequest *request);

// Doubles of workspace the whole call needs: every thread's and the lanes'
// plan.  Reads the environment for a zero-filled path: a front-end sets
// request->path = FitResolvePath(...) first, so that the workspace and the
// batch follow one reading.  Depends on the curve count and the trace too:
// set them first.
int64_t FitBatchWorkspaceTotal(const struct FitRequest *request);

// The path a checked request runs, for a front-end to show: FitPathName's
// text, and the lanes per worker (1 for one fit at a time).
const char *FitBatchPathName(const struct FitRequest *request);
int32_t FitBatchLanes(const struct FitRequest *request);

// Curves per chunk of a batch without a claim counter (on the lanes: per
// claim of the batch's own counter): few enough that a
// chunk stays short however long the curves are (a cancelled run waits for
// the chunks that are running), many enough that handing out chunks costs
// nothing.
int32_t FitBatchChunk(int32_t curveCount, int32_t threads, int32_t sampleCount);

// Fits every curve of a checked request; workspace holds
// FitBatchWorkspaceTotal doubles.  Returns outcome->status ==
// ParallelDone.  After a cancellation (ParallelCancelled) the slots of
// curves not started are left as they were, a fit cut short says
// SimplexExitStopped, and outcome->done counts the curves of whole chunks
// only (on the lanes, which draw from a counter: the curves whose fits
// ended).
bool FitBatch(const struct FitRequest *request, double workspace[],
              struct ParallelOutcome *outcome);

}  // namespace curvetools

#endif
