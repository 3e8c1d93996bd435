// The operations every x86 vector wrapper (vector_avx2.h, vector_avx512.h,
// kernel/lanes/vector_sse2.h) spells alike over its intrinsics' prefix
// (_mm_, _mm256_, _mm512_) and its width in bits: CURVETOOLS_VECTOR_COMMON
// opens the wrapper's struct with T (the doubles), I (64-bit integers) and
// W (doubles to a vector).  Only a macro, so it may be included anywhere.
#ifndef CURVETOOLS_KERNEL_CONVOLUTION_VECTOR_COMMON_H
#define CURVETOOLS_KERNEL_CONVOLUTION_VECTOR_COMMON_H

#define CURVETOOLS_VECTOR_COMMON(prefix, bits)                                  \
  typedef __m##bits##d T;                                                       \
  typedef __m##bits##i I;                                                       \
  static const int W = bits / 64;                                               \
  static T Zero() { return prefix##setzero_pd(); }                              \
  static T Load(const double *p) { return prefix##loadu_pd(p); }                \
  static void Store(double *p, T v) { prefix##storeu_pd(p, v); }                \
  static T Set1(double v) { return prefix##set1_pd(v); }                        \
  static T Add(T a, T b) { return prefix##add_pd(a, b); }                       \
  static T Sub(T a, T b) { return prefix##sub_pd(a, b); }                       \
  static T Mul(T a, T b) { return prefix##mul_pd(a, b); }                       \
  static T Div(T a, T b) { return prefix##div_pd(a, b); }                       \
  static I AsInt(T v) { return prefix##castpd_si##bits(v); }                    \
  static T AsDouble(I v) { return prefix##castsi##bits##_pd(v); }               \
  static I AndI(I a, I b) { return prefix##and_si##bits(a, b); }                \
  static I SubI(I a, I b) { return prefix##sub_epi64(a, b); }                   \
  static I AddI(I a, I b) { return prefix##add_epi64(a, b); }

#endif
