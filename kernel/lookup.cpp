// Piecewise-linear lookup: on the first segment j with x[j+1] >= q,
//   value = s * (q - x[j]) + y[j],  s = (y[j+1] - y[j]) / (x[j+1] - x[j]).
// The segment is found by galloping out from a hint and then bisecting,
// not by a scan from the first sample; on ascending abscissae the test
// x[k] < q holds on a prefix of the samples, so both find the same j.
#include "kernel/lookup.h"

namespace curvetools {

namespace {

// The first k in [lo, hi] with !(x[k] < q), assuming x[k] < q holds on a
// prefix of [lo, hi] and not at hi (ascending abscissae, q <= x[hi] or NaN).
// Probes hint +- 1, 2, 4, ... and then bisects, so an answer d places from
// the hint costs O(log d).  On any other data the result is still in [lo, hi].
int32_t FirstNotBelow(const double x[], int32_t lo, int32_t hi, double q, int32_t hint) {
  if (hint < lo) hint = lo;
  if (hint > hi) hint = hi;
  // Invariant: x[below] < q (or below = lo - 1), !(x[notBelow] < q) (or notBelow = hi).
  int32_t below, notBelow;
  int64_t step = 1;
  if (x[hint] < q) {
    below = hint;
    for (;;) {
      if (hi - below <= step) {
        notBelow = hi;
        break;
      }
      int32_t probe = below + static_cast<int32_t>(step);
      if (!(x[probe] < q)) {
        notBelow = probe;
        break;
      }
      below = probe;
      step *= 2;
    }
  } else {
    notBelow = hint;
    for (;;) {
      if (notBelow - lo < step) {
        below = lo - 1;
        break;
      }
      int32_t probe = notBelow - static_cast<int32_t>(step);
      if (x[probe] < q) {
        below = probe;
        break;
      }
      notBelow = probe;
      step *= 2;
    }
  }
  while (notBelow - below > 1) {
    int32_t middle = below + (notBelow - below) / 2;
    if (x[middle] < q)
      below = middle;
    else
      notBelow = middle;
  }
  return notBelow;
}

}  // namespace

double LookupFromHint(const double x[], const double y[], int32_t n, double q, int32_t *hint,
                      double missing) {
  if (n < 1 || q < x[0] || q > x[n - 1]) return missing;
  // One sample: inside the range means q = x[0], or a NaN query.
  if (n == 1) return q == x[0] ? y[0] : q;
  int32_t k = FirstNotBelow(x, 1, n - 1, q, *hint);
  *hint = k;
  return SegmentValue(x, y, k, q);
}

void LinearLookup(const double x[], const double y[], const double queries[], double out[],
                  int32_t n, int32_t count, double missing) {
  int32_t hint = 1;
  for (int32_t i = 0; i < count; ++i) out[i] = LookupFromHint(x, y, n, queries[i], &hint, missing);
}

}  // namespace curvetools
