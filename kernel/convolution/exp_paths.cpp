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

#include "kernel/convolution/exp_parts.h"
#include "kernel/convolution/exp_table.h"

namespace curvetools {

namespace {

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
  const double t = ExpTable[i][0];
  return t + (t * q + ExpTable[i][1]);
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

}  // namespace

double FixedExp(double x) {
  if (!(fabs(x) <= EasyBound)) return EdgeExp(x);
  uint64_t rounded;
  const double y = TablePart(x, &rounded);
  const uint64_t index = rounded & (ExpTableSize - 1);
  return y * DoubleOf(((rounded - index) << 45) + OneBits);
}

bool ExpPathAvailable(enum ExpPath path) {
  const InstructionSet set = static_cast<InstructionSet>(path);
  return set != IsaSse2 && InstructionSetAvailable(set);
}

// A processor whose widest is SSE2 takes the plain loop.
enum ExpPath ExpWidestPath(void) {
  const InstructionSet widest = WidestInstructionSet();
  return widest == IsaSse2 ? ExpPlain : static_cast<ExpPath>(widest);
}

void ExpKernelOnPath(enum ExpPath path, int32_t count, double a, const double times[],
                     double out[]) {
#ifdef CURVETOOLS_X86
  if (path == ExpAvx512 && ExpPathAvailable(ExpAvx512)) {
    ExpKernelAvx512(count, a, times, out);
    return;
  }
  if (path == ExpAvx2 && ExpPathAvailable(ExpAvx2)) {
    ExpKernelAvx2(count, a, times, out);
    return;
  }
#endif
  (void)path;
  PlainKernel(count, a, times, out);
}

}  // namespace curvetools
