// Trapezoid rule: area = sum over a of (x[a+1] - x[a]) * (y[a] + y[a+1]) * 0.5,
// added left to right.
#include "trapezoid.h"

void TrapezoidIntegral(int32_t n, const double x[], const double y[], double *area) {
  double sum = 0.0;
  for (int32_t a = 0; a + 1 < n; ++a) sum = sum + (x[a + 1] - x[a]) * (y[a] + y[a + 1]) * 0.5;
  *area = sum;
}
