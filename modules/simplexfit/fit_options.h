// ReadOptions: the start point and the options of simplexfit.
//
// startArray is input 2, optionsArray input 3 (read only when inputCount is
// 3 or more; may be null otherwise).  The start point must be a real, full
// double array holding a value for each of its n elements, n being its
// larger dimension (an empty start point is 0-by-0), and those n values
// must be finite.  The options are
//   - an fmins options vector (real, full doubles): element 1 the trace,
//     2 and 3 the tolerances, 14 the evaluation cap (a whole number >= 1;
//     2^31 or more, Inf included, leaves the default);
//   - an empty double array ([]): every default;
//   - an optimset struct: TolX, TolFun, MaxFunEvals, MaxIter, Display and
//     FunValCheck (host/optimset.h); the other optimset fields are ignored.
// A NaN tolerance means the default; a count that is not a whole number
// >= 1 (NaN included) is refused.  On success *options holds n,
// the engine's settings and what to print; otherwise the usage lines are
// printed and the call ends with the rule's message.
#ifndef CURVETOOLS_MODULES_SIMPLEXFIT_FIT_OPTIONS_H
#define CURVETOOLS_MODULES_SIMPLEXFIT_FIT_OPTIONS_H

#include <stdint.h>

#include "host/host.h"
#include "host/optimset.h"
#include "kernel/simplex.h"

namespace curvetools {

struct FitOptions {
  int32_t n;
  struct SimplexSettings settings;
  enum FitDisplay display;
  bool funValCheck;  // NaN or Inf from the function ends the call
};

void ReadOptions(const mxArray *startArray, const mxArray *optionsArray, int inputCount,
                 struct FitOptions *options);

}  // namespace curvetools

#endif
