// A module's result matrix (real doubles, zero-filled), or the module's
// out-of-memory error with its identifier, raised before anything is made.
// The hosts do not say so themselves: Octave's mxCreateDoubleMatrix raises
// an error of its own without an identifier, the embedded host stops the
// process.  So a size whose bytes overflow (or exceed PTRDIFF_MAX) is
// refused first, then the block is tried with the C library's malloc and
// given back at once, as TakeCallBlock does (call_block.h); a null array
// from the host ends the call the same way.  The caller owns the array as
// any output.  Calling thread only.
#ifndef CURVETOOLS_HOST_RESULT_MATRIX_H
#define CURVETOOLS_HOST_RESULT_MATRIX_H

#include <stdint.h>
#include <stdlib.h>

#include "host/failure.h"
#include "host/host.h"

namespace curvetools {

// True when rows * columns doubles can be addressed as one block.
inline bool ResultFits(size_t rows, size_t columns) {
  const size_t most = static_cast<size_t>(PTRDIFF_MAX) / sizeof(double);
  return rows == 0 || columns <= most / rows;
}

inline mxArray *NewResultMatrix(size_t rows, size_t columns, const ModuleError &outOfMemory) {
  if (!ResultFits(rows, columns)) FailCall(nullptr, outOfMemory);
  const size_t bytes = rows * columns * sizeof(double);
  void *probe = malloc(bytes == 0 ? 1 : bytes);
  if (probe == nullptr) FailCall(nullptr, outOfMemory);
  free(probe);
  mxArray *array = mxCreateDoubleMatrix(static_cast<mwSize>(rows), static_cast<mwSize>(columns), mxREAL);
  if (array == nullptr) FailCall(nullptr, outOfMemory);
  return array;
}

}  // namespace curvetools

#endif
