// The kernel's exponential: x = k * ln2/128 + r with k the integer nearest
// to x * 128/ln2 and |r| <= ln2/256, so that
//   exp(x) = 2^(k/128) * exp(r) = 2^e * 2^(i/128) * (1 + q),
// with k = 128 e + i, 2^(i/128) from a table of two doubles, and q = exp(r)-1
// from its Taylor series up to r^5 (the first left-out term, r^6/720, is
// below 2^-60 of the result).  The vector paths do the same operations in
// the same order on each element, and leave every argument it cannot take
// whole (NaN, infinities, results near overflow or below the normal range)
// to the scalar code.
#include "kernel/convolution/exp_paths.h"

#include <math.h>
#include <string.h>

#include "kernel/convolution/exp_table.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CURVETOOLS_X86 1
#endif

namespace curvetools {

namespace {

const double InvLn2N = 0x1.71547652b82fep+7;  // 128 / ln 2
// Added and taken away again, it rounds a value below 2^51 to an integer,
// which then sits in the low bits of the sum.
const double Shift = 0x1.8p52;
const uint64_t ShiftBits = 0x4338000000000000u;
// -ln2/128 in two parts; the first has 32 significant bits, so its product
// with any k below 2^21 is exact.
const double NegLn2HighN = -0x1.62e42fee00000p-8;
const double NegLn2LowN = -0x1.a39ef35793c76p-40;
const double C2 = 1.0 / 2.0, C3 = 1.0 / 6.0, C4 = 1.0 / 24.0, C5 = 1.0 / 120.0;
// Within this bound the result is normal and 2^e is a normal double.
const double EasyBound = 708.0;
// exp(x) is finite up to this argument, and rounds to 0 at or below the other.
const double OverflowBound = 0x1.62e42fefa39efp+9;
const double UnderflowBound = -0x1.74910d52d3052p+9;
// The bits of 2^0 less the place of the exponent field.
const uint64_t OneBits = static_cast<uint64_t>(1023) << 52;

inline uint64_t BitsOf(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline double DoubleOf(uint64_t bits) {
  double value;
  memcpy(&value, &bits, sizeof value);
  return value;
}

// 2^power for a power in the normal range, -1022 .. 1023.
inline double PowerOfTwo(int64_t power) {
  return DoubleOf(static_cast<uint64_t>(power + 1023) << 52);
}

// 2^(i/128) * (1 + q) for |x| up to the underflow bound; *rounded holds the
// bits of x * 128/ln2 + Shift, whose low bits are k.
inline double TablePart(double x, uint64_t *rounded) {
  const double z = x * InvLn2N;
  double kd = z + Shift;
  *rounded = BitsOf(kd);
  kd = kd - Shift;
  double r = x + kd * NegLn2HighN;  // exact
  r = r + kd * NegLn2LowN;
  const double r2 = r * r;
  double p = C4 + r * C5;
  p = C3 + r * p;
  p = C2 + r * p;
  const double q = r + r2 * p;
  const uint64_t i = *rounded & (ExpTableSize - 1);
  const double t = ExpTableHigh[i];
  return t + (t * q + ExpTableLow[i]);
}

// NaN, the infinities, and arguments beyond the easy bound.
double EdgeExp(double x) {
  if (isnan(x)) return x + x;
  if (x > OverflowBound) return HUGE_VAL;
  if (x <= UnderflowBound) return 0.0;
  uint64_t rounded;
  const double y = TablePart(x, &rounded);
  const int64_t k = static_cast<int64_t>(rounded - ShiftBits);
  const int64_t e = (k - (k & (ExpTableSize - 1))) / ExpTableSize;  // -1075 .. 1024
  // 2^e in two normal factors: the first product is exact, the second
  // rounds once, into the subnormal range if the result lies there.
  if (e > 0) return (y * PowerOfTwo(e - 1)) * 2.0;
  return (y * PowerOfTwo(e + 1000)) * PowerOfTwo(-1000);
}

void PlainKernel(int32_t count, double a, const double times[], double out[]) {
  for (int32_t i = 0; i < count; ++i) out[i] = FixedExp(a * times[i]);
}

#ifdef CURVETOOLS_X86

__attribute__((target("avx2"))) void Avx2Kernel(int32_t count, double a, const double times[],
                                                double out[]) {
  const __m256d va = _mm256_set1_pd(a);
  const __m256d signless = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
  const __m256d bound = _mm256_set1_pd(EasyBound);
  const __m256d vInvLn2N = _mm256_set1_pd(InvLn2N), vShift = _mm256_set1_pd(Shift);
  const __m256d vHigh = _mm256_set1_pd(NegLn2HighN), vLow = _mm256_set1_pd(NegLn2LowN);
  const __m256d c2 = _mm256_set1_pd(C2), c3 = _mm256_set1_pd(C3);
  const __m256d c4 = _mm256_set1_pd(C4), c5 = _mm256_set1_pd(C5);
  const __m256i indexMask = _mm256_set1_epi64x(ExpTableSize - 1);
  const __m256i one = _mm256_set1_epi64x(static_cast<long long>(OneBits));
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m256d x = _mm256_mul_pd(va, _mm256_loadu_pd(times + i));
    const __m256d easy = _mm256_cmp_pd(_mm256_and_pd(x, signless), bound, _CMP_LE_OQ);
    if (_mm256_movemask_pd(easy) != 0xF) {
      double lanes[4];
      _mm256_storeu_pd(lanes, x);
      for (int lane = 0; lane < 4; ++lane) out[i + lane] = FixedExp(lanes[lane]);
      continue;
    }
    const __m256d z = _mm256_mul_pd(x, vInvLn2N);
    __m256d kd = _mm256_add_pd(z, vShift);
    const __m256i rounded = _mm256_castpd_si256(kd);
    kd = _mm256_sub_pd(kd, vShift);
    __m256d r = _mm256_add_pd(x, _mm256_mul_pd(kd, vHigh));
    r = _mm256_add_pd(r, _mm256_mul_pd(kd, vLow));
    const __m256d r2 = _mm256_mul_pd(r, r);
    __m256d p = _mm256_add_pd(c4, _mm256_mul_pd(r, c5));
    p = _mm256_add_pd(c3, _mm256_mul_pd(r, p));
    p = _mm256_add_pd(c2, _mm256_mul_pd(r, p));
    const __m256d q = _mm256_add_pd(r, _mm256_mul_pd(r2, p));
    const __m256i index = _mm256_and_si256(rounded, indexMask);
    const __m256d t = _mm256_i64gather_pd(ExpTableHigh, index, 8);
    const __m256d tLow = _mm256_i64gather_pd(ExpTableLow, index, 8);
    const __m256d y = _mm256_add_pd(t, _mm256_add_pd(_mm256_mul_pd(t, q), tLow));
    // (rounded - i) << 45 is e in the exponent field: the shift pushes the
    // bits of Shift out of the word.
    const __m256i scale =
        _mm256_add_epi64(_mm256_slli_epi64(_mm256_sub_epi64(rounded, index), 45), one);
    _mm256_storeu_pd(out + i, _mm256_mul_pd(y, _mm256_castsi256_pd(scale)));
  }
  for (; i < count; ++i) out[i] = FixedExp(a * times[i]);
}

// table[indices[0 .. 7]] by eight loads: on some processors a gather is
// several times slower.
__attribute__((target("avx512f"))) inline __m512d Avx512Pick(const double table[],
                                                             const int64_t indices[8]) {
  const __m128d a = _mm_loadh_pd(_mm_load_sd(table + indices[0]), table + indices[1]);
  const __m128d b = _mm_loadh_pd(_mm_load_sd(table + indices[2]), table + indices[3]);
  const __m128d c = _mm_loadh_pd(_mm_load_sd(table + indices[4]), table + indices[5]);
  const __m128d d = _mm_loadh_pd(_mm_load_sd(table + indices[6]), table + indices[7]);
  const __m256d low = _mm256_insertf128_pd(_mm256_castpd128_pd256(a), b, 1);
  const __m256d high = _mm256_insertf128_pd(_mm256_castpd128_pd256(c), d, 1);
  // The masked forms: the plain ones start from an undefined register,
  // which this compiler warns about.
  const __m512d wide = _mm512_maskz_insertf64x4(0xFF, _mm512_setzero_pd(), low, 0);
  return _mm512_maskz_insertf64x4(0xFF, wide, high, 1);
}

__attribute__((target("avx512f"))) void Avx512Kernel(int32_t count, double a,
                                                    const double times[], double out[]) {
  const __m512d va = _mm512_set1_pd(a);
  const __m512i signless = _mm512_set1_epi64(0x7fffffffffffffff);
  const __m512d bound = _mm512_set1_pd(EasyBound);
  const __m512d vInvLn2N = _mm512_set1_pd(InvLn2N), vShift = _mm512_set1_pd(Shift);
  const __m512d vHigh = _mm512_set1_pd(NegLn2HighN), vLow = _mm512_set1_pd(NegLn2LowN);
  const __m512d c2 = _mm512_set1_pd(C2), c3 = _mm512_set1_pd(C3);
  const __m512d c4 = _mm512_set1_pd(C4), c5 = _mm512_set1_pd(C5);
  const __m512i indexMask = _mm512_set1_epi64(ExpTableSize - 1);
  const __m512i one = _mm512_set1_epi64(static_cast<long long>(OneBits));
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m512d x = _mm512_mul_pd(va, _mm512_loadu_pd(times + i));
    const __m512d magnitude = _mm512_castsi512_pd(_mm512_and_si512(_mm512_castpd_si512(x), signless));
    if (_mm512_cmp_pd_mask(magnitude, bound, _CMP_LE_OQ) != 0xFF) {
      double lanes[8];
      _mm512_storeu_pd(lanes, x);
      for (int lane = 0; lane < 8; ++lane) out[i + lane] = FixedExp(lanes[lane]);
      continue;
    }
    const __m512d z = _mm512_mul_pd(x, vInvLn2N);
    __m512d kd = _mm512_add_pd(z, vShift);
    const __m512i rounded = _mm512_castpd_si512(kd);
    kd = _mm512_sub_pd(kd, vShift);
    __m512d r = _mm512_add_pd(x, _mm512_mul_pd(kd, vHigh));
    r = _mm512_add_pd(r, _mm512_mul_pd(kd, vLow));
    const __m512d r2 = _mm512_mul_pd(r, r);
    __m512d p = _mm512_add_pd(c4, _mm512_mul_pd(r, c5));
    p = _mm512_add_pd(c3, _mm512_mul_pd(r, p));
    p = _mm512_add_pd(c2, _mm512_mul_pd(r, p));
    const __m512d q = _mm512_add_pd(r, _mm512_mul_pd(r2, p));
    const __m512i index = _mm512_and_si512(rounded, indexMask);
    alignas(64) int64_t indices[8];
    _mm512_store_si512(indices, index);
    const __m512d t = Avx512Pick(ExpTableHigh, indices);
    const __m512d tLow = Avx512Pick(ExpTableLow, indices);
    const __m512d y = _mm512_add_pd(t, _mm512_add_pd(_mm512_mul_pd(t, q), tLow));
    const __m512i scale = _mm512_add_epi64(
        _mm512_maskz_slli_epi64(0xFF, _mm512_sub_epi64(rounded, index), 45), one);
    _mm512_storeu_pd(out + i, _mm512_mul_pd(y, _mm512_castsi512_pd(scale)));
  }
  for (; i < count; ++i) out[i] = FixedExp(a * times[i]);
}

#endif

}  // namespace

double FixedExp(double x) {
  if (!(fabs(x) <= EasyBound)) return EdgeExp(x);
  uint64_t rounded;
  const double y = TablePart(x, &rounded);
  const uint64_t index = rounded & (ExpTableSize - 1);
  return y * DoubleOf(((rounded - index) << 45) + OneBits);
}

bool ExpPathAvailable(enum ExpPath path) {
  switch (path) {
    case ExpPlain:
      return true;
#ifdef CURVETOOLS_X86
    case ExpAvx2:
      return __builtin_cpu_supports("avx2");
    case ExpAvx512:
      return __builtin_cpu_supports("avx512f");
#endif
    default:
      return false;
  }
}

enum ExpPath ExpWidestPath(void) {
  if (ExpPathAvailable(ExpAvx512)) return ExpAvx512;
  return ExpPathAvailable(ExpAvx2) ? ExpAvx2 : ExpPlain;
}

void ExpKernelOnPath(enum ExpPath path, int32_t count, double a, const double times[],
                     double out[]) {
#ifdef CURVETOOLS_X86
  if (path == ExpAvx512 && ExpPathAvailable(ExpAvx512)) {
    Avx512Kernel(count, a, times, out);
    return;
  }
  if (path == ExpAvx2 && ExpPathAvailable(ExpAvx2)) {
    Avx2Kernel(count, a, times, out);
    return;
  }
#endif
  (void)path;
  PlainKernel(count, a, times, out);
}

}  // namespace curvetools
