// The simplex engine's store: the layout of a fit's workspace and the copy
// of a point.
#include "kernel/simplex.h"
#include "kernel/simplex_steps.h"

namespace curvetools {

// Row pointers share the block with the doubles, one slot each.
static_assert(sizeof(double *) <= sizeof(double), "a row pointer must fit a double's slot");

int64_t SimplexWorkspaceDoubles(int32_t n) {
  int64_t rows = int64_t{n} + 1;
  return rows + rows * rows + 7 * int64_t{n};
}

SimplexTable LayOutSimplexTable(double workspace[], int32_t n, double **trial) {
  int64_t rows = int64_t{n} + 1;
  SimplexTable table = reinterpret_cast<SimplexTable>(workspace);
  double *row = workspace + rows;
  for (int64_t i = 0; i < rows; ++i) table[i] = row + i * rows;
  *trial = row + rows * rows;
  return table;
}

void CopyVector(double destination[], const double source[], int32_t count) {
  for (int32_t i = 0; i < count; ++i) destination[i] = source[i];
}

}  // namespace curvetools
