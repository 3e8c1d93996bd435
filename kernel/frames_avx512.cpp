// The AVX-512 path of the frame means.  A batch of frames goes in two
// passes: the scans find each frame's inner samples (PlanSamples, two
// chains of frames side by side), then eight frames at a time get their
// ends' values, trapezoids and widths and their sums in vector lanes, each
// lane taking exactly the plain path's operations in its order.  A fit's
// few frames (under kStreamLeast) are planned and summed one at a time.
#include "kernel/frame_plan.h"

#ifdef CURVETOOLS_X86

#include <immintrin.h>

namespace curvetools {

namespace {

#define CURVETOOLS_FRAMES_AVX512 "avx512f,avx512dq,avx512bw,avx512vl,bmi,bmi2"
#define CURVETOOLS_FRAMES_WIDE __attribute__((target(CURVETOOLS_FRAMES_AVX512)))

// The scans of PlanSamples on AVX-512 processors: a window of samples is
// tested by one or two compares into a mask register.  Plain inline, not
// always: they are inlined once the planning is inlined into the scans'
// loop.
struct WideScans {
  // Bit i set when x[k + i] < limit (Below) or x[k + i] <= limit, i < 16.
  template <int kCompare>
  CURVETOOLS_FRAMES_WIDE static inline uint32_t Holds16(const double x[], __m512d limit) {
    return _mm512_cmp_pd_mask(_mm512_loadu_pd(x), limit, kCompare) |
           static_cast<uint32_t>(_mm512_cmp_pd_mask(_mm512_loadu_pd(x + 8), limit, kCompare)) << 8;
  }
  CURVETOOLS_FRAMES_WIDE static inline int32_t After(const double x[], int32_t n, int32_t k,
                                                     double start) {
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
  CURVETOOLS_FRAMES_WIDE static inline int32_t NotBelow(const double x[], int32_t n, int32_t k,
                                                        double stop) {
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

// The scans' results of a batch: each frame's inner samples first .. last
// (0 and -1 for a frame outside the curve).
struct BatchSamples {
  alignas(64) int32_t first[kBatchFrames];
  alignas(64) int32_t last[kBatchFrames];
};

// The walk's state between frames: PlanSamples' cursor and stopIndex.
struct ScanState {
  int32_t cursor, stopIndex;
};

// How far ahead of a frame's first inner sample the scans fetch the
// abscissae: the chains' loads wait on memory otherwise (a curve of a
// million samples is not in cache).
const int32_t kFetchAhead = 512;

// PlanSamples for one frame, its samples into *first and *last.  The
// values at the same place are fetched for the sums that follow.
CURVETOOLS_FRAMES_WIDE inline __attribute__((always_inline)) void ScanFrame(
    const double x[], const double y[], int32_t n, ScanState *state, double start,
    double length, int32_t *first, int32_t *last) {
  FramePlan plan;
  PlanSamples<WideScans>(x, n, &state->cursor, &state->stopIndex, start, start + length, &plan);
  *first = plan.first;
  *last = plan.last;
  const int32_t ahead = n - 1 - plan.first < kFetchAhead ? n - 1 : plan.first + kFetchAhead;
  _mm_prefetch(reinterpret_cast<const char *>(x + ahead), _MM_HINT_T0);
  _mm_prefetch(reinterpret_cast<const char *>(y + plan.first), _MM_HINT_T0);
}

// A guess of the first sample after q (an index from 0 to n-1, n >= 2): a
// step from sample `from` by the curve's mean spacing, then a search out
// from there, doubling its steps, and a bisection, as if the abscissae
// ascended.  Near the answer it reads few cache lines, where a bisection of
// the whole curve would miss the cache at most of its steps.
int32_t GuessAfter(const double x[], int32_t n, int32_t from, double q) {
  const double steps = (q - x[from]) / ((x[n - 1] - x[0]) / (n - 1));
  int32_t k = from;
  if (steps > -from && steps < n - 1 - from) k = from + static_cast<int32_t>(steps);
  int32_t below, above;  // x[below] <= q (or below = -1), q < x[above] (or above = n-1)
  int64_t step = 1;
  if (q < x[k]) {
    above = k;
    for (;;) {
      if (above - step < 0) {
        below = -1;
        break;
      }
      below = static_cast<int32_t>(above - step);
      if (!(q < x[below])) break;
      above = below;
      step *= 2;
    }
  } else {
    below = k;
    for (;;) {
      if (below + step >= n - 1) {
        above = n - 1;
        break;
      }
      above = static_cast<int32_t>(below + step);
      if (q < x[above]) break;
      below = above;
      step *= 2;
    }
  }
  while (above - below > 1) {
    const int32_t middle = below + (above - below) / 2;
    if (q < x[middle])
      above = middle;
    else
      below = middle;
  }
  return above;
}

// The scans of frames 0 .. count-1 of a batch (count >= 2), from *state,
// which becomes the state after the last frame.  Each frame's scan starts
// where the previous one's stopped, a chain of dependent loads; so the
// second half of the batch runs as a second chain beside the first, from
// the state that the last frame of the first half leaves when planned from
// the sample after its start (GuessAfter).  The plans are a function
// of the state they start from and the inputs alone: when the first chain
// ends in that very state, the second chain's plans are the ones the walk
// one frame after another gives; otherwise the second half is scanned again
// from the first chain's state.  (Only abscissae that do not ascend, or NaN
// ones, can make the plans differ; a missing or NaN frame at the meeting
// point, or frames out of order, only cost the second scan.)
CURVETOOLS_FRAMES_WIDE void ScanBatch(const double x[], const double y[], int32_t n,
                                      ScanState *state, const double starts[],
                                      const double lengths[], int32_t count, BatchSamples *s) {
  const int32_t half = count / 2;
  ScanState one = *state, two;
  two.cursor = GuessAfter(x, n, one.cursor, starts[half - 1]);
  two.stopIndex = 0;
  {
    int32_t first, last;
    ScanFrame(x, y, n, &two, starts[half - 1], lengths[half - 1], &first, &last);
  }
  const ScanState guess = two;
  for (int32_t b = 0; b < half; ++b) {
    const int32_t c = half + b;
    ScanFrame(x, y, n, &one, starts[b], lengths[b], &s->first[b], &s->last[b]);
    ScanFrame(x, y, n, &two, starts[c], lengths[c], &s->first[c], &s->last[c]);
  }
  if (count > 2 * half)
    ScanFrame(x, y, n, &two, starts[count - 1], lengths[count - 1], &s->first[count - 1],
              &s->last[count - 1]);
  if (one.cursor != guess.cursor || one.stopIndex != guess.stopIndex) {
    two = one;
    for (int32_t b = half; b < count; ++b)
      ScanFrame(x, y, n, &two, starts[b], lengths[b], &s->first[b], &s->last[b]);
  }
  *state = two;
  // The last group's lanes past the batch read these (and leave them unused).
  for (int32_t b = count; b < kBatchFrames && (b & 7) != 0; ++b) s->first[b] = s->last[b] = 0;
}

// Lane j of *a gets p[j][0], of *b p[j][1]: eight pairs of neighbours.
CURVETOOLS_FRAMES_WIDE inline __attribute__((always_inline)) void Pairs(const double *const p[8],
                                                                        __m512d *a, __m512d *b) {
  __m512d low = _mm512_castpd128_pd512(_mm_loadu_pd(p[0]));
  low = _mm512_insertf64x2(low, _mm_loadu_pd(p[1]), 1);
  low = _mm512_insertf64x2(low, _mm_loadu_pd(p[2]), 2);
  low = _mm512_insertf64x2(low, _mm_loadu_pd(p[3]), 3);
  __m512d high = _mm512_castpd128_pd512(_mm_loadu_pd(p[4]));
  high = _mm512_insertf64x2(high, _mm_loadu_pd(p[5]), 1);
  high = _mm512_insertf64x2(high, _mm_loadu_pd(p[6]), 2);
  high = _mm512_insertf64x2(high, _mm_loadu_pd(p[7]), 3);
  *a = _mm512_permutex2var_pd(low, _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14), high);
  *b = _mm512_permutex2var_pd(low, _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15), high);
}

// s * (q - x0) + y0 with s = (y1 - y0) / (x1 - x0): SegmentValue in each lane.
CURVETOOLS_FRAMES_WIDE inline __m512d SegmentValues(__m512d x0, __m512d x1, __m512d y0,
                                                    __m512d y1, __m512d q) {
  const __m512d slope = _mm512_div_pd(_mm512_sub_pd(y1, y0), _mm512_sub_pd(x1, x0));
  return _mm512_add_pd(_mm512_mul_pd(slope, _mm512_sub_pd(q, x0)), y0);
}

// A group's ends, one frame to a lane: 0 + lead, tail (+0.0 when absent)
// and width, as PlanEnds finds them, and which lanes are outside the curve.
struct GroupEnds {
  __m512d lead, tail, width;
  __mmask8 missing;
};

// The ends of frames b0 .. b0+7 (those from count on count as missing).  The
// usual frame (start and stop between two samples each, with inner samples
// and finite values at both ends) is worked out in the lanes, in
// PlanEnds' order of operations; any other goes through PlanEnds itself.
CURVETOOLS_FRAMES_WIDE inline __attribute__((always_inline)) GroupEnds
EndsOfGroup(const double x[], const double y[], int32_t n, const double starts[],
            const double lengths[], const BatchSamples &s, int32_t b0, int32_t count,
            double missing) {
  const __mmask8 live =
      static_cast<__mmask8>(count - b0 >= 8 ? 0xffu : _bzhi_u32(0xffu, count - b0));
  const __m512d x0 = _mm512_set1_pd(x[0]), xLast = _mm512_set1_pd(x[n - 1]);
  const __m512d start = _mm512_maskz_loadu_pd(live, starts + b0);
  const __m512d stop = _mm512_add_pd(start, _mm512_maskz_loadu_pd(live, lengths + b0));
  const __m256i first = _mm256_load_si256(reinterpret_cast<const __m256i *>(s.first + b0));
  const __m256i last = _mm256_load_si256(reinterpret_cast<const __m256i *>(s.last + b0));
  GroupEnds ends;
  // PlanSamples' test; a NaN bound passes it.
  ends.missing = static_cast<__mmask8>(_mm512_cmp_pd_mask(stop, x0, _CMP_LE_OQ) |
                                       _mm512_cmp_pd_mask(start, xLast, _CMP_GE_OQ) | ~live);
  // Lanes whose samples first-1, first, last and last+1 exist: the start
  // not before the curve, the stop not beyond it, inner samples.
  const __m256i one = _mm256_set1_epi32(1);
  const __mmask8 inside =
      static_cast<__mmask8>(~ends.missing) & _mm512_cmp_pd_mask(start, x0, _CMP_NLT_UQ) &
      _mm512_cmp_pd_mask(stop, xLast, _CMP_NGT_UQ) & _mm256_cmpge_epi32_mask(first, one) &
      _mm256_cmpge_epi32_mask(last, first) &
      _mm256_cmplt_epi32_mask(last, _mm256_set1_epi32(n - 1));
  const double *startX[8], *startY[8], *stopX[8], *stopY[8];
  for (int32_t j = 0; j < 8; ++j) {
    const bool use = (inside >> j) & 1;  // else any two samples: the lane is redone below
    const int32_t before = use ? s.first[b0 + j] - 1 : 0, at = use ? s.last[b0 + j] : 0;
    startX[j] = x + before;
    startY[j] = y + before;
    stopX[j] = x + at;
    stopY[j] = y + at;
  }
  __m512d xs0, xs1, ys0, ys1, xt0, xt1, yt0, yt1;
  Pairs(startX, &xs0, &xs1);
  Pairs(startY, &ys0, &ys1);
  Pairs(stopX, &xt0, &xt1);
  Pairs(stopY, &yt0, &yt1);
  const __m512d startValue = SegmentValues(xs0, xs1, ys0, ys1, start);
  const __m512d stopValue = SegmentValues(xt0, xt1, yt0, yt1, stop);
  const __m512d half = _mm512_set1_pd(0.5);
  ends.lead = _mm512_add_pd(
      _mm512_setzero_pd(),
      _mm512_mul_pd(_mm512_mul_pd(_mm512_sub_pd(xs1, start), _mm512_add_pd(startValue, ys1)),
                    half));
  ends.tail = _mm512_mul_pd(
      _mm512_mul_pd(_mm512_sub_pd(stop, xt0), _mm512_add_pd(yt0, stopValue)), half);
  ends.width = _mm512_sub_pd(stop, start);
  // The start strictly after sample first-1, both values numbers.
  const __mmask8 usual = inside & _mm512_cmp_pd_mask(xs0, start, _CMP_LT_OQ) &
                         _mm512_cmp_pd_mask(startValue, startValue, _CMP_ORD_Q) &
                         _mm512_cmp_pd_mask(stopValue, stopValue, _CMP_ORD_Q);
  uint32_t other = static_cast<uint8_t>(~usual & ~ends.missing);
  if (__builtin_expect(other != 0, 0)) {
    alignas(64) double lead[8], tail[8], width[8];
    _mm512_store_pd(lead, ends.lead);
    _mm512_store_pd(tail, ends.tail);
    _mm512_store_pd(width, ends.width);
    for (; other != 0; other &= other - 1) {
      const int32_t j = __builtin_ctz(other), b = b0 + j;
      FramePlan plan;
      plan.missing = false;
      plan.lead = plan.tail = 0.0;  // read only when present; set to quiet the compiler
      plan.first = s.first[b];
      plan.last = s.last[b];
      PlanEnds(x, y, n, starts[b], starts[b] + lengths[b], missing, &plan);
      lead[j] = 0.0 + (plan.hasLead ? plan.lead : 0.0);
      tail[j] = plan.hasTail ? plan.tail : 0.0;
      width[j] = plan.width;
    }
    ends.lead = _mm512_load_pd(lead);
    ends.tail = _mm512_load_pd(tail);
    ends.width = _mm512_load_pd(width);
  }
  return ends;
}

// The sums: eight frames side by side, one to a lane, each with a fixed
// count of terms: its own, in order, then +0.0 up to the count, which
// changes no bit (the sum starts from 0 + lead and so is never -0).  A
// frame's terms are formed eight at a time from its own samples; an 8 x 8
// transpose then turns the eight frames' rows into steps, so that one
// addition takes step s of all eight sums.  Frames of up to kPaddedTerms
// terms all run the same instructions, with no loop exit that depends on
// the data (such exits, mispredicted, were most of the cost of a frame's
// sum); longer ones, and those too near the curve's end for the fixed
// count, are summed one at a time.
const int32_t kPaddedTerms = 16;

// What a lane past its frame's terms reads: as many samples as a padded sum.
alignas(64) const double kNoSamples[kPaddedTerms + 8] = {};

// The terms k .. k+7 with those from k + count on cleared (count <= 8).
CURVETOOLS_FRAMES_WIDE inline __m512d Terms8(const double x[], const double y[], int32_t count) {
  const __m512d dx = _mm512_sub_pd(_mm512_loadu_pd(x + 1), _mm512_loadu_pd(x));
  const __m512d sy = _mm512_add_pd(_mm512_loadu_pd(y), _mm512_loadu_pd(y + 1));
  const __mmask8 keep = static_cast<__mmask8>(_bzhi_u32(0xffu, static_cast<uint32_t>(count)));
  return _mm512_maskz_mul_pd(keep, _mm512_mul_pd(dx, sy), _mm512_set1_pd(0.5));
}

// Rows 0..7 of an 8 x 8 block become its columns.
CURVETOOLS_FRAMES_WIDE inline void Transpose8(__m512d r[8]) {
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

// sum plus the eight steps of the rows, in order.
CURVETOOLS_FRAMES_WIDE inline __m512d AddSteps(__m512d sum, __m512d rows[8]) {
  Transpose8(rows);
  for (int i = 0; i < 8; ++i) sum = _mm512_add_pd(sum, rows[i]);
  return sum;
}

// How far ahead, in frames, the sums fetch a frame's values (the scans
// fetched them to the first level too, but a batch is more than it holds).
const int32_t kSumFetchAhead = 32;

// The means of frames 0 .. count-1 of a batch whose scans are in s.
CURVETOOLS_FRAMES_WIDE void BatchMeans(const double x[], const double y[], int32_t n,
                                       const double starts[], const double lengths[],
                                       const BatchSamples &s, int32_t count, double missing,
                                       double results[]) {
  for (int32_t b0 = 0; b0 < count; b0 += 8) {
    if (b0 + kSumFetchAhead + 8 <= count)
      for (int32_t j = 0; j < 8; ++j)
        _mm_prefetch(reinterpret_cast<const char *>(y + s.first[b0 + kSumFetchAhead + j]),
                     _MM_HINT_T0);
    const GroupEnds ends = EndsOfGroup(x, y, n, starts, lengths, s, b0, count, missing);
    uint32_t alone = 0;  // frames summed one by one: long, or near the curve's end
    const double *laneX[8], *laneY[8];
    int32_t terms[8];
    for (int32_t j = 0; j < 8; ++j) {
      const int32_t k = s.first[b0 + j], inner = s.last[b0 + j] - k;
      const bool gone = (ends.missing >> j) & 1;
      const bool padded = inner <= kPaddedTerms && k + kPaddedTerms + 1 <= n;
      if (!gone && !padded) alone |= 1u << j;
      const bool use = !gone && padded && inner > 0;
      laneX[j] = use ? x + k : kNoSamples;
      laneY[j] = use ? y + k : kNoSamples;
      terms[j] = use ? inner : 0;
    }
    __m512d rows[8];
    for (int32_t j = 0; j < 8; ++j)
      rows[j] = Terms8(laneX[j], laneY[j], terms[j] < 8 ? terms[j] : 8);
    __m512d sum = AddSteps(ends.lead, rows);
    for (int32_t j = 0; j < 8; ++j)
      rows[j] = Terms8(laneX[j] + 8, laneY[j] + 8, terms[j] < 8 ? 0 : terms[j] - 8);
    sum = _mm512_add_pd(AddSteps(sum, rows), ends.tail);
    if (__builtin_expect(alone != 0, 0)) {
      alignas(64) double area[8], lead[8], tail[8];
      _mm512_store_pd(area, sum);
      _mm512_store_pd(lead, ends.lead);
      _mm512_store_pd(tail, ends.tail);
      for (; alone != 0; alone &= alone - 1) {
        const int32_t j = __builtin_ctz(alone), b = b0 + j;
        double s0 = lead[j];
        for (int32_t k = s.first[b]; k < s.last[b]; ++k)
          s0 = s0 + (x[k + 1] - x[k]) * (y[k] + y[k + 1]) * 0.5;
        area[j] = s0 + tail[j];
      }
      sum = _mm512_load_pd(area);
    }
    const __m512d mean = _mm512_mask_blend_pd(ends.missing, _mm512_div_pd(sum, ends.width),
                                              _mm512_set1_pd(missing));
    const __mmask8 live =
        static_cast<__mmask8>(count - b0 >= 8 ? 0xffu : _bzhi_u32(0xffu, count - b0));
    _mm512_mask_storeu_pd(results + b0, live, mean);
  }
}

}  // namespace

CURVETOOLS_FRAMES_WIDE void AllFramesAvx512(int32_t n, const double x[], const double y[],
                                            int32_t frames, const double starts[],
                                            const double lengths[], double missing,
                                            double results[]) {
  ScanState state = {0, 0};
  BatchSamples samples;
  int32_t i0 = 0;
  for (; n >= 2 && frames - i0 >= kStreamLeast; i0 += kBatchFrames) {
    const int32_t count = frames - i0 < kBatchFrames ? frames - i0 : kBatchFrames;
    ScanBatch(x, y, n, &state, starts + i0, lengths + i0, count, &samples);
    BatchMeans(x, y, n, starts + i0, lengths + i0, samples, count, missing, results + i0);
  }
  // A fit's few frames, the few after the last batch, and any frames of a
  // curve of fewer than two samples.
  FramePlan plans[kStreamLeast];
  for (; i0 < frames; i0 += kStreamLeast) {
    const int32_t count = frames - i0 < kStreamLeast ? frames - i0 : kStreamLeast;
    for (int32_t b = 0; b < count; ++b)
      PlanFrame<WideScans>(x, y, n, &state.cursor, &state.stopIndex, starts[i0 + b],
                           starts[i0 + b] + lengths[i0 + b], missing, &plans[b]);
    PlainMeans(x, y, plans, count, missing, results + i0);
  }
}

}  // namespace curvetools

#endif
