// The simplex engine's store: the module's trace flag, the zero-filled row
// tables taken from the host for the call, and the copy of a point.
#include "simplex.h"

#include "host.h"
#include "simplex_storage.h"

unsigned char Verbose = 0;

double *TakeDoubles(int32_t count) {
  size_t elements = count > 0 ? static_cast<size_t>(count) : 0;
  void *block = mxCalloc(elements, sizeof(double));
  // A request for no doubles may come back null without memory running out.
  if (block == nullptr && elements != 0) mexErrMsgTxt("Out of memory!");
  return static_cast<double *>(block);
}

double **AllocRowTable(int32_t rowCount, int32_t columnCount) {
  size_t rows = rowCount > 0 ? static_cast<size_t>(rowCount) : 0;
  void *pointers = mxCalloc(rows, sizeof(double *));
  if (pointers == nullptr && rows != 0) mexErrMsgTxt("Out of memory!");
  double **table = static_cast<double **>(pointers);
  for (int32_t i = 0; i < rowCount; ++i) table[i] = TakeDoubles(columnCount);
  return table;
}

void CopyVector(double destination[], const double source[], int32_t count) {
  for (int32_t i = 0; i < count; ++i) destination[i] = source[i];
}
