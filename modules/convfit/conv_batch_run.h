// convfit on a batch: every column of the measured values fitted on its
// own, on the threads of ParallelFor, with the calling thread polling the
// host's interrupt and drawing the progress line.  Calling thread only.
//
// Everything the workers touch is taken here before they start: the input
// data (borrowed from the host's arrays), one workspace per thread and the
// exit codes from the host's allocator, and the results, written straight
// into the output arrays, which are made before the run.  The call ends
// with curvetools:convfit:interrupted when the user interrupts it; all
// threads have ended by then.
//
// Outputs, one entry per curve (row k: column k of the measured values):
//   p         curves-by-n
//   fval      curves-by-1
//   exitflag  curves-by-1 (1, 0 or -1, as for one fit)
// No curves give each of them with 0 rows (or, for modelCurve and
// frameMeans, 0 columns), and no fit runs.
//   output    a 1-by-1 struct: iterations and funcCount (curves-by-1),
//             algorithm, message (a summary of all the fits), modelCurve
//             (sample count by curves), frameMeans (frames by curves) and
//             convolution.
// Display: 'off' shows nothing; any other value draws the progress line of
// a run longer than about two seconds; 'final' and 'iter' then print the
// summary, 'notify' only when a fit did not meet the tolerances.  No fit
// traces its steps in a batch.
#ifndef CURVETOOLS_MODULES_CONVFIT_CONV_BATCH_RUN_H
#define CURVETOOLS_MODULES_CONVFIT_CONV_BATCH_RUN_H

#include <stdint.h>

#include "kernel/convolution/conv_model.h"
#include "modules/convfit/conv_options.h"
#include "parallel/batch/fit_batch.h"
#include "host/host.h"

namespace curvetools {

struct ConvBatchCall {
  ConvModel shared;     // measuredValues: the first curve's column
  int32_t curves;       // 0, or > 1
  const double *start;  // n values, or curves x n with startPerCurve
  int32_t n;
  bool startPerCurve;
  const ConvOptions *options;
};

void RunConvBatch(const ConvBatchCall *call, int outputCount, mxArray *outputs[]);

// A request of convfit's model, parameters and options (fit_batch.h) and
// the environment's path (a bad CURVETOOLS_SIMD or CURVETOOLS_LANES ends
// the call with badPathVariable), the curves, starts and results still to
// set; and the one check of it, which ends the call with its rule's text
// when it fails.
void StartConvRequest(const ConvModel &model, int32_t n, const ConvOptions &options,
                      struct FitRequest *request);
void CheckConvRequest(const struct FitRequest *request);

}  // namespace curvetools

#endif
