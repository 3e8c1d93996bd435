// Frame means: mean = area / (last abscissa - first abscissa), the area by
// the trapezoid rule over the points
//   (start, v(start)), (x[c], y[c]), ..., (x[L], y[L]), (stop, v(stop))
// with v the linear lookup, x[c..L] the samples strictly inside the frame,
// and an end dropped when its value is a NaN.  The sum is formed directly
// from the curve arrays, term by term in the order the point list would give
// it, so no copy of the points is needed and a frame may hold any number of
// samples.
#include "frames.h"

#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "lookup.h"

namespace {

// What a frame's mean is made of, found before any of it is added up:
//   mean = (0 + lead + terms first .. last-1 + tail) / width,
// where lead and tail are the trapezoids at the frame's ends (each present
// only when its end has a value) and the terms those of the inner samples.
// Working out the ends first keeps their divisions off the chain of
// additions, and the chains of neighbouring frames can then overlap.
struct FramePlan {
  bool missing;  // outside the curve: the caller's missing value
  bool hasLead, hasTail;
  int32_t first, last;  // inner samples first .. last; last < first when none
  double lead, tail, width;
};

// The scans below find the first k >= from for which a test on x[k]
// fails, exactly as a one-by-one scan does, but test a window of samples
// at once: a frame or a gap shorter than the window then costs no branch
// that depends on the data (such branches, mispredicted, were most of a
// frame's cost).  An answer exists at or before n-1.
#ifdef __SSE2__
// Bit pairs 2i, 2i+1 set when the test holds for p[i], i < 8; cmp is
// _mm_cmplt_pd (x < limit) or _mm_cmple_pd (x <= limit, i.e. limit >= x).
template <__m128d (*cmp)(__m128d, __m128d)>
inline uint32_t HoldsMask8(const double p[], __m128d limit) {
  __m128i a = _mm_castpd_si128(cmp(_mm_loadu_pd(p), limit));
  __m128i b = _mm_castpd_si128(cmp(_mm_loadu_pd(p + 2), limit));
  __m128i c = _mm_castpd_si128(cmp(_mm_loadu_pd(p + 4), limit));
  __m128i d = _mm_castpd_si128(cmp(_mm_loadu_pd(p + 6), limit));
  __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
  return static_cast<uint32_t>(_mm_movemask_epi8(bytes));
}

inline __m128d Below(__m128d v, __m128d limit) { return _mm_cmplt_pd(v, limit); }
inline __m128d AtMost(__m128d v, __m128d limit) { return _mm_cmple_pd(v, limit); }
#endif

// The first k >= from with !(x[k] < stop), 16 samples to a test.
inline int32_t FirstNotBelow(const double x[], int32_t n, int32_t k, double stop) {
#ifdef __SSE2__
  const __m128d limit = _mm_set1_pd(stop);
  while (k + 16 <= n) {
    uint32_t holds = HoldsMask8<Below>(x + k, limit) | HoldsMask8<Below>(x + k + 8, limit) << 16;
    if (holds != ~uint32_t{0}) return k + __builtin_ctz(~holds) / 2;
    k += 16;
  }
#endif
  while (x[k] < stop) ++k;
  return k;
}

// The first k >= from with !(start >= x[k]), 16 samples to a test.
inline int32_t FirstAfter(const double x[], int32_t n, int32_t k, double start) {
#ifdef __SSE2__
  const __m128d limit = _mm_set1_pd(start);
  while (k + 16 <= n) {
    uint32_t holds = HoldsMask8<AtMost>(x + k, limit) | HoldsMask8<AtMost>(x + k + 8, limit) << 16;
    if (holds != ~uint32_t{0}) return k + __builtin_ctz(~holds) / 2;
    k += 16;
  }
#endif
  while (start >= x[k]) ++k;
  return k;
}

// Plans one frame and moves the cursor as the linear scan from it would,
// after moving it back when start lies before x[cursor-1].
// *stopIndex is where the previous frame's scan ended (the first sample at
// or after its stop); with ascending abscissae, when the sample before it
// lies at or before this frame's start, the cursor would step over every
// sample up to it, so it may jump there at once.
void PlanFrame(const double x[], const double y[], int32_t n, int32_t *cursor,
               int32_t *stopIndex, double start, double stop, double missing, FramePlan *plan) {
  plan->hasLead = plan->hasTail = false;
  plan->first = 0;
  plan->last = -1;
  // A NaN bound passes the range test.
  plan->missing = n < 1 || stop <= x[0] || start >= x[n - 1];
  if (plan->missing) return;
  // First sample after start; it stops at n-1 at the latest, since start < x[n-1].
  int32_t first = *cursor;
  // A start before a sample that the cursor has passed (frames out of
  // order) moves the cursor back to the first sample after start, found by
  // bisection: x[k] > start holds on a suffix of 0 .. first-1.  With
  // ascending starts x[cursor-1] <= start always holds, so this never runs.
  if (first > 0 && start < x[first - 1]) {
    int32_t below = -1, above = first - 1;  // x[below] <= start < x[above]
    while (above - below > 1) {
      int32_t middle = below + (above - below) / 2;
      if (start < x[middle])
        above = middle;
      else
        below = middle;
    }
    first = above;
  }
  int32_t previous = *stopIndex;
  if (previous > first && previous < n && start >= x[previous - 1]) first = previous;
  // Every sample from base up to the start lies at or before it, hence
  // before the stop: the stop's scan may begin at base, so that it does not
  // wait for the start's.
  const int32_t base = first;
  // Always the windowed scan, even when the first test already fails: a
  // gap between frames then costs no mispredicted branch.
  first = FirstAfter(x, n, first, start);
  *cursor = first;

  // x[first] > start, so when x[first-1] < start the start's segment ends at first.
  double startValue;
  if (start < x[0]) {
    startValue = missing;
  } else if (first >= 1 && x[first - 1] < start) {
    startValue = SegmentValue(x, y, first, start);
  } else {
    int32_t hint = first;
    startValue = LookupFromHint(x, y, n, start, &hint, missing);
  }
  bool keepStart = !std::isnan(startValue);

  const bool beyond = stop > x[n - 1];
  double firstX, lastX;
  int32_t last;
  if (beyond || x[first] < stop) {
    // Inner samples first ... last; without beyond, last ends at n-2 at the
    // latest, since x[n-1] >= stop.
    if (beyond) {
      last = n - 1;
    } else {
      // x[base .. first] < stop here, so this is the last sample before stop.
      last = FirstNotBelow(x, n, base + 1, stop) - 1;
    }
    plan->first = first;
    plan->last = last;
    if (keepStart) {
      plan->hasLead = true;
      plan->lead = (x[first] - start) * (startValue + y[first]) * 0.5;
    }
    // x[last] < stop <= x[last+1]: the stop's segment ends at last+1.
    double stopValue = beyond ? missing : SegmentValue(x, y, last + 1, stop);
    bool keepStop = !std::isnan(stopValue);
    if (keepStop) {
      plan->hasTail = true;
      plan->tail = (stop - x[last]) * (y[last] + stopValue) * 0.5;
    }
    firstX = keepStart ? start : x[first];
    lastX = keepStop ? stop : x[last];
  } else {
    // Only the two ends; with both dropped the point list runs from stop
    // back to start and holds no pair.
    last = first - 1;
    int32_t hint = first;
    double stopValue = LookupFromHint(x, y, n, stop, &hint, missing);
    bool keepStop = !std::isnan(stopValue);
    if (keepStart && keepStop) {
      plan->hasLead = true;
      plan->lead = (stop - start) * (startValue + stopValue) * 0.5;
    }
    firstX = keepStart ? start : stop;
    lastX = keepStop ? stop : start;
  }
  *stopIndex = last + 1;
  plan->width = lastX - firstX;
}

// The mean a plan describes, added up in the point list's order.
double PlannedMean(const double x[], const double y[], const FramePlan &plan, double missing) {
  if (plan.missing) return missing;
  double area = 0.0;
  if (plan.hasLead) area = area + plan.lead;
  for (int32_t k = plan.first; k < plan.last; ++k)
    area = area + (x[k + 1] - x[k]) * (y[k] + y[k + 1]) * 0.5;
  if (plan.hasTail) area = area + plan.tail;
  return area / plan.width;
}

}  // namespace

bool IntOneFrame(const double x[], const double y[], int32_t n, int32_t *cursor, double start,
                 double stop, double missing, double *result) {
  int32_t noScan = 0;
  FramePlan plan;
  PlanFrame(x, y, n, cursor, &noScan, start, stop, missing, &plan);
  *result = PlannedMean(x, y, plan, missing);
  return !plan.missing;
}

void IntAllFrames(int32_t n, const double x[], const double y[], int32_t frames,
                  const double starts[], const double lengths[], double missing,
                  double results[]) {
  // Frames are planned a batch at a time, then summed: the sums of a batch
  // are independent of each other and of the planning's branches.
  enum { kBatch = 256 };
  FramePlan plans[kBatch];
  int32_t cursor = 0, stopIndex = 0;
  for (int32_t i0 = 0; i0 < frames; i0 += kBatch) {
    int32_t count = frames - i0 < kBatch ? frames - i0 : kBatch;
    for (int32_t b = 0; b < count; ++b)
      PlanFrame(x, y, n, &cursor, &stopIndex, starts[i0 + b], starts[i0 + b] + lengths[i0 + b],
                missing, &plans[b]);
    for (int32_t b = 0; b < count; ++b) results[i0 + b] = PlannedMean(x, y, plans[b], missing);
  }
}
