// Frame means: mean = area / (last abscissa - first abscissa), the area by
// the trapezoid rule over the points
//   (start, v(start)), (x[c], y[c]), ..., (x[L], y[L]), (stop, v(stop))
// with v the linear lookup, x[c..L] the samples strictly inside the frame,
// and an end dropped when its value is a NaN.  The sum is formed directly
// from the curve arrays, term by term in the order the point list would give
// it, so no copy of the points is needed and a frame may hold any number of
// samples.  The scan for L is the summing loop itself.
#include "frames.h"

#include <cmath>

#include "lookup.h"

namespace {

// One frame.  *stopIndex is where the previous frame's scan ended (the
// first sample at or after its stop); with ascending abscissae, when the
// sample before it lies at or before this frame's start, the cursor would
// step over every sample up to it, so it may jump there at once.
bool FrameMean(const double x[], const double y[], int32_t n, int32_t *cursor,
               int32_t *stopIndex, double start, double stop, double *result) {
  // A NaN bound passes the range test.
  if (n < 1 || stop <= x[0] || start >= x[n - 1]) {
    *result = MissingValue;
    return false;
  }
  // First sample after start; it stops at n-1 at the latest, since start < x[n-1].
  int32_t first = *cursor;
  int32_t previous = *stopIndex;
  if (previous > first && previous < n && start >= x[previous - 1]) first = previous;
  while (start >= x[first]) ++first;
  *cursor = first;

  // x[first] > start, so when x[first-1] < start the start's segment ends at first.
  double startValue;
  if (start < x[0]) {
    startValue = MissingValue;
  } else if (first >= 1 && x[first - 1] < start) {
    startValue = SegmentValue(x, y, first, start);
  } else {
    int32_t hint = first;
    startValue = LookupFromHint(x, y, n, start, &hint);
  }
  bool keepStart = !std::isnan(startValue);

  const bool beyond = stop > x[n - 1];
  double area = 0.0, stopValue, firstX, lastX;
  int32_t last;
  if (beyond || x[first] < stop) {
    // Inner samples first ... last.
    if (keepStart) area = area + (x[first] - start) * (startValue + y[first]) * 0.5;
    int32_t k = first;
    if (beyond) {
      for (; k < n - 1; ++k) area = area + (x[k + 1] - x[k]) * (y[k] + y[k + 1]) * 0.5;
    } else {
      // Ends at n-2 at the latest, since x[n-1] >= stop.
      for (; x[k + 1] < stop; ++k) area = area + (x[k + 1] - x[k]) * (y[k] + y[k + 1]) * 0.5;
    }
    last = k;
    // x[last] < stop <= x[last+1]: the stop's segment ends at last+1.
    stopValue = beyond ? MissingValue : SegmentValue(x, y, last + 1, stop);
    bool keepStop = !std::isnan(stopValue);
    if (keepStop) area = area + (stop - x[last]) * (y[last] + stopValue) * 0.5;
    firstX = keepStart ? start : x[first];
    lastX = keepStop ? stop : x[last];
  } else {
    // Only the two ends; with both dropped the point list runs from stop
    // back to start and holds no pair.
    last = first - 1;
    int32_t hint = first;
    stopValue = LookupFromHint(x, y, n, stop, &hint);
    bool keepStop = !std::isnan(stopValue);
    if (keepStart && keepStop) area = area + (stop - start) * (startValue + stopValue) * 0.5;
    firstX = keepStart ? start : stop;
    lastX = keepStop ? stop : start;
  }
  *stopIndex = last + 1;
  *result = area / (lastX - firstX);
  return true;
}

}  // namespace

bool IntOneFrame(const double x[], const double y[], int32_t n, int32_t *cursor, double start,
                 double stop, double *result) {
  int32_t noScan = 0;
  return FrameMean(x, y, n, cursor, &noScan, start, stop, result);
}

void IntAllFrames(int32_t n, const double x[], const double y[], int32_t frames,
                  const double starts[], const double lengths[], double results[]) {
  int32_t cursor = 0, stopIndex = 0;
  for (int32_t i = 0; i < frames; ++i)
    FrameMean(x, y, n, &cursor, &stopIndex, starts[i], starts[i] + lengths[i], &results[i]);
}
