// Value of a sampled curve at arbitrary abscissae by linear interpolation.
//
// x holds n ascending abscissae and y their values (borrowed, never
// written).  out[i] receives the curve at queries[i]: MissingValue outside
// the closed range [x[0], x[n-1]], otherwise s * (q - x[j]) + y[j] with
// s = (y[j+1] - y[j]) / (x[j+1] - x[j]) on the first segment j whose right
// end is at or above q.  A NaN query gives a NaN.  Callers guarantee n >= 1,
// and n >= 2 when a query can lie inside the range.  No allocation.
#ifndef CURVETOOLS_LOOKUP_H
#define CURVETOOLS_LOOKUP_H

#include <stdint.h>

// The module's mark for "no value": a quiet NaN, set by each entry at the
// start of every call.  Recognise it with a NaN test, never by equality.
extern double MissingValue;

void LinearLookup(const double x[], const double y[], const double queries[], double out[],
                  int32_t n, int32_t count);

#endif
