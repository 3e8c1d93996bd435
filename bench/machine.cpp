// The machine's own limits, against which the modules are measured:
//
//   bench_machine muladd N REPEATS   the causal convolution loop of N samples,
//                                    out[j+k] += (x[j] * y[k]) * h, in the
//                                    modules' order (no fused multiply-add),
//                                    compiled for this processor's widest
//                                    vectors, as it stands and blocked
//                                    (the faster counts); N(N+1)/2
//                                    multiply-adds per repeat.
//   bench_machine read DOUBLES REPEATS   one pass reading DOUBLES doubles
//                                    (memory bandwidth for reading once).
//
// Prints "key<TAB>value" lines: the median seconds of one repeat and the
// rate, for bench/report.py.
#include <emmintrin.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench_util.h"

static double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The loop under test; noinline so that the compiler cannot fold repeats.
__attribute__((noinline)) static void MulAddLoop(int32_t count, const double x[],
                                                 const double y[], double h, double out[]) {
  for (int32_t m = 0; m < count; ++m) out[m] = 0.0;
  for (int32_t j = 0; j < count; ++j)
    for (int32_t k = 0; k < count - j; ++k) out[j + k] = out[j + k] + (x[j] * y[k]) * h;
}

// The same sums, each output still taking its terms in ascending j, with
// four terms added to an output per pass (one load and one store of it for
// four multiply-adds) and over tiles of outputs, so that the outputs and
// the stretch of y that they need stay in the first-level cache.
__attribute__((noinline)) static void BlockedMulAddLoop(int32_t count, const double x[],
                                                        const double y[], double h,
                                                        double out[]) {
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

// Sum of all doubles with eight independent lanes: only the bytes read
// matter here, not the order of the additions.
__attribute__((noinline)) static double ReadOnce(const double a[], size_t n) {
  __m128d s0 = _mm_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    s0 = _mm_add_pd(s0, _mm_load_pd(a + i));
    s1 = _mm_add_pd(s1, _mm_load_pd(a + i + 2));
    s2 = _mm_add_pd(s2, _mm_load_pd(a + i + 4));
    s3 = _mm_add_pd(s3, _mm_load_pd(a + i + 6));
  }
  double lanes[2];
  _mm_storeu_pd(lanes, _mm_add_pd(_mm_add_pd(s0, s1), _mm_add_pd(s2, s3)));
  double sum = lanes[0] + lanes[1];
  for (; i < n; ++i) sum += a[i];
  return sum;
}

static int MulAdd(int32_t count, int repeats) {
  std::vector<double> x(count), y(count), out(count);
  for (int32_t i = 0; i < count; ++i) {
    x[i] = 1.0 + 1.0 / (i + 1);
    y[i] = 1.0 / (i + 2);
  }
  // The faster of the two forms is the machine's limit.
  double seconds = 0.0, check = 0.0;
  for (auto loop : {MulAddLoop, BlockedMulAddLoop}) {
    // Each repeat times a batch of calls lasting some 20 ms, so that a short
    // disturbance of this shared machine moves one repeat, not the median.
    double t0 = Now();
    loop(count, x.data(), y.data(), 0.5, out.data());
    int batch = static_cast<int>(0.02 / (Now() - t0 + 1e-9)) + 1;
    std::vector<double> times;
    for (int r = 0; r < repeats; ++r) {
      t0 = Now();
      for (int b = 0; b < batch; ++b) loop(count, x.data(), y.data(), 0.5, out.data());
      times.push_back((Now() - t0) / batch);
      check += out[count - 1];
    }
    double median = Median(times);
    if (seconds == 0.0 || median < seconds) seconds = median;
  }
  double madds = 0.5 * count * (count + 1.0);
  printf("muladd.%d.seconds\t%.9g\n", count, seconds);
  printf("muladd.%d.rate\t%.9g\n", count, madds / seconds);
  printf("muladd.%d.check\t%.17g\n", count, check);
  return 0;
}

static int Read(size_t n, int repeats) {
  double *a = static_cast<double *>(aligned_alloc(64, ((n * sizeof(double) + 63) / 64) * 64));
  if (a == nullptr) {
    fprintf(stderr, "bench_machine: cannot allocate %zu doubles\n", n);
    return 1;
  }
  for (size_t i = 0; i < n; ++i) a[i] = 1.0 / (double)(i % 1000 + 1);
  std::vector<double> times;
  double check = 0.0;
  for (int r = 0; r < repeats; ++r) {
    double t0 = Now();
    check += ReadOnce(a, n);
    times.push_back(Now() - t0);
  }
  double seconds = Median(times);
  printf("read.%zu.seconds\t%.9g\n", n, seconds);
  printf("read.%zu.bytes_per_second\t%.9g\n", n, n * sizeof(double) / seconds);
  printf("read.%zu.check\t%.17g\n", n, check);
  free(a);
  return 0;
}

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: bench_machine muladd N REPEATS | read DOUBLES REPEATS\n");
    return 2;
  }
  long size = strtol(argv[2], nullptr, 10);
  int repeats = static_cast<int>(strtol(argv[3], nullptr, 10));
  if (size < 1 || repeats < 1) {
    fprintf(stderr, "bench_machine: sizes and repeats must be positive\n");
    return 2;
  }
  if (strcmp(argv[1], "muladd") == 0) return MulAdd(static_cast<int32_t>(size), repeats);
  if (strcmp(argv[1], "read") == 0) return Read(static_cast<size_t>(size), repeats);
  fprintf(stderr, "bench_machine: unknown mode %s\n", argv[1]);
  return 2;
}
