// FixedExp on W arguments at a time, written once over a vector type E and
// compiled by each vector path's file (exp_path_*.cpp) inside its target
// region (kernel/target_region.h), so that every path gets its own copy
// (hence the unnamed namespace; the file includes what this needs before
// the region).  Every
// element takes FixedExp's operations in FixedExp's order; a vector with an
// argument beyond the easy bound (or a NaN) is left to FixedExp whole.
//
// E provides T (W doubles) and I (W 64-bit integers), Load, Store, Set1,
// Set1I, Add, Sub, Mul, AsInt, AsDouble, AndI, SubI, AddI, ShiftI45 (left by
// 45), AllWithin (|x| <= bound in every lane) and PickPairs<mask> (lane j of
// the two vectors out gets pairs[key[j] & mask][0] and [1]).
#ifndef CURVETOOLS_KERNEL_CONVOLUTION_EXP_VECTOR_H
#define CURVETOOLS_KERNEL_CONVOLUTION_EXP_VECTOR_H

namespace curvetools {
namespace {

// Blocks of U vectors from element i on, while a whole block is left;
// returns the first element not done.  Each step runs over the block's
// vectors before the next step starts, so that the processor always has U
// independent chains to work on (one chain is a long row of dependent
// operations, and the table loads wait on its start).
template <class E, int U>
int32_t ExpBlocks(int32_t i, int32_t count, double a, const double times[], double out[]) {
  typedef typename E::T T;
  typedef typename E::I I;
  const T va = E::Set1(a), bound = E::Set1(EasyBound);
  const T vInvLn2N = E::Set1(InvLn2N), vShift = E::Set1(Shift);
  const T vHigh = E::Set1(NegLn2HighN), vLow = E::Set1(NegLn2LowN);
  const T c2 = E::Set1(C2), c3 = E::Set1(C3), c4 = E::Set1(C4), c5 = E::Set1(C5);
  const I indexMask = E::Set1I(ExpTableSize - 1);
  const I one = E::Set1I(static_cast<long long>(OneBits));
  const int32_t width = U * E::W;
  for (; i + width <= count; i += width) {
    T x[U];
    bool within = true;
    for (int u = 0; u < U; ++u) {
      x[u] = E::Mul(va, E::Load(times + i + u * E::W));
      within = E::AllWithin(x[u], bound) && within;
    }
    if (!within) {
      // Vector by vector, so that only the vector that holds such an
      // argument goes to FixedExp.
      if constexpr (U > 1) {
        ExpBlocks<E, 1>(i, i + width, a, times, out);
      } else {
        double lanes[E::W];
        E::Store(lanes, x[0]);
        for (int lane = 0; lane < E::W; ++lane) out[i + lane] = FixedExp(lanes[lane]);
      }
      continue;
    }
    T kd[U], r[U], r2[U], p[U], t[U], tLow[U], y[U];
    I rounded[U];
    for (int u = 0; u < U; ++u) kd[u] = E::Add(E::Mul(x[u], vInvLn2N), vShift);
    for (int u = 0; u < U; ++u) rounded[u] = E::AsInt(kd[u]);
    for (int u = 0; u < U; ++u)
      E::template PickPairs<ExpTableSize - 1>(ExpTable, rounded[u], &t[u], &tLow[u]);
    for (int u = 0; u < U; ++u) kd[u] = E::Sub(kd[u], vShift);
    for (int u = 0; u < U; ++u) r[u] = E::Add(x[u], E::Mul(kd[u], vHigh));
    for (int u = 0; u < U; ++u) r[u] = E::Add(r[u], E::Mul(kd[u], vLow));
    for (int u = 0; u < U; ++u) r2[u] = E::Mul(r[u], r[u]);
    for (int u = 0; u < U; ++u) p[u] = E::Add(c4, E::Mul(r[u], c5));
    for (int u = 0; u < U; ++u) p[u] = E::Add(c3, E::Mul(r[u], p[u]));
    for (int u = 0; u < U; ++u) p[u] = E::Add(c2, E::Mul(r[u], p[u]));
    for (int u = 0; u < U; ++u) {
      const T q = E::Add(r[u], E::Mul(r2[u], p[u]));
      y[u] = E::Add(t[u], E::Add(E::Mul(t[u], q), tLow[u]));
    }
    for (int u = 0; u < U; ++u) {
      // (rounded - i) << 45 is e in the exponent field: the shift pushes the
      // bits of Shift out of the word.
      const I index = E::AndI(rounded[u], indexMask);
      const I scale = E::AddI(E::ShiftI45(E::SubI(rounded[u], index)), one);
      E::Store(out + i + u * E::W, E::Mul(y[u], E::AsDouble(scale)));
    }
  }
  return i;
}

template <class E>
void VectorExpKernel(int32_t count, double a, const double times[], double out[]) {
  int32_t i = ExpBlocks<E, 4>(0, count, a, times, out);
  i = ExpBlocks<E, 1>(i, count, a, times, out);
  for (; i < count; ++i) out[i] = FixedExp(a * times[i]);
}

}  // namespace
}  // namespace curvetools

#endif
