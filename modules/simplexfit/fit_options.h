// ReadOptions: the start point and the options vector of simplexfit.
//
// startArray is input 2, optionsArray input 3 (read only when inputCount is
// 3 or more; may be null otherwise).  Both must be real, full double arrays;
// the start point must hold a value for each of its n elements, n being its
// larger dimension (an empty start point is 0-by-0), and the options must be
// a vector.  On success *options holds n, the engine's settings and the
// trace flag; otherwise the usage lines are printed and the call ends with
// the rule's message.
#ifndef CURVETOOLS_FIT_OPTIONS_H
#define CURVETOOLS_FIT_OPTIONS_H

#include <stdint.h>

#include "host.h"
#include "simplex.h"

struct FitOptions {
  int32_t n;
  struct SimplexSettings settings;
  bool trace;
};

void ReadOptions(const mxArray *startArray, const mxArray *optionsArray, int inputCount,
                 struct FitOptions *options);

#endif
