// Argument rules of convfit's six inputs (start point, input samples,
// sample times, measured values, frame starts, frame lengths), applied
// before the fit starts.  On success *n is the start point's length and
// *model points into the inputs' data, each field's count within what its
// array holds; otherwise the usage text is printed and the call ends with
// the rule's message.
//
// Measured values of more than one row and more than one column are a
// batch: one curve per column, one row per frame; *curves is then their
// column count, model->measuredValues the first column and
// model->measuredCount the row count, and the start point is one row
// shared by all curves or one row per curve (*startPerCurve; n is then its
// column count).  Otherwise *curves is 1 and the call is one fit as always.
#ifndef CURVETOOLS_CONV_ARGUMENTS_H
#define CURVETOOLS_CONV_ARGUMENTS_H

#include <stdint.h>

#include "conv_model.h"
#include "host.h"

void CheckConvArguments(const mxArray *const inputs[6], int32_t *n, ConvModel *model,
                        int32_t *curves, bool *startPerCurve);

#endif
