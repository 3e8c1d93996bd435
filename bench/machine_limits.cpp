// The limit loops; see machine_limits.h.  Each is built for the widest
// vectors this build's processor has: a limit measured with narrower ones
// than the kernel's widest path could be exceeded by it.
#include "bench/machine_limits.h"

#include <immintrin.h>

#include <utility>

// Eight streams, one per eighth of the array, each summed into its own
// vector: the processor then keeps eight streams of reads in flight, as a
// loop over several columns does.
double ReadSum(const double a[], size_t n) {
  enum { kStreams = 8 };
#if defined(__AVX512F__)
  typedef __m512d Lane;
  const size_t width = 8;
#define LOAD _mm512_loadu_pd
#define ADD _mm512_add_pd
#define ZERO _mm512_setzero_pd
#define STORE _mm512_storeu_pd
#elif defined(__AVX__)
  typedef __m256d Lane;
  const size_t width = 4;
#define LOAD _mm256_loadu_pd
#define ADD _mm256_add_pd
#define ZERO _mm256_setzero_pd
#define STORE _mm256_storeu_pd
#else
  typedef __m128d Lane;
  const size_t width = 2;
#define LOAD _mm_loadu_pd
#define ADD _mm_add_pd
#define ZERO _mm_setzero_pd
#define STORE _mm_storeu_pd
#endif
  const size_t part = n / kStreams / width * width;
  Lane s[kStreams];
  for (int k = 0; k < kStreams; ++k) s[k] = ZERO();
  for (size_t i = 0; i < part; i += width)
    for (int k = 0; k < kStreams; ++k) s[k] = ADD(s[k], LOAD(a + k * part + i));
  double sum = 0.0, lanes[8];
  for (int k = 0; k < kStreams; ++k) {
    STORE(lanes, s[k]);
    for (size_t l = 0; l < width; ++l) sum += lanes[l];
  }
  for (size_t i = kStreams * part; i < n; ++i) sum += a[i];
  return sum;
#undef LOAD
#undef ADD
#undef ZERO
#undef STORE
}

void PlainMulAdd(int32_t count, const double x[], const double y[], double h, double out[]) {
  for (int32_t m = 0; m < count; ++m) out[m] = 0.0;
  for (int32_t j = 0; j < count; ++j)
    for (int32_t k = 0; k < count - j; ++k) out[j + k] = out[j + k] + (x[j] * y[k]) * h;
}

// Four terms added to an output per pass (one load and one store of it for
// four terms), over tiles of outputs that stay in the first-level cache
// with the stretch of y that they need; each output still takes its terms
// in ascending j.
void BlockedMulAdd(int32_t count, const double x[], const double y[], double h, double out[]) {
  enum { Tile = 1024 };
  for (int32_t m = 0; m < count; ++m) out[m] = 0.0;
  for (int32_t m0 = 0; m0 < count; m0 += Tile) {
    int32_t m1 = count - m0 < Tile ? count : m0 + Tile;
    int32_t j = 0;
    for (; j + 4 <= m1; j += 4) {
      // Outputs m < j+3 take fewer than four of the terms j ... j+3.
      int32_t full = j + 3 > m0 ? j + 3 : m0;
      for (int32_t m = j > m0 ? j : m0; m < full && m < m1; ++m)
        for (int32_t t = j; t <= m; ++t) out[m] = out[m] + (x[t] * y[m - t]) * h;
      const double x0 = x[j], x1 = x[j + 1], x2 = x[j + 2], x3 = x[j + 3];
      const double *y0 = y - j, *y1 = y0 - 1, *y2 = y0 - 2, *y3 = y0 - 3;
      for (int32_t m = full; m < m1; ++m) {
        double o = out[m];
        o = o + (x0 * y0[m]) * h;
        o = o + (x1 * y1[m]) * h;
        o = o + (x2 * y2[m]) * h;
        o = o + (x3 * y3[m]) * h;
        out[m] = o;
      }
    }
    for (; j < m1; ++j)
      for (int32_t m = j > m0 ? j : m0; m < m1; ++m) out[m] = out[m] + (x[j] * y[m - j]) * h;
  }
}

// Twelve independent sums per round, enough to cover the latency of the
// multiplies and the add on any current processor.  y is passed through an
// empty asm statement every round, so the products cannot be hoisted out
// of the loop: every term is formed anew.
#if defined(__AVX512F__)
typedef __m512d Vec;
static const int kLanes = 8;
#define VSET1 _mm512_set1_pd
#define VMUL _mm512_mul_pd
#define VADD _mm512_add_pd
#define VSTORE _mm512_storeu_pd
#elif defined(__AVX__)
typedef __m256d Vec;
static const int kLanes = 4;
#define VSET1 _mm256_set1_pd
#define VMUL _mm256_mul_pd
#define VADD _mm256_add_pd
#define VSTORE _mm256_storeu_pd
#else
typedef __m128d Vec;
static const int kLanes = 2;
#define VSET1 _mm_set1_pd
#define VMUL _mm_mul_pd
#define VADD _mm_add_pd
#define VSTORE _mm_storeu_pd
#endif
enum { kSums = 12 };

int64_t TermsPerRound(void) { return int64_t{kSums} * kLanes; }

int32_t LimitVectorBits(void) { return kLanes * 64; }

__attribute__((noinline)) double TermThroughput(int64_t rounds) {
  Vec s[kSums], x[kSums];
  for (int k = 0; k < kSums; ++k) {
    s[k] = VSET1(0.0);
    x[k] = VSET1(1.0 + k / 64.0);
  }
  Vec y = VSET1(0.5), h = VSET1(1e-3);
  for (int64_t r = 0; r < rounds; ++r) {
    __asm__ volatile("" : "+v"(y));  // any vector register, zmm too
    for (int k = 0; k < kSums; ++k) s[k] = VADD(s[k], VMUL(VMUL(x[k], y), h));
  }
  Vec t = s[0];
  for (int k = 1; k < kSums; ++k) t = VADD(t, s[k]);
  double lanes[kLanes];
  VSTORE(lanes, t);
  double sum = 0.0;
  for (int k = 0; k < kLanes; ++k) sum += lanes[k];
  return sum;
}

// V vector recursions in registers; b passes through an empty asm
// statement every round, as y above, so that f * b is formed anew.
namespace {

enum { kChainsMax = 16 };

template <int V>
__attribute__((noinline)) double Recurrence(int64_t rounds) {
  Vec s[V];
  const Vec r = VSET1(0.99), f = VSET1(0.5);
  Vec b = VSET1(1.0);
  for (int v = 0; v < V; ++v) s[v] = VSET1(v / 64.0);
  for (int64_t k = 0; k < rounds; ++k) {
    __asm__ volatile("" : "+v"(b));
#pragma GCC unroll 16
    for (int v = 0; v < V; ++v) s[v] = VADD(VMUL(r, s[v]), VMUL(f, b));
  }
  double lanes[kLanes], sum = 0.0;
  for (int v = 0; v < V; ++v) {
    VSTORE(lanes, s[v]);
    for (int l = 0; l < kLanes; ++l) sum += lanes[l];
  }
  return sum;
}

template <int... V>
double Chains(int chains, int64_t rounds, std::integer_sequence<int, V...>) {
  typedef double (*Run)(int64_t);
  static const Run runs[] = {Recurrence<V + 1>...};
  return runs[chains - 1](rounds);
}

}  // namespace

int32_t RecurrenceLanesMax(void) { return kChainsMax * kLanes; }

double RecurrenceThroughput(int64_t rounds, int32_t lanes) {
  const int chains = (lanes + kLanes - 1) / kLanes;
  return Chains(chains, rounds, std::make_integer_sequence<int, kChainsMax>());
}
