// convfit on a batch: every column of the measured values fitted on its
// own, on the threads of ParallelFor, with the calling thread polling the
// host's interrupt and drawing the progress line.  Calling thread only.
//
// Everything the workers touch is taken here before they start: the input
// data (borrowed from the host's arrays), one workspace per thread from the
// host's allocator, and the results, written straight into the output
// matrix.  The call ends with curvetools:convfit:interrupted when the user
// interrupts it; all threads have ended by then.
#ifndef CURVETOOLS_CONV_BATCH_RUN_H
#define CURVETOOLS_CONV_BATCH_RUN_H

#include <stdint.h>

#include "conv_model.h"
#include "host.h"
#include "simplex.h"

struct ConvBatchCall {
  ConvModel shared;        // measuredValues: the first curve's column
  int32_t curves;          // > 1
  const double *start;     // n values, or curves x n with startPerCurve
  int32_t n;
  bool startPerCurve;
  SimplexSettings settings;
  int32_t threads;         // requested: >= 1, or 0 for the default
  bool showProgress;       // draw the progress line of a long run
};

// outputs[0] becomes the curves x n matrix of best points.
void RunConvBatch(const ConvBatchCall *call, mxArray *outputs[]);

#endif
