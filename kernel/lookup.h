// Value of a sampled curve at arbitrary abscissae by linear interpolation.
//
// x holds n ascending abscissae and y their values (borrowed, never
// written).  out[i] receives the curve at queries[i]: missing outside
// the closed range [x[0], x[n-1]], otherwise s * (q - x[j]) + y[j] with
// s = (y[j+1] - y[j]) / (x[j+1] - x[j]) on the first segment j whose right
// end is at or above q.  So a query on a repeated abscissa takes the segment
// that ends at the first of the equal samples, and a NaN query gives a NaN
// (from j = 0).  The segment is found by a search that starts from the
// previous query's segment, in O(log distance); with abscissae out of order
// the value is still computed from some segment of the curve, but which one
// is not defined.  n < 1 gives missing for every query and reads
// nothing; for n = 1 a query at x[0] gives y[0].  count < 1 writes nothing.
// No allocation, no host call.
#ifndef CURVETOOLS_KERNEL_LOOKUP_H
#define CURVETOOLS_KERNEL_LOOKUP_H

#include <stdint.h>

namespace curvetools {

// missing is the caller's mark for "no value": a quiet NaN, recognised by a
// NaN test, never by equality.
void LinearLookup(const double x[], const double y[], const double queries[], double out[],
                  int32_t n, int32_t count, double missing);

// The interpolated value at q on the segment that ends at sample k (k >= 1),
// in the order: value difference, abscissa difference, quotient s, s times
// (q - x[k-1]), plus y[k-1].
inline double SegmentValue(const double x[], const double y[], int32_t k, double q) {
  double s = (y[k] - y[k - 1]) / (x[k] - x[k - 1]);
  return s * (q - x[k - 1]) + y[k - 1];
}

// The value LinearLookup gives at one query q, with the segment search
// started from *hint (any index; it is clamped to the curve).  When the
// query lies inside the range, *hint receives the index of the segment's
// right end j+1, a good hint for a nearby query; otherwise it is left alone.
double LookupFromHint(const double x[], const double y[], int32_t n, double q, int32_t *hint,
                      double missing);

}  // namespace curvetools

#endif
