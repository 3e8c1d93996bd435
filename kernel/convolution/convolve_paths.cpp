// Convolve at the machine's vector width, chosen at run time, so one binary
// runs on any x86-64 and gives the same bits on every path.
//
// The plain loop adds row j = 0, 1, ... of terms (x[j] * y[k]) * h onto the
// outputs out[j+k].  The SSE2 and AVX-512 paths take four rows at a time
// and, for a vector of neighbouring outputs, add the four rows' terms in
// ascending j while the outputs stay in a register; the AVX2 path keeps a
// block of outputs in registers through every row.  Every output still
// receives exactly the plain loop's terms, each formed by the same two
// products, added in the same order onto the same running value.  Multiplies and adds are separate
// instructions (the build never contracts them into fused multiply-adds).
#include "kernel/convolution/convolve_paths.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace curvetools {

namespace {

// out[j+k] = out[j+k] + (x[j] * y[k]) * h, for j ascending, then k.
void PlainLoop(int32_t count, const double x[], const double y[], double h, double out[]) {
  for (int32_t m = 0; m < count; ++m) out[m] = 0.0;
  for (int32_t j = 0; j < count; ++j) {
    const double xj = x[j];
    double *o = out + j;
    const int32_t length = count - j;
    for (int32_t k = 0; k < length; ++k) o[k] = o[k] + (xj * y[k]) * h;
  }
}

#ifdef CURVETOOLS_X86

// Rows taken together by the vector paths.
const int32_t kRows = 4;

// Each pass over rows j0 .. j0+3 starts with the outputs from j0, where row
// j0 + r reaches only the outputs from j0 + r on.  There the paths read
// y[0 ..] once and move it up r lanes for row j0 + r, so nothing before y
// is read.  In the lanes below r, SSE2 and AVX2 clear the term (AND with a
// lane mask) and add it; AVX-512 leaves those lanes out of the add.  Adding
// that +0.0 keeps the output's bits: an output starts at +0.0 and never
// becomes -0.0 (a rounded sum is -0 only when both addends are), and
// v + (+0.0) is v for every other v, infinities and NaN included (an output
// is a sum, so a quiet NaN).  The term is cleared rather than the y it
// reads, so that an infinite or NaN x[j] cannot make a term that does not
// exist NaN.  The outputs past the last whole vector are done with masked
// loads and stores (scalar code for SSE2, where at most one is left), which
// touch nothing past the end of any array.

// The block of rows j0 .. j0+3 on the outputs m0 .. m1-1, one output at a
// time, its rows in ascending order; rows that do not reach an output
// (j > m) add nothing to it.
inline void BlockOnOutputs(int32_t j0, int32_t m0, int32_t m1, const double x[], const double y[],
                           double h, double out[]) {
  for (int32_t m = m0; m < m1; ++m) {
    for (int32_t j = j0; j < j0 + kRows && j <= m; ++j) out[m] = out[m] + (x[j] * y[m - j]) * h;
  }
}

// The rows from j0 on, one row at a time, as in the plain loop.
inline void SingleRows(int32_t j0, int32_t count, const double x[], const double y[], double h,
                       double out[]) {
  for (int32_t j = j0; j < count; ++j) {
    for (int32_t k = 0; k < count - j; ++k) out[j + k] = out[j + k] + (x[j] * y[k]) * h;
  }
}

// (x[j] * y[k]) * h for the vector of outputs whose y[k] are yk.
inline __m128d Sse2Term(__m128d xj, __m128d yk, __m128d vh) {
  __m128d product = _mm_mul_pd(xj, yk);
  return _mm_mul_pd(product, vh);
}

void Sse2Loop(int32_t count, const double x[], const double y[], double h, double out[]) {
  for (int32_t m = 0; m < count; ++m) out[m] = 0.0;
  const __m128d vh = _mm_set1_pd(h);
  const __m128d lane1 = _mm_castsi128_pd(_mm_set_epi64x(-1, 0));
  int32_t j0 = 0;
  for (; j0 + kRows <= count; j0 += kRows) {
    const __m128d x0 = _mm_set1_pd(x[j0]), x1 = _mm_set1_pd(x[j0 + 1]);
    const __m128d x2 = _mm_set1_pd(x[j0 + 2]), x3 = _mm_set1_pd(x[j0 + 3]);
    // Outputs j0 and j0 + 1 get rows j0 and j0 + 1, the second in lane 1
    // only; outputs j0 + 2 and j0 + 3 get all four, the last in lane 1 only.
    const __m128d y01 = _mm_loadu_pd(y), y00 = _mm_load1_pd(y);
    __m128d acc = _mm_loadu_pd(out + j0);
    acc = _mm_add_pd(acc, Sse2Term(x0, y01, vh));
    acc = _mm_add_pd(acc, _mm_and_pd(Sse2Term(x1, y00, vh), lane1));
    _mm_storeu_pd(out + j0, acc);
    acc = _mm_loadu_pd(out + j0 + 2);
    acc = _mm_add_pd(acc, Sse2Term(x0, _mm_loadu_pd(y + 2), vh));
    acc = _mm_add_pd(acc, Sse2Term(x1, _mm_loadu_pd(y + 1), vh));
    acc = _mm_add_pd(acc, Sse2Term(x2, y01, vh));
    acc = _mm_add_pd(acc, _mm_and_pd(Sse2Term(x3, y00, vh), lane1));
    _mm_storeu_pd(out + j0 + 2, acc);
    int32_t m = j0 + kRows;
    for (; m + 2 <= count; m += 2) {
      const double *yr = y + (m - j0);  // row j0 + r reads y[m - j0 - r]
      acc = _mm_loadu_pd(out + m);
      acc = _mm_add_pd(acc, Sse2Term(x0, _mm_loadu_pd(yr), vh));
      acc = _mm_add_pd(acc, Sse2Term(x1, _mm_loadu_pd(yr - 1), vh));
      acc = _mm_add_pd(acc, Sse2Term(x2, _mm_loadu_pd(yr - 2), vh));
      acc = _mm_add_pd(acc, Sse2Term(x3, _mm_loadu_pd(yr - 3), vh));
      _mm_storeu_pd(out + m, acc);
    }
    // At most one output is left, which scalar code does as fast.
    BlockOnOutputs(j0, m, count, x, y, h, out);
  }
  SingleRows(j0, count, x, y, h, out);
}

__attribute__((target("avx2"))) inline __m256d Avx2Term(__m256d xj, __m256d yk, __m256d vh) {
  __m256d product = _mm256_mul_pd(xj, yk);
  return _mm256_mul_pd(product, vh);
}

// The AVX2 path keeps a block of kVectors vectors of neighbouring outputs
// in registers and adds every row's terms to them, in ascending j, before
// it stores them once: no output is loaded or stored per term, and each
// row costs one broadcast of x[j] and one load of y per vector, read
// downwards from y[m0 + ...], which stays in the nearer caches however long
// the curves are.  Every output of a block takes all of its terms in one
// block, starting from +0.0, so a block that overlaps the one before it
// (when the count is not a whole number of blocks) writes the same bits
// again.
const int32_t kVectors = 4;
const int32_t kBlock = 4 * kVectors;

// Rows for one vector of a block: row j adds (x[j] * y[k]) * h, with k the
// output less j, to each lane.  The rows below the block's first output
// reach every lane; row m0 + 4v + r, for r = 1 .. 3, reaches only the
// lanes from r on of vector v, where it reads y[0 ..] moved up r lanes.
struct Avx2Edge {
  __m256d ys1, ys2, ys3;        // y[0 ..] moved up one, two, three lanes
  __m256d from1, from2, from3;  // the lanes from one, two, three on
};

__attribute__((target("avx2"))) inline __m256d Avx2Row(__m256d acc, const double *xj,
                                                       const double *yk, __m256d vh) {
  return _mm256_add_pd(acc, Avx2Term(_mm256_broadcast_sd(xj), _mm256_loadu_pd(yk), vh));
}

// The three rows that reach only part of a vector whose first output is
// m: rows m + 1, m + 2, m + 3.
__attribute__((target("avx2"))) inline __m256d Avx2EdgeRows(__m256d acc, const double x[],
                                                            int32_t m, const Avx2Edge &edge,
                                                            __m256d vh) {
  acc = _mm256_add_pd(acc, _mm256_and_pd(Avx2Term(_mm256_broadcast_sd(x + m + 1), edge.ys1, vh),
                                         edge.from1));
  acc = _mm256_add_pd(acc, _mm256_and_pd(Avx2Term(_mm256_broadcast_sd(x + m + 2), edge.ys2, vh),
                                         edge.from2));
  acc = _mm256_add_pd(acc, _mm256_and_pd(Avx2Term(_mm256_broadcast_sd(x + m + 3), edge.ys3, vh),
                                         edge.from3));
  return acc;
}

// Outputs m0 .. m0 + kBlock - 1, all below count.
__attribute__((target("avx2"))) inline void Avx2Block(int32_t m0, const double x[],
                                                      const double y[], __m256d vh,
                                                      const Avx2Edge &edge, double out[]) {
  __m256d acc[kVectors];
#pragma GCC unroll 8
  for (int32_t v = 0; v < kVectors; ++v) acc[v] = _mm256_setzero_pd();
  // Rows 0 .. m0 reach every lane; vector v reads y[m0 - j + 4v ..].
#pragma GCC unroll 2
  for (int32_t j = 0; j <= m0; ++j) {
    const double *yk = y + (m0 - j);
#pragma GCC unroll 8
    for (int32_t v = 0; v < kVectors; ++v) acc[v] = Avx2Row(acc[v], x + j, yk + 4 * v, vh);
  }
  // Then, for each vector v in turn, its last three rows, and four more
  // whole rows for the vectors above it.
#pragma GCC unroll 8
  for (int32_t v = 0; v < kVectors; ++v) {
    acc[v] = Avx2EdgeRows(acc[v], x, m0 + 4 * v, edge, vh);
#pragma GCC unroll 4
    for (int32_t j = m0 + 4 * v + 1; j <= m0 + 4 * v + 4; ++j) {
#pragma GCC unroll 8
      for (int32_t w = v + 1; w < kVectors; ++w)
        acc[w] = Avx2Row(acc[w], x + j, y + (m0 + 4 * w - j), vh);
    }
  }
#pragma GCC unroll 8
  for (int32_t v = 0; v < kVectors; ++v) _mm256_storeu_pd(out + m0 + 4 * v, acc[v]);
}

__attribute__((target("avx2"))) void Avx2Loop(int32_t count, const double x[], const double y[],
                                              double h, double out[]) {
  // Too short for one block: the plain loop, the same bits.
  if (count < kBlock) {
    PlainLoop(count, x, y, h, out);
    return;
  }
  const __m256d vh = _mm256_set1_pd(h);
  Avx2Edge edge;
  const __m256d ys = _mm256_loadu_pd(y);
  edge.ys1 = _mm256_permute4x64_pd(ys, _MM_SHUFFLE(2, 1, 0, 0));
  edge.ys2 = _mm256_permute4x64_pd(ys, _MM_SHUFFLE(1, 0, 0, 0));
  edge.ys3 = _mm256_permute4x64_pd(ys, _MM_SHUFFLE(0, 0, 0, 0));
  edge.from1 = _mm256_castsi256_pd(_mm256_setr_epi64x(0, -1, -1, -1));
  edge.from2 = _mm256_castsi256_pd(_mm256_setr_epi64x(0, 0, -1, -1));
  edge.from3 = _mm256_castsi256_pd(_mm256_setr_epi64x(0, 0, 0, -1));
  // Blocks at 0, then at the rest of count over kBlock, and on by whole
  // blocks, so that the last one ends at count; the cheap first block is
  // the one that overlaps.
  Avx2Block(0, x, y, vh, edge, out);
  for (int32_t m0 = (count - 1) % kBlock + 1; m0 + kBlock <= count; m0 += kBlock)
    Avx2Block(m0, x, y, vh, edge, out);
}

__attribute__((target("avx512f"))) inline __m512d Avx512Term(__m512d xj, __m512d yk,
                                                             __m512d vh) {
  __m512d product = _mm512_mul_pd(xj, yk);
  return _mm512_mul_pd(product, vh);
}

// The lanes below n, for n >= 0 (all eight from n = 8 on).
inline __mmask8 Avx512LanesBelow(int32_t n) {
  return n >= 8 ? 0xFF : static_cast<__mmask8>((1u << n) - 1);
}

// The lanes a mask of lanes has from lane r on.
inline __mmask8 LanesFrom(int32_t r, __mmask8 lanes) {
  return static_cast<__mmask8>(lanes & (0xFFu << r));
}

__attribute__((target("avx512f"))) void Avx512Loop(int32_t count, const double x[],
                                                   const double y[], double h, double out[]) {
  for (int32_t m = 0; m < count; ++m) out[m] = 0.0;
  const __m512d vh = _mm512_set1_pd(h);
  int32_t j0 = 0;
  for (; j0 + kRows <= count; j0 += kRows) {
    const __m512d x0 = _mm512_set1_pd(x[j0]), x1 = _mm512_set1_pd(x[j0 + 1]);
    const __m512d x2 = _mm512_set1_pd(x[j0 + 2]), x3 = _mm512_set1_pd(x[j0 + 3]);
    // Outputs j0 .. j0+7, as many as there are.  Masked adds leave the lanes
    // a row does not reach as they were; expanding y[0 ..] into the lanes
    // from r on moves it up r lanes.
    const __mmask8 fit = Avx512LanesBelow(count - j0);
    const __mmask8 from1 = LanesFrom(1, fit), from2 = LanesFrom(2, fit);
    const __mmask8 from3 = LanesFrom(3, fit);
    const __m512d ys = _mm512_maskz_loadu_pd(fit, y);
    __m512d acc = _mm512_maskz_loadu_pd(fit, out + j0);
    acc = _mm512_add_pd(acc, Avx512Term(x0, ys, vh));
    acc = _mm512_mask_add_pd(acc, from1, acc,
                             Avx512Term(x1, _mm512_maskz_expand_pd(from1, ys), vh));
    acc = _mm512_mask_add_pd(acc, from2, acc,
                             Avx512Term(x2, _mm512_maskz_expand_pd(from2, ys), vh));
    acc = _mm512_mask_add_pd(acc, from3, acc,
                             Avx512Term(x3, _mm512_maskz_expand_pd(from3, ys), vh));
    _mm512_mask_storeu_pd(out + j0, fit, acc);
    int32_t m = j0 + 8;
    for (; m + 8 <= count; m += 8) {
      const double *yr = y + (m - j0);  // row j0 + r reads y[m - j0 - r]
      acc = _mm512_loadu_pd(out + m);
      acc = _mm512_add_pd(acc, Avx512Term(x0, _mm512_loadu_pd(yr), vh));
      acc = _mm512_add_pd(acc, Avx512Term(x1, _mm512_loadu_pd(yr - 1), vh));
      acc = _mm512_add_pd(acc, Avx512Term(x2, _mm512_loadu_pd(yr - 2), vh));
      acc = _mm512_add_pd(acc, Avx512Term(x3, _mm512_loadu_pd(yr - 3), vh));
      _mm512_storeu_pd(out + m, acc);
    }
    if (m < count) {
      const __mmask8 lanes = Avx512LanesBelow(count - m);
      const double *yr = y + (m - j0);
      acc = _mm512_maskz_loadu_pd(lanes, out + m);
      acc = _mm512_add_pd(acc, Avx512Term(x0, _mm512_maskz_loadu_pd(lanes, yr), vh));
      acc = _mm512_add_pd(acc, Avx512Term(x1, _mm512_maskz_loadu_pd(lanes, yr - 1), vh));
      acc = _mm512_add_pd(acc, Avx512Term(x2, _mm512_maskz_loadu_pd(lanes, yr - 2), vh));
      acc = _mm512_add_pd(acc, Avx512Term(x3, _mm512_maskz_loadu_pd(lanes, yr - 3), vh));
      _mm512_mask_storeu_pd(out + m, lanes, acc);
    }
  }
  SingleRows(j0, count, x, y, h, out);
}

#endif

}  // namespace

void ConvolveOnPath(enum ConvolvePath path, int32_t count, const double x[], const double y[],
                    double h, double out[]) {
  if (!ConvolvePathAvailable(path)) path = ConvolvePlain;
  switch (path) {
#ifdef CURVETOOLS_X86
    case ConvolveSse2:
      Sse2Loop(count, x, y, h, out);
      return;
    case ConvolveAvx2:
      Avx2Loop(count, x, y, h, out);
      return;
    case ConvolveAvx512:
      Avx512Loop(count, x, y, h, out);
      return;
#endif
    default:
      PlainLoop(count, x, y, h, out);
      return;
  }
}

}  // namespace curvetools
