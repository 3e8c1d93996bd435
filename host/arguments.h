// Argument tests shared by the module entries.  An array passes only when
// mxGetPr gives rows * columns doubles for it: a real, full double array.
// Anything else (integer, single, logical, char, complex, sparse, handle)
// would be read as garbage or past the end of its data.  Every array must be
// tested before its shape is read (see IsRealDoubleArray).
#ifndef CURVETOOLS_HOST_ARGUMENTS_H
#define CURVETOOLS_HOST_ARGUMENTS_H

#include "host/host.h"

namespace curvetools {

inline bool IsRealDoubleArray(const mxArray *array) {
  if (!mxIsDouble(array) || mxIsComplex(array) || mxIsSparse(array)) return false;
  // Octave 7 hands a range such as 0:0.5:4 over as it is stored and makes it
  // a matrix at the first mxGetPr; when mxGetN has come first, the shape it
  // cached is never freed (some 80 bytes a call).  Made a matrix here, before
  // any shape is read, it leaves nothing behind.
  (void)mxGetPr(array);
  return true;
}

// A vector's length is the larger of its two counts.
inline size_t LongerSide(const mxArray *array) {
  return mxGetM(array) > mxGetN(array) ? mxGetM(array) : mxGetN(array);
}
inline size_t ShorterSide(const mxArray *array) {
  return mxGetM(array) < mxGetN(array) ? mxGetM(array) : mxGetN(array);
}

}  // namespace curvetools

#endif
