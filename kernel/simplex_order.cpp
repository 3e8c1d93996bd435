// Ordering, convergence test and printout of a simplex table, and the trace
// text that goes to an observer.
#include <stdarg.h>
#include <stdio.h>

#include "kernel/simplex_steps.h"

namespace curvetools {

void SortSimplex(SimplexTable table, int32_t n) {
  // Bubble sort on the row pointers.  The strict test is false on NaN, so a
  // NaN row never moves and equal values keep their order.
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (int32_t i = 0; i < n; ++i) {
      if (table[i][n] > table[i + 1][n]) {
        double *row = table[i];
        table[i] = table[i + 1];
        table[i + 1] = row;
        exchanged = true;
      }
    }
  }
}

void SortSimplexLastRow(SimplexTable table, int32_t n) {
  // A sorted table has no row whose value is greater than the next one's,
  // so the only pair a pass can exchange is the new row and the one before
  // it: each pass moves it one place toward row 0 until that test fails.
  // The rows it passes shift up by one, as the exchanges leave them.
  double *moving = table[n];
  const double value = moving[n];
  int32_t i = n;
  for (; i > 0 && table[i - 1][n] > value; --i) table[i] = table[i - 1];
  table[i] = moving;
}

bool SimplexConverged(SimplexTable table, int32_t n, double coordinateTolerance,
                      double valueTolerance) {
  // |table[i][j] - table[0][j]| > tolerance fails; a NaN difference never does.
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 0; j < n; ++j) {
      double d = table[i][j] - table[0][j];
      if (d < 0) d = -d;
      if (d > coordinateTolerance) return false;
    }
    double d = table[i][n] - table[0][n];
    if (d < 0) d = -d;
    if (d > valueTolerance) return false;
  }
  return true;
}

void TraceText(const SimplexObserver *observer, const char *format, ...) {
  if (!Tracing(observer)) return;
  // "%lf" of the largest double is 316 characters.
  char text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  observer->print(text, observer->context);
}

void PrintSimplex(SimplexTable table, int32_t n, const SimplexObserver *observer) {
  if (!Tracing(observer)) return;
  TraceText(observer, "Vertices:\n");
  for (int32_t i = 0; i <= n; ++i) {
    for (int32_t j = 0; j < n; ++j) TraceText(observer, "%lf  ", table[i][j]);
    TraceText(observer, "\n");
  }
  TraceText(observer, "Function Values:\n");
  for (int32_t i = 0; i <= n; ++i) TraceText(observer, "%lf\n", table[i][n]);
}

}  // namespace curvetools
