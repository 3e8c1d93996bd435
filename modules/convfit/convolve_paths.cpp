// Convolve at the machine's vector width, chosen at run time, so one binary
// runs on any x86-64 and gives the same bits on every path.
//
// The plain loop adds row j = 0, 1, ... of terms (x[j] * y[k]) * h onto the
// outputs out[j+k].  The vector paths take four rows at a time and, for a
// vector of neighbouring outputs, add the four rows' terms in ascending j
// while the outputs stay in a register: every output still receives exactly
// the plain loop's terms, each formed by the same two products, added in the
// same order onto the same running value.  Multiplies and adds are separate
// instructions (the build never contracts them into fused multiply-adds).
#include "convolve_paths.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CURVETOOLS_X86 1
#endif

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

// (x[j] * y[k]) * h for the vector of outputs whose y[k] start at y.
inline __m128d Sse2Term(__m128d xj, const double *y, __m128d vh) {
  __m128d product = _mm_mul_pd(xj, _mm_loadu_pd(y));
  return _mm_mul_pd(product, vh);
}

void Sse2Loop(int32_t count, const double x[], const double y[], double h, double out[]) {
  for (int32_t m = 0; m < count; ++m) out[m] = 0.0;
  const __m128d vh = _mm_set1_pd(h);
  int32_t j0 = 0;
  for (; j0 + kRows <= count; j0 += kRows) {
    const __m128d x0 = _mm_set1_pd(x[j0]), x1 = _mm_set1_pd(x[j0 + 1]);
    const __m128d x2 = _mm_set1_pd(x[j0 + 2]), x3 = _mm_set1_pd(x[j0 + 3]);
    // Outputs before j0 + 3 are not reached by every row of the block.
    BlockOnOutputs(j0, j0, j0 + kRows - 1, x, y, h, out);
    int32_t m = j0 + kRows - 1;
    for (; m + 2 <= count; m += 2) {
      const double *yr = y + (m - j0);  // row j0 + r reads y[m - j0 - r]
      __m128d acc = _mm_loadu_pd(out + m);
      acc = _mm_add_pd(acc, Sse2Term(x0, yr, vh));
      acc = _mm_add_pd(acc, Sse2Term(x1, yr - 1, vh));
      acc = _mm_add_pd(acc, Sse2Term(x2, yr - 2, vh));
      acc = _mm_add_pd(acc, Sse2Term(x3, yr - 3, vh));
      _mm_storeu_pd(out + m, acc);
    }
    BlockOnOutputs(j0, m, count, x, y, h, out);
  }
  SingleRows(j0, count, x, y, h, out);
}

__attribute__((target("avx2"))) inline __m256d Avx2Term(__m256d xj, const double *y, __m256d vh) {
  __m256d product = _mm256_mul_pd(xj, _mm256_loadu_pd(y));
  return _mm256_mul_pd(product, vh);
}

__attribute__((target("avx2"))) void Avx2Loop(int32_t count, const double x[], const double y[],
                                              double h, double out[]) {
  for (int32_t m = 0; m < count; ++m) out[m] = 0.0;
  const __m256d vh = _mm256_set1_pd(h);
  int32_t j0 = 0;
  for (; j0 + kRows <= count; j0 += kRows) {
    const __m256d x0 = _mm256_set1_pd(x[j0]), x1 = _mm256_set1_pd(x[j0 + 1]);
    const __m256d x2 = _mm256_set1_pd(x[j0 + 2]), x3 = _mm256_set1_pd(x[j0 + 3]);
    BlockOnOutputs(j0, j0, j0 + kRows - 1, x, y, h, out);
    int32_t m = j0 + kRows - 1;
    for (; m + 4 <= count; m += 4) {
      const double *yr = y + (m - j0);
      __m256d acc = _mm256_loadu_pd(out + m);
      acc = _mm256_add_pd(acc, Avx2Term(x0, yr, vh));
      acc = _mm256_add_pd(acc, Avx2Term(x1, yr - 1, vh));
      acc = _mm256_add_pd(acc, Avx2Term(x2, yr - 2, vh));
      acc = _mm256_add_pd(acc, Avx2Term(x3, yr - 3, vh));
      _mm256_storeu_pd(out + m, acc);
    }
    BlockOnOutputs(j0, m, count, x, y, h, out);
  }
  SingleRows(j0, count, x, y, h, out);
}

__attribute__((target("avx512f"))) inline __m512d Avx512Term(__m512d xj, const double *y,
                                                             __m512d vh) {
  __m512d product = _mm512_mul_pd(xj, _mm512_loadu_pd(y));
  return _mm512_mul_pd(product, vh);
}

__attribute__((target("avx512f"))) void Avx512Loop(int32_t count, const double x[],
                                                   const double y[], double h, double out[]) {
  for (int32_t m = 0; m < count; ++m) out[m] = 0.0;
  const __m512d vh = _mm512_set1_pd(h);
  int32_t j0 = 0;
  for (; j0 + kRows <= count; j0 += kRows) {
    const __m512d x0 = _mm512_set1_pd(x[j0]), x1 = _mm512_set1_pd(x[j0 + 1]);
    const __m512d x2 = _mm512_set1_pd(x[j0 + 2]), x3 = _mm512_set1_pd(x[j0 + 3]);
    BlockOnOutputs(j0, j0, j0 + kRows - 1, x, y, h, out);
    int32_t m = j0 + kRows - 1;
    for (; m + 8 <= count; m += 8) {
      const double *yr = y + (m - j0);
      __m512d acc = _mm512_loadu_pd(out + m);
      acc = _mm512_add_pd(acc, Avx512Term(x0, yr, vh));
      acc = _mm512_add_pd(acc, Avx512Term(x1, yr - 1, vh));
      acc = _mm512_add_pd(acc, Avx512Term(x2, yr - 2, vh));
      acc = _mm512_add_pd(acc, Avx512Term(x3, yr - 3, vh));
      _mm512_storeu_pd(out + m, acc);
    }
    BlockOnOutputs(j0, m, count, x, y, h, out);
  }
  SingleRows(j0, count, x, y, h, out);
}

#endif

}  // namespace

bool ConvolvePathAvailable(enum ConvolvePath path) {
  switch (path) {
    case ConvolvePlain:
      return true;
#ifdef CURVETOOLS_X86
    case ConvolveSse2:
      return __builtin_cpu_supports("sse2");
    case ConvolveAvx2:
      return __builtin_cpu_supports("avx2");
    case ConvolveAvx512:
      return __builtin_cpu_supports("avx512f");
#endif
    default:
      return false;
  }
}

enum ConvolvePath ConvolveWidestPath(void) {
  if (ConvolvePathAvailable(ConvolveAvx512)) return ConvolveAvx512;
  if (ConvolvePathAvailable(ConvolveAvx2)) return ConvolveAvx2;
  if (ConvolvePathAvailable(ConvolveSse2)) return ConvolveSse2;
  return ConvolvePlain;
}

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
