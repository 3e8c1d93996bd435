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
// 45), AllWithin (|x| <= bound in every lane) and Pick (table[index]).
#ifndef CURVETOOLS_KERNEL_CONVOLUTION_EXP_VECTOR_H
#define CURVETOOLS_KERNEL_CONVOLUTION_EXP_VECTOR_H

namespace curvetools {
namespace {

template <class E>
void VectorExpKernel(int32_t count, double a, const double times[], double out[]) {
  typedef typename E::T T;
  typedef typename E::I I;
  const T va = E::Set1(a), bound = E::Set1(EasyBound);
  const T vInvLn2N = E::Set1(InvLn2N), vShift = E::Set1(Shift);
  const T vHigh = E::Set1(NegLn2HighN), vLow = E::Set1(NegLn2LowN);
  const T c2 = E::Set1(C2), c3 = E::Set1(C3), c4 = E::Set1(C4), c5 = E::Set1(C5);
  const I indexMask = E::Set1I(ExpTableSize - 1);
  const I one = E::Set1I(static_cast<long long>(OneBits));
  int32_t i = 0;
  for (; i + E::W <= count; i += E::W) {
    const T x = E::Mul(va, E::Load(times + i));
    if (!E::AllWithin(x, bound)) {
      double lanes[E::W];
      E::Store(lanes, x);
      for (int lane = 0; lane < E::W; ++lane) out[i + lane] = FixedExp(lanes[lane]);
      continue;
    }
    const T z = E::Mul(x, vInvLn2N);
    T kd = E::Add(z, vShift);
    const I rounded = E::AsInt(kd);
    kd = E::Sub(kd, vShift);
    T r = E::Add(x, E::Mul(kd, vHigh));
    r = E::Add(r, E::Mul(kd, vLow));
    const T r2 = E::Mul(r, r);
    T p = E::Add(c4, E::Mul(r, c5));
    p = E::Add(c3, E::Mul(r, p));
    p = E::Add(c2, E::Mul(r, p));
    const T q = E::Add(r, E::Mul(r2, p));
    const I index = E::AndI(rounded, indexMask);
    const T t = E::Pick(ExpTableHigh, index);
    const T tLow = E::Pick(ExpTableLow, index);
    const T y = E::Add(t, E::Add(E::Mul(t, q), tLow));
    // (rounded - i) << 45 is e in the exponent field: the shift pushes the
    // bits of Shift out of the word.
    const I scale = E::AddI(E::ShiftI45(E::SubI(rounded, index)), one);
    E::Store(out + i, E::Mul(y, E::AsDouble(scale)));
  }
  for (; i < count; ++i) out[i] = FixedExp(a * times[i]);
}

}  // namespace
}  // namespace curvetools

#endif
