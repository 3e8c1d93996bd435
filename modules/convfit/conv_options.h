// convfit's options: input 7, an optimset-style struct (host/optimset.h) or
// [] for every default.  Fields:
//   TolX, TolFun        the tolerances, each >= 0 (default 1.0 each; NaN:
//                       the default)
//   MaxFunEvals         the evaluation cap, a whole number >= 1 or Inf
//                       (default 600)
//   MaxIter             the iteration cap, the same (default none)
//   Display             'off' (default) / 'none', 'notify', 'final', 'iter'
//   Weights             one finite weight >= 0 for each measured value
//   Convolution         'direct' (default) or 'recursive' (equally spaced
//                       times only)
//   Threads             a whole number from 1 to 1024: the threads of a
//                       batch (default CURVETOOLS_THREADS, else every
//                       core); ignored by one curve
// Any other optimset field is ignored; an unknown field is refused with its
// name.  Each rule fails after the usage text; the rules of the fit's own
// options and their wording are the engine's (parallel/batch/fit_rules.h),
// as voxelfit's are.
#ifndef CURVETOOLS_MODULES_CONVFIT_CONV_OPTIONS_H
#define CURVETOOLS_MODULES_CONVFIT_CONV_OPTIONS_H

#include <stdint.h>

#include "modules/convfit/conv_arguments.h"
#include "kernel/convolution/conv_fit.h"
#include "host/host.h"
#include "host/optimset.h"
#include "kernel/simplex.h"

namespace curvetools {

struct ConvOptions {
  SimplexSettings settings;
  FitDisplay display;
  ConvCostOptions cost;  // weights point into the options' Weights array
  int32_t threads;       // 0 when not given
};

// options may be null (six inputs); shape is the measured values' and
// model the data's, both already checked (conv_arguments.h).
void ReadConvOptions(const mxArray *options, const MeasuredShape &shape, const ConvModel &model,
                     ConvOptions *out);

}  // namespace curvetools

#endif
