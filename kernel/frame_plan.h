// What the paths of the frame means (frames.cpp, frames_avx512.cpp) share:
// the plan of one frame (where its inner samples lie, its ends' trapezoids
// and width), the scans that find its samples, and the mean a plan gives.
// Internal to those files.  The callers guarantee the contracts written at
// each function; everything here reads the caller's arrays only, allocates
// nothing and keeps no state, so any thread may call it.
#ifndef CURVETOOLS_KERNEL_FRAME_PLAN_H
#define CURVETOOLS_KERNEL_FRAME_PLAN_H

#include <stdint.h>

#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "kernel/instruction_sets.h"
#include "kernel/lookup.h"

namespace curvetools {

// What a frame's mean is made of, found before any of it is added up:
//   mean = (0 + lead + terms first .. last-1 + tail) / width,
// where lead and tail are the trapezoids at the frame's ends (each present
// only when its end has a value) and the terms those of the inner samples.
// Working out the ends first keeps their divisions off the chain of
// additions, and the chains of neighbouring frames can then overlap.
const int32_t kBatchFrames = 1024;  // frames planned, then summed, at a time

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

// The first k >= from with !(start >= x[k]): 8 samples first, then 16 to a
// test.  From the previous frame's stop the answer is mostly a few samples
// on (the gap between frames), and the narrower first window is the cheaper.
inline int32_t FirstAfter(const double x[], int32_t n, int32_t k, double start) {
#ifdef __SSE2__
  const __m128d limit = _mm_set1_pd(start);
  if (k + 8 <= n) {
    uint32_t holds = HoldsMask8<AtMost>(x + k, limit);
    if (holds != 0xffffu) return k + __builtin_ctz(~holds) / 2;
    k += 8;
  }
  while (k + 16 <= n) {
    uint32_t holds = HoldsMask8<AtMost>(x + k, limit) | HoldsMask8<AtMost>(x + k + 8, limit) << 16;
    if (holds != ~uint32_t{0}) return k + __builtin_ctz(~holds) / 2;
    k += 16;
  }
#endif
  while (start >= x[k]) ++k;
  return k;
}

// The scans above, as PlanSamples takes them.
struct NarrowScans {
  static int32_t After(const double x[], int32_t n, int32_t k, double start) {
    return FirstAfter(x, n, k, start);
  }
  static int32_t NotBelow(const double x[], int32_t n, int32_t k, double stop) {
    return FirstNotBelow(x, n, k, stop);
  }
};


// Plans the samples of one frame (plan->missing, first, last) and moves the
// cursor as the linear scan from it would, after moving it back when start
// lies before x[cursor-1].  The ends' values wait for PlanEnds: deciding
// first where the inner samples end, before any end's value, made the
// planning a little faster.  (One frame at a time, running all scans of a
// batch first, then all ends, was slower: a second pass over the plans; the
// AVX-512 path does so, since it works out eight frames' ends at once.)
// *stopIndex is where the previous frame's scan ended (the first sample at
// or after its stop); with ascending abscissae, when the sample before it
// lies at or before this frame's start, the cursor would step over every
// sample up to it, so it may jump there at once.
// Always inlined: as a call, the planning loop of a batch ran slower.
template <class Scans>
inline __attribute__((always_inline)) void PlanSamples(const double x[], int32_t n,
                                                       int32_t *cursor, int32_t *stopIndex,
                                                       double start, double stop,
                                                       FramePlan *plan) {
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
  first = Scans::After(x, n, first, start);
  *cursor = first;
  plan->first = first;
  int32_t last;
  if (stop > x[n - 1]) {
    last = n - 1;
  } else if (x[first] < stop) {
    // x[base .. first] < stop here, so this is the last sample before stop;
    // it is n-2 at the latest, since x[n-1] >= stop.
    last = Scans::NotBelow(x, n, base + 1, stop) - 1;
  } else {
    last = first - 1;  // no inner sample
  }
  plan->last = last;
  *stopIndex = last + 1;
}

// An end inside the curve whose value on the segment that ends at sample k
// came out NaN (1 <= k < n; q may be a NaN bound).  With a NaN sample at
// either end of the segment the end is kept, so that the frame's mean
// depends on it: on a sample it is that sample's value (a NaN only when the
// sample is one; the neighbour beyond it plays no part), between the two it
// stays the NaN.  Otherwise the NaN comes from the bound or from infinite
// samples, and the end is dropped as one outside the curve.  Finite data
// never come here; out of line, so that the planning stays as it was.
struct EndValue {
  double value;
  bool kept;
};

__attribute__((noinline, cold)) inline EndValue NaNEnd(const double x[], const double y[], int32_t k,
                                                double q, double value) {
  EndValue end = {value, false};
  if (std::isnan(q) || !(std::isnan(y[k - 1]) || std::isnan(y[k]))) return end;
  end.kept = true;
  // The lookup's segment ends at the first sample at or after q, so q lies
  // on x[k-1] only for k = 1 (q = x[0]).
  end.value = q == x[k - 1] ? y[k - 1] : q == x[k] ? y[k] : value;
  return end;
}

// The rest of a plan that PlanSamples began: the ends' values, lead, tail
// and width (the ends' lookups never move the cursor).
inline __attribute__((always_inline)) void PlanEnds(const double x[], const double y[],
                                                    int32_t n, double start, double stop,
                                                    double missing, FramePlan *plan) {
  plan->hasLead = plan->hasTail = false;
  if (plan->missing) return;
  const int32_t first = plan->first, last = plan->last;
  // x[first] > start, so when x[first-1] < start the start's segment ends at first.
  double startValue = missing;
  bool keepStart = false;
  if (!(start < x[0])) {
    int32_t segment = first;
    if (first >= 1 && x[first - 1] < start)
      startValue = SegmentValue(x, y, first, start);
    else
      startValue = LookupFromHint(x, y, n, start, &segment, missing);
    keepStart = !std::isnan(startValue);
    if (!keepStart) {
      const EndValue end = NaNEnd(x, y, segment, start, startValue);
      keepStart = end.kept;
      startValue = end.value;
    }
  }

  const bool beyond = stop > x[n - 1];
  double firstX, lastX;
  // PlanSamples' inner branch, whatever the order of the abscissae: there
  // x[base .. first-1] <= start < x[first] < stop (or start is a NaN and
  // first = base), so the stop's scan passes first and last >= first.
  if (last >= first) {
    // Inner samples first ... last.
    if (keepStart) {
      plan->hasLead = true;
      plan->lead = (x[first] - start) * (startValue + y[first]) * 0.5;
    }
    // x[last] < stop <= x[last+1]: the stop's segment ends at last+1.
    double stopValue = beyond ? missing : SegmentValue(x, y, last + 1, stop);
    bool keepStop = !std::isnan(stopValue);
    if (!keepStop && !beyond) {
      const EndValue end = NaNEnd(x, y, last + 1, stop, stopValue);
      keepStop = end.kept;
      stopValue = end.value;
    }
    if (keepStop) {
      plan->hasTail = true;
      plan->tail = (stop - x[last]) * (y[last] + stopValue) * 0.5;
    }
    firstX = keepStart ? start : x[first];
    lastX = keepStop ? stop : x[last];
  } else {
    // Only the two ends; with both dropped the point list runs from stop
    // back to start and holds no pair.
    int32_t segment = first;
    double stopValue = LookupFromHint(x, y, n, stop, &segment, missing);
    bool keepStop = !std::isnan(stopValue);
    if (!keepStop) {
      const EndValue end = NaNEnd(x, y, segment, stop, stopValue);
      keepStop = end.kept;
      stopValue = end.value;
    }
    if (keepStart && keepStop) {
      plan->hasLead = true;
      plan->lead = (stop - start) * (startValue + stopValue) * 0.5;
    }
    firstX = keepStart ? start : stop;
    lastX = keepStop ? stop : start;
  }
  plan->width = lastX - firstX;
}

// One whole plan: PlanSamples, then PlanEnds.
template <class Scans = NarrowScans>
inline __attribute__((always_inline)) void PlanFrame(const double x[], const double y[],
                                                     int32_t n, int32_t *cursor,
                                                     int32_t *stopIndex, double start,
                                                     double stop, double missing,
                                                     FramePlan *plan) {
  PlanSamples<Scans>(x, n, cursor, stopIndex, start, stop, plan);
  PlanEnds(x, y, n, start, stop, missing, plan);
}

// The mean a plan describes, added up in the point list's order.
inline double PlannedMean(const double x[], const double y[], const FramePlan &plan, double missing) {
  if (plan.missing) return missing;
  double area = 0.0;
  if (plan.hasLead) area = area + plan.lead;
  for (int32_t k = plan.first; k < plan.last; ++k)
    area = area + (x[k + 1] - x[k]) * (y[k] + y[k + 1]) * 0.5;
  if (plan.hasTail) area = area + plan.tail;
  return area / plan.width;
}

// Fewer frames than this are summed one at a time: the stream's set-up (or
// the AVX-512 groups') would cost more than the loop exits it saves (a
// fit's few frames).
const int32_t kStreamLeast = 64;

// The means of a batch of plans, one frame at a time.  Inlined: as a call
// it made a fit's few frames measurably slower.
inline __attribute__((always_inline)) void PlainMeans(const double x[], const double y[],
                                                      const FramePlan plans[], int32_t count,
                                                      double missing, double results[]) {
  for (int32_t b = 0; b < count; ++b) results[b] = PlannedMean(x, y, plans[b], missing);
}

#ifdef CURVETOOLS_X86
// IntAllFrames on the AVX-512 path (frames_avx512.cpp), for a caller that
// has checked FramesPathAvailable(FramesAvx512).
void AllFramesAvx512(int32_t n, const double x[], const double y[], int32_t frames,
                     const double starts[], const double lengths[], double missing,
                     double results[]);
#endif

}  // namespace curvetools

#endif
