// The starting simplex around a start point s (Nelder and Mead, Computer
// Journal 7 (1965) 308-313): vertex 0 = 0.9 s; vertex j = s with
// coordinate j-1 scaled by 1.1, or set to 0.1 where it is zero.
#include "kernel/simplex_steps.h"

namespace curvetools {

void MakeStartingSimplex(const double start[], int32_t n, Objective objective, void *context,
                         SimplexTable table, const SimplexObserver *observer) {
  const bool trace = Tracing(observer);
  if (trace) TraceText(observer, "Filling the first vertex.\n");
  for (int32_t i = 0; i < n; ++i) table[0][i] = start[i] * 0.9;
  if (trace) TraceText(observer, "Filling the first function value.\n");
  table[0][n] = objective(table[0], context);

  if (trace) TraceText(observer, "Filling the remaining vertices.\n");
  for (int32_t j = 1; j <= n; ++j) {
    if (trace) TraceText(observer, "Copying a starting vector.\n");
    CopyVector(table[j], start, n);
    if (trace) TraceText(observer, "Comparing element (%d,%d) to zero.\n", j, j - 1);
    // Exact: -0 is zero, NaN is not.
    if (table[j][j - 1] == 0.0) {
      if (trace) TraceText(observer, "Set it equal to 0.1.\n");
      table[j][j - 1] = 0.1;
    } else {
      if (trace) TraceText(observer, "Okay, set it equal to 1.1 times itself.\n");
      table[j][j - 1] = table[j][j - 1] * 1.1;
    }
    if (trace) TraceText(observer, "Get the function value for this vertex.\n");
    table[j][n] = objective(table[j], context);
  }

  SortSimplex(table, n);
  if (trace) {
    TraceText(observer, "Starting simplex:\n");
    PrintSimplex(table, n, observer);
  }
}

}  // namespace curvetools
