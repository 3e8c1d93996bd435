// Argument rules of convfit's six inputs (start point, input samples,
// sample times, measured values, frame starts, frame lengths), applied
// before the fit starts.  On success *n is the start point's length and
// *model points into the inputs' data, each field's count within what its
// array holds; otherwise the usage text is printed and the call ends with
// the rule's message.
#ifndef CURVETOOLS_CONV_ARGUMENTS_H
#define CURVETOOLS_CONV_ARGUMENTS_H

#include <stdint.h>

#include "conv_model.h"
#include "host.h"

void CheckConvArguments(const mxArray *const inputs[6], int32_t *n, ConvModel *model);

#endif
