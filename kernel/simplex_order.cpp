// Ordering, convergence test and printout of a simplex table.
#include "simplex.h"

#include "host.h"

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

void PrintSimplex(SimplexTable table, int32_t n) {
  mexPrintf("Vertices:\n");
  for (int32_t i = 0; i <= n; ++i) {
    for (int32_t j = 0; j < n; ++j) mexPrintf("%lf  ", table[i][j]);
    mexPrintf("\n");
  }
  mexPrintf("Function Values:\n");
  for (int32_t i = 0; i <= n; ++i) mexPrintf("%lf\n", table[i][n]);
}
