// Argument rules of spanmean (ts, y, fstart, flengths).  On success *samples
// holds the row count of ts and y (possibly 0), *frames the length of
// fstart and flengths (at least 1), *curves the column count of y (1 for
// one curve, any other count for a batch of one curve per column), and
// every array holds the doubles that will be read; otherwise the usage text is printed and the call ends with
// the first failing rule's message, before any argument's data is read.
#ifndef CURVETOOLS_MODULES_SPANMEAN_SPAN_ARGUMENTS_H
#define CURVETOOLS_MODULES_SPANMEAN_SPAN_ARGUMENTS_H

#include <stdint.h>

#include "host/host.h"

namespace curvetools {

void CheckSpanArguments(const mxArray *ts, const mxArray *y, const mxArray *fstart,
                        const mxArray *flengths, int32_t *samples, int32_t *frames,
                        int32_t *curves);

}  // namespace curvetools

#endif
