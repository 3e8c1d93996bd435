// Frame means: mean = area / (last abscissa - first abscissa), the area by
// the trapezoid rule over the points
//   (start, v(start)), (x[c], y[c]), ..., (x[L], y[L]), (stop, v(stop))
// with v the linear lookup, x[c..L] the samples strictly inside the frame,
// and an end dropped when its value is a NaN that no NaN sample made (see
// NaNEnd).  The sum is formed directly
// from the curve arrays, term by term in the order the point list would give
// it, so no copy of the points is needed and a frame may hold any number of
// samples.
#include "kernel/frames.h"

#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef CURVETOOLS_X86
#include <immintrin.h>
#endif

#include "kernel/lookup.h"

namespace curvetools {

namespace {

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

#ifdef CURVETOOLS_X86
// The same scans on AVX-512 processors: a window of samples is tested by
// one or two compares into a mask register.  Plain inline, not always: they
// are inlined once the planning is inlined into the AVX-512 path's loop.
#define CURVETOOLS_FRAMES_AVX512 "avx512f,avx512dq,avx512bw,bmi,bmi2"
struct WideScans {
  // Bit i set when x[k + i] < limit (Below) or x[k + i] <= limit, i < 16.
  template <int kCompare>
  __attribute__((target(CURVETOOLS_FRAMES_AVX512))) static inline uint32_t Holds16(
      const double x[], __m512d limit) {
    return _mm512_cmp_pd_mask(_mm512_loadu_pd(x), limit, kCompare) |
           static_cast<uint32_t>(_mm512_cmp_pd_mask(_mm512_loadu_pd(x + 8), limit, kCompare)) << 8;
  }
  __attribute__((target(CURVETOOLS_FRAMES_AVX512))) static inline int32_t After(
      const double x[], int32_t n, int32_t k, double start) {
    const __m512d limit = _mm512_set1_pd(start);
    if (k + 8 <= n) {
      const uint32_t holds = _mm512_cmp_pd_mask(_mm512_loadu_pd(x + k), limit, _CMP_LE_OQ);
      if (holds != 0xffu) return k + static_cast<int32_t>(_tzcnt_u32(~holds));
      k += 8;
    }
    while (k + 16 <= n) {
      const uint32_t holds = Holds16<_CMP_LE_OQ>(x + k, limit);
      if (holds != 0xffffu) return k + static_cast<int32_t>(_tzcnt_u32(~holds));
      k += 16;
    }
    while (start >= x[k]) ++k;
    return k;
  }
  __attribute__((target(CURVETOOLS_FRAMES_AVX512))) static inline int32_t NotBelow(
      const double x[], int32_t n, int32_t k, double stop) {
    const __m512d limit = _mm512_set1_pd(stop);
    while (k + 16 <= n) {
      const uint32_t holds = Holds16<_CMP_LT_OQ>(x + k, limit);
      if (holds != 0xffffu) return k + static_cast<int32_t>(_tzcnt_u32(~holds));
      k += 16;
    }
    while (x[k] < stop) ++k;
    return k;
  }
};
#endif

// Plans the samples of one frame (plan->missing, first, last) and moves the
// cursor as the linear scan from it would, after moving it back when start
// lies before x[cursor-1].  The ends' values wait for PlanEnds: deciding
// first where the inner samples end, before any end's value, made the
// planning a little faster (running all scans of a batch first, then all
// ends, was slower: a second pass over the plans).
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

__attribute__((noinline, cold)) EndValue NaNEnd(const double x[], const double y[], int32_t k,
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
double PlannedMean(const double x[], const double y[], const FramePlan &plan, double missing) {
  if (plan.missing) return missing;
  double area = 0.0;
  if (plan.hasLead) area = area + plan.lead;
  for (int32_t k = plan.first; k < plan.last; ++k)
    area = area + (x[k + 1] - x[k]) * (y[k] + y[k + 1]) * 0.5;
  if (plan.hasTail) area = area + plan.tail;
  return area / plan.width;
}

#ifdef CURVETOOLS_X86

// The AVX2 sums of a run of planned frames.  Summed one frame at a time,
// every frame ends in a loop exit that the processor cannot predict (frames
// hold different numbers of samples), and that, not the arithmetic, was most
// of the cost.  Here four lanes each take a quarter of the run and walk its
// samples as one stream, row k of a lane adding that lane's trapezoid term
// of sample k onto its running sum; at a frame's first inner sample the sum
// restarts from 0 + lead.  So every frame still gets exactly its own sum,
// (((0 + lead) + term first) + ...) + term last-1, then + tail, in its own
// order; the lanes only run side by side.  An absent lead or tail counts as
// +0.0: 0 + 0 is the 0 that the plain sum starts from, and adding +0.0 to a
// sum that started from 0 + lead changes no bit (such a sum is never -0).
// The rows between frames add terms that no frame uses; they are restarted
// over, never read.
const int32_t kStreamLanes = 4;
const int32_t kStreamFrames = 128;  // frames per stream run
const int32_t kStreamRows = 1024;   // rows per lane: the run's arrays stay in cache
// Fewer frames than this are summed one at a time: the stream's set-up (or
// the AVX-512 groups') would cost more than the loop exits it saves (a
// fit's few frames).
const int32_t kStreamLeast = 64;

struct StreamRows {
  // Before the walk: a frame's restart value at its first row; after: the
  // running sums, row by row.
  alignas(32) double sum[kStreamRows][kStreamLanes];
  alignas(32) int8_t restart[kStreamRows][kStreamLanes];  // -1 where a frame starts
  // Each frame's area and width, divided four at a time at the end.
  alignas(32) double area[kStreamFrames];
  alignas(32) double width[kStreamFrames];
};

// Lanes 0..3 of four vectors of four terms become the four rows.
__attribute__((target("avx2"))) inline void Transpose4(const __m256d lane[4], __m256d row[4]) {
  __m256d t0 = _mm256_unpacklo_pd(lane[0], lane[1]), t1 = _mm256_unpackhi_pd(lane[0], lane[1]);
  __m256d t2 = _mm256_unpacklo_pd(lane[2], lane[3]), t3 = _mm256_unpackhi_pd(lane[2], lane[3]);
  row[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
  row[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
  row[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
  row[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
}

// Terms k .. k+3, each (x[k+1] - x[k]) * (y[k] + y[k+1]) * 0.5 as the plain sum forms it.
__attribute__((target("avx2"))) inline __m256d Terms4(const double x[], const double y[]) {
  __m256d dx = _mm256_sub_pd(_mm256_loadu_pd(x + 1), _mm256_loadu_pd(x));
  __m256d sy = _mm256_add_pd(_mm256_loadu_pd(y), _mm256_loadu_pd(y + 1));
  return _mm256_mul_pd(_mm256_mul_pd(dx, sy), _mm256_set1_pd(0.5));
}

// The means of plans[0 .. count-1] (count <= kStreamFrames).  Returns false,
// having written nothing, when the run does not suit the stream: frames
// whose inner samples are not in ascending order without overlap, a lane
// longer than kStreamRows, or rows that would read past the curve's end.
__attribute__((target("avx2"))) bool StreamMeans(const double x[], const double y[], int32_t n,
                                                 const FramePlan plans[], int32_t count,
                                                 double missing, double results[]) {
  // Only the restart marks are cleared: a row's sums are read (a masked
  // load) only in the lanes where a frame starts, after they were written.
  StreamRows st;
  __builtin_memset(st.restart, 0, sizeof st.restart);
  int32_t edge[kStreamLanes + 1], first[kStreamLanes], rows = 0;
  int32_t previousLast = -1;
  for (int32_t q = 0; q <= kStreamLanes; ++q) edge[q] = count * q / kStreamLanes;
  for (int32_t q = 0; q < kStreamLanes; ++q) {
    first[q] = -1;
    for (int32_t b = edge[q]; b < edge[q + 1]; ++b) {
      const FramePlan &plan = plans[b];
      if (plan.missing || plan.last <= plan.first) continue;
      if (plan.first < previousLast) return false;
      previousLast = plan.last;
      if (first[q] < 0) first[q] = plan.first;
      if (plan.last - first[q] > kStreamRows) return false;
      if (plan.last - first[q] > rows) rows = plan.last - first[q];
      const int32_t r = plan.first - first[q];
      st.restart[r][q] = -1;
      st.sum[r][q] = 0.0 + (plan.hasLead ? plan.lead : 0.0);
    }
    if (first[q] < 0) first[q] = 0;
  }
  rows = (rows + 3) & ~3;
  if (rows > kStreamRows) return false;
  for (int32_t q = 0; q < kStreamLanes; ++q)
    if (first[q] + rows >= n) return false;  // row k reads x[k+1] and y[k+1]

  __m256d sum = _mm256_setzero_pd();
  for (int32_t r0 = 0; r0 < rows; r0 += 4) {
    __m256d lane[kStreamLanes], row[4];
    for (int32_t q = 0; q < kStreamLanes; ++q)
      lane[q] = Terms4(x + first[q] + r0, y + first[q] + r0);
    Transpose4(lane, row);
    for (int32_t i = 0; i < 4; ++i) {
      int32_t bytes;
      __builtin_memcpy(&bytes, st.restart[r0 + i], sizeof bytes);
      const __m256i restart = _mm256_cvtepi8_epi64(_mm_cvtsi32_si128(bytes));
      sum = _mm256_blendv_pd(sum, _mm256_maskload_pd(st.sum[r0 + i], restart),
                             _mm256_castsi256_pd(restart));
      sum = _mm256_add_pd(sum, row[i]);
      _mm256_store_pd(st.sum[r0 + i], sum);
    }
  }

  bool anyMissing = false;
  for (int32_t q = 0; q < kStreamLanes; ++q)
    for (int32_t b = edge[q]; b < edge[q + 1]; ++b) {
      const FramePlan &plan = plans[b];
      anyMissing = anyMissing || plan.missing;
      double area = plan.missing || plan.last <= plan.first
                        ? 0.0 + (plan.hasLead ? plan.lead : 0.0)
                        : st.sum[plan.last - 1 - first[q]][q];
      st.area[b] = area + (plan.hasTail ? plan.tail : 0.0);
      st.width[b] = plan.missing ? 1.0 : plan.width;  // a missing plan has no width
    }
  int32_t b = 0;
  for (; b + 4 <= count; b += 4)
    _mm256_storeu_pd(results + b, _mm256_div_pd(_mm256_load_pd(st.area + b), _mm256_load_pd(st.width + b)));
  for (; b < count; ++b) results[b] = st.area[b] / st.width[b];
  if (anyMissing)
    for (b = 0; b < count; ++b)
      if (plans[b].missing) results[b] = missing;
  return true;
}

// The AVX-512 sums: eight frames side by side, one to a lane, each with a
// fixed count of terms: its own, in order, then +0.0 up to the count,
// which changes no bit (the sum starts from 0 + lead and so is never -0).
// A frame's terms are formed eight at a time from its own samples; an
// 8 x 8 transpose then turns the eight frames' rows into steps, so that
// one addition takes step s of all eight sums.  Frames of up to
// kPaddedTerms terms all run the same instructions, with no loop exit that
// depends on the data (such exits, mispredicted, were most of the cost of a
// frame's sum); longer ones, and those too near the curve's end for the
// fixed count, are summed one at a time.
const int32_t kPaddedTerms = 16;

// The terms k .. k+7 with those from k + count on cleared (count <= 8).
__attribute__((target(CURVETOOLS_FRAMES_AVX512))) inline __m512d Terms8(const double x[],
                                                                       const double y[],
                                                                       int32_t count) {
  const __m512d dx = _mm512_sub_pd(_mm512_loadu_pd(x + 1), _mm512_loadu_pd(x));
  const __m512d sy = _mm512_add_pd(_mm512_loadu_pd(y), _mm512_loadu_pd(y + 1));
  const __mmask8 keep = static_cast<__mmask8>(_bzhi_u32(0xffu, static_cast<uint32_t>(count)));
  return _mm512_maskz_mul_pd(keep, _mm512_mul_pd(dx, sy), _mm512_set1_pd(0.5));
}

// Rows 0..7 of an 8 x 8 block become its columns.
__attribute__((target(CURVETOOLS_FRAMES_AVX512))) inline void Transpose8(__m512d r[8]) {
  __m512d t[8], u[8];
  for (int i = 0; i < 8; i += 2) {
    t[i] = _mm512_maskz_unpacklo_pd(0xff, r[i], r[i + 1]);
    t[i + 1] = _mm512_maskz_unpackhi_pd(0xff, r[i], r[i + 1]);
  }
  for (int i = 0; i < 8; i += 4) {
    u[i] = _mm512_maskz_shuffle_f64x2(0xff, t[i], t[i + 2], 0x88);
    u[i + 1] = _mm512_maskz_shuffle_f64x2(0xff, t[i + 1], t[i + 3], 0x88);
    u[i + 2] = _mm512_maskz_shuffle_f64x2(0xff, t[i], t[i + 2], 0xdd);
    u[i + 3] = _mm512_maskz_shuffle_f64x2(0xff, t[i + 1], t[i + 3], 0xdd);
  }
  for (int i = 0; i < 4; ++i) {
    r[i] = _mm512_maskz_shuffle_f64x2(0xff, u[i], u[i + 4], 0x88);
    r[i + 4] = _mm512_maskz_shuffle_f64x2(0xff, u[i], u[i + 4], 0xdd);
  }
}

// The means of plans[0 .. count-1] (count <= kBatchFrames): the areas a
// group of eight at a time, then the divisions eight at a time.
__attribute__((target(CURVETOOLS_FRAMES_AVX512))) void PaddedMeans(
    const double x[], const double y[], int32_t n, const FramePlan plans[], int32_t count,
    double missing, double results[]) {
  alignas(64) double area[kBatchFrames], width[kBatchFrames];
  alignas(64) double lead[8], tail[8];  // each lane's 0 + lead, and tail (+0.0 when absent)
  for (int32_t b0 = 0; b0 < count; b0 += 8) {
    __m512d low[8], high[8];
    uint32_t alone = 0;  // frames summed one by one: long, near the curve's end, or past the batch
    for (int32_t j = 0; j < 8; ++j) {
      const int32_t b = b0 + j;
      if (b >= count) {
        low[j] = high[j] = _mm512_setzero_pd();
        lead[j] = tail[j] = 0.0;
        continue;
      }
      const FramePlan &plan = plans[b];
      width[b] = plan.missing ? 1.0 : plan.width;
      lead[j] = 0.0 + (plan.hasLead ? plan.lead : 0.0);
      tail[j] = plan.hasTail ? plan.tail : 0.0;
      const int32_t terms = plan.missing || plan.last < plan.first ? 0 : plan.last - plan.first;
      const int32_t k = plan.first;
      if (terms > kPaddedTerms || k + kPaddedTerms + 1 > n) {
        alone |= 1u << j;
        low[j] = high[j] = _mm512_setzero_pd();
        continue;
      }
      low[j] = Terms8(x + k, y + k, terms < 8 ? terms : 8);
      high[j] = Terms8(x + k + 8, y + k + 8, terms < 8 ? 0 : terms - 8);
    }
    Transpose8(low);
    Transpose8(high);
    __m512d sum = _mm512_load_pd(lead);
    for (int i = 0; i < 8; ++i) sum = _mm512_add_pd(sum, low[i]);
    for (int i = 0; i < 8; ++i) sum = _mm512_add_pd(sum, high[i]);
    sum = _mm512_add_pd(sum, _mm512_load_pd(tail));
    if (b0 + 8 <= count) {
      _mm512_store_pd(area + b0, sum);
    } else {
      alignas(64) double last[8];
      _mm512_store_pd(last, sum);
      for (int32_t b = b0; b < count; ++b) area[b] = last[b - b0];
    }
    for (; alone != 0; alone &= alone - 1) {
      const int32_t b = b0 + __builtin_ctz(alone);
      const FramePlan &plan = plans[b];
      double s0 = 0.0 + (plan.hasLead ? plan.lead : 0.0);
      for (int32_t k = plan.first; k < plan.last; ++k)
        s0 = s0 + (x[k + 1] - x[k]) * (y[k] + y[k + 1]) * 0.5;
      area[b] = s0 + (plan.hasTail ? plan.tail : 0.0);
    }
  }
  int32_t b = 0;
  for (; b + 8 <= count; b += 8)
    _mm512_storeu_pd(results + b,
                     _mm512_div_pd(_mm512_load_pd(area + b), _mm512_load_pd(width + b)));
  for (; b < count; ++b) results[b] = area[b] / width[b];
  for (b = 0; b < count; ++b)
    if (plans[b].missing) results[b] = missing;
}

#endif

// The means of a batch of plans, one frame at a time.  Inlined: as a call
// it made a fit's few frames measurably slower.
inline __attribute__((always_inline)) void PlainMeans(const double x[], const double y[],
                                                      const FramePlan plans[], int32_t count,
                                                      double missing, double results[]) {
  for (int32_t b = 0; b < count; ++b) results[b] = PlannedMean(x, y, plans[b], missing);
}

// The means of a batch of plans on the given path; a run that the stream
// does not suit is summed one frame at a time.
void BatchMeans(enum FramesPath path, const double x[], const double y[], int32_t n,
                const FramePlan plans[], int32_t count, double missing, double results[]) {
#ifdef CURVETOOLS_X86
  if (path == FramesAvx512 && count >= kStreamLeast) {
    PaddedMeans(x, y, n, plans, count, missing, results);
    return;
  }
  if (path == FramesAvx2 && count >= kStreamLeast) {
    for (int32_t b0 = 0; b0 < count; b0 += kStreamFrames) {
      const int32_t run = count - b0 < kStreamFrames ? count - b0 : kStreamFrames;
      if (!StreamMeans(x, y, n, plans + b0, run, missing, results + b0))
        PlainMeans(x, y, plans + b0, run, missing, results + b0);
    }
    return;
  }
#endif
  (void)n;
  (void)path;
  PlainMeans(x, y, plans, count, missing, results);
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

bool FramesPathAvailable(enum FramesPath path) {
  const InstructionSet set = static_cast<InstructionSet>(path);
  if (set == IsaSse2 || !InstructionSetAvailable(set)) return false;
#ifdef CURVETOOLS_X86
  // The wide scans take mask registers of every width and BMI's bit scans.
  if (path == FramesAvx512)
    return __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
#endif
  return true;
}

namespace {

// The frames a batch at a time: planned, then summed.  The sums of a batch
// are independent of each other and of the planning's branches.
template <class Scans>
inline __attribute__((always_inline)) void AllFramesBatches(
    enum FramesPath path, int32_t n, const double x[], const double y[], int32_t frames,
    const double starts[], const double lengths[], double missing, double results[]) {
  FramePlan plans[kBatchFrames];
  int32_t cursor = 0, stopIndex = 0;
  for (int32_t i0 = 0; i0 < frames; i0 += kBatchFrames) {
    int32_t count = frames - i0 < kBatchFrames ? frames - i0 : kBatchFrames;
    for (int32_t b = 0; b < count; ++b)
      PlanFrame<Scans>(x, y, n, &cursor, &stopIndex, starts[i0 + b],
                       starts[i0 + b] + lengths[i0 + b], missing, &plans[b]);
    BatchMeans(path, x, y, n, plans, count, missing, results + i0);
  }
}

#ifdef CURVETOOLS_X86
__attribute__((target(CURVETOOLS_FRAMES_AVX512))) void AllFramesAvx512(
    int32_t n, const double x[], const double y[], int32_t frames, const double starts[],
    const double lengths[], double missing, double results[]) {
  AllFramesBatches<WideScans>(FramesAvx512, n, x, y, frames, starts, lengths, missing, results);
}
#endif

// IntAllFrames on a path the processor has.
void AllFramesOn(enum FramesPath path, int32_t n, const double x[], const double y[],
                 int32_t frames, const double starts[], const double lengths[], double missing,
                 double results[]) {
#ifdef CURVETOOLS_X86
  if (path == FramesAvx512) {
    AllFramesAvx512(n, x, y, frames, starts, lengths, missing, results);
    return;
  }
#endif
  AllFramesBatches<NarrowScans>(path, n, x, y, frames, starts, lengths, missing, results);
}

}  // namespace

void IntAllFrames(int32_t n, const double x[], const double y[], int32_t frames,
                  const double starts[], const double lengths[], double missing,
                  double results[]) {
  const enum FramesPath path = FramesPathAvailable(FramesAvx512) ? FramesAvx512
                               : FramesPathAvailable(FramesAvx2) ? FramesAvx2
                                                                 : FramesPlain;
  AllFramesOn(path, n, x, y, frames, starts, lengths, missing, results);
}

void IntAllFramesOnPath(enum FramesPath path, int32_t n, const double x[], const double y[],
                        int32_t frames, const double starts[], const double lengths[],
                        double missing, double results[]) {
  if (!FramesPathAvailable(path)) path = FramesPlain;
  AllFramesOn(path, n, x, y, frames, starts, lengths, missing, results);
}

}  // namespace curvetools
