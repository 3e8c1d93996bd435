// Frame means: mean = area / (last abscissa - first abscissa), the area by
// the trapezoid rule over the points
//   (start, v(start)), (x[c], y[c]), ..., (x[L], y[L]), (stop, v(stop))
// with v the linear lookup, x[c..L] the samples strictly inside the frame,
// and an end dropped when its value is a NaN that no NaN sample made (see
// NaNEnd).  The sum is formed directly
// from the curve arrays, term by term in the order the point list would give
// it, so no copy of the points is needed and a frame may hold any number of
// samples.  The plan of a frame is in frame_plan.h, the AVX-512 path in
// frames_avx512.cpp; here are the entries, the plain path and the AVX2 sums.
#include "kernel/frames.h"

#ifdef CURVETOOLS_X86
#include <immintrin.h>
#endif

#include "kernel/frame_plan.h"

namespace curvetools {

namespace {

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

#endif

// The means of a batch of plans on the given path; a run that the stream
// does not suit is summed one frame at a time.
void BatchMeans(enum FramesPath path, const double x[], const double y[], int32_t n,
                const FramePlan plans[], int32_t count, double missing, double results[]) {
#ifdef CURVETOOLS_X86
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
  plan.lead = plan.tail = 0.0;  // read only when present; set to quiet the compiler
  PlanFrame(x, y, n, cursor, &noScan, start, stop, missing, &plan);
  *result = PlannedMean(x, y, plan, missing);
  return !plan.missing;
}

bool FramesPathAvailable(enum FramesPath path) {
  const InstructionSet set = static_cast<InstructionSet>(path);
  if (set == IsaSse2 || !InstructionSetAvailable(set)) return false;
#ifdef CURVETOOLS_X86
  // The wide scans take mask registers of every width and BMI's bit scans;
  // the ends' index tests compare eight 32-bit indices (VL).
  if (path == FramesAvx512)
    return __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2");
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
