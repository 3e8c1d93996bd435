// Trapezoid rule: area = sum over a of (x[a+1] - x[a]) * (y[a] + y[a+1]) * 0.5,
// added left to right.
#include "kernel/trapezoid.h"

#include <stddef.h>

namespace curvetools {

void TrapezoidIntegral(int32_t n, const double x[], const double y[], double *area) {
  double sum = 0.0;
  for (int32_t a = 0; a + 1 < n; ++a) sum = sum + (x[a + 1] - x[a]) * (y[a] + y[a + 1]) * 0.5;
  *area = sum;
}

void TrapezoidColumns(int32_t n, int32_t c, const double x[], const double y[], double areas[]) {
  // Four columns per pass: four independent sums, each in its own order.
  int32_t k = 0;
  for (; k + 4 <= c; k += 4) {
    const double *y0 = y + static_cast<ptrdiff_t>(k) * n;
    const double *y1 = y0 + n, *y2 = y1 + n, *y3 = y2 + n;
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    for (int32_t a = 0; a + 1 < n; ++a) {
      double dx = x[a + 1] - x[a];
      s0 = s0 + dx * (y0[a] + y0[a + 1]) * 0.5;
      s1 = s1 + dx * (y1[a] + y1[a + 1]) * 0.5;
      s2 = s2 + dx * (y2[a] + y2[a + 1]) * 0.5;
      s3 = s3 + dx * (y3[a] + y3[a + 1]) * 0.5;
    }
    areas[k] = s0;
    areas[k + 1] = s1;
    areas[k + 2] = s2;
    areas[k + 3] = s3;
  }
  for (; k < c; ++k) TrapezoidIntegral(n, x, y + static_cast<ptrdiff_t>(k) * n, &areas[k]);
}

void TrapezoidWeightedRows(int32_t n, int32_t c, const double x[], const double weight[],
                           const double y[], double areas[]) {
  // Rows are strided, but a block of neighbouring rows is contiguous in each
  // column: walk the columns once per block, one running sum per row, four
  // columns to a pass so that the sums and the last weighted samples stay in
  // registers between them.
  enum { kBlock = 1024 };
  double previous[kBlock], sum[kBlock];
  for (int32_t k0 = 0; k0 < c; k0 += kBlock) {
    int32_t rows = c - k0 < kBlock ? c - k0 : kBlock;
    const double *block = y + k0;
    for (int32_t r = 0; r < rows; ++r) {
      previous[r] = n > 0 ? weight[0] * block[r] : 0.0;
      sum[r] = 0.0;
    }
    int32_t i = 1;
    for (; i + 4 <= n; i += 4) {
      const double *c0 = block + static_cast<ptrdiff_t>(i) * c;
      const double *c1 = c0 + c, *c2 = c1 + c, *c3 = c2 + c;
      const double d0 = x[i] - x[i - 1], d1 = x[i + 1] - x[i];
      const double d2 = x[i + 2] - x[i + 1], d3 = x[i + 3] - x[i + 2];
      const double w0 = weight[i], w1 = weight[i + 1], w2 = weight[i + 2], w3 = weight[i + 3];
      for (int32_t r = 0; r < rows; ++r) {
        double s = sum[r], p = previous[r];
        double v0 = w0 * c0[r], v1 = w1 * c1[r], v2 = w2 * c2[r], v3 = w3 * c3[r];
        s = s + d0 * (p + v0) * 0.5;
        s = s + d1 * (v0 + v1) * 0.5;
        s = s + d2 * (v1 + v2) * 0.5;
        s = s + d3 * (v2 + v3) * 0.5;
        sum[r] = s;
        previous[r] = v3;
      }
    }
    for (; i < n; ++i) {
      const double *column = block + static_cast<ptrdiff_t>(i) * c;
      const double dx = x[i] - x[i - 1], w = weight[i];
      for (int32_t r = 0; r < rows; ++r) {
        double current = w * column[r];
        sum[r] = sum[r] + dx * (previous[r] + current) * 0.5;
        previous[r] = current;
      }
    }
    for (int32_t r = 0; r < rows; ++r) areas[k0 + r] = sum[r];
  }
}

}  // namespace curvetools
