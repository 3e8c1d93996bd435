// Argument tests shared by the module entries.  An array passes only when
// mxGetPr gives rows * columns doubles for it: a real, full double array.
// Anything else (integer, single, logical, char, complex, sparse, handle)
// would be read as garbage or past the end of its data.
#ifndef CURVETOOLS_ARGUMENTS_H
#define CURVETOOLS_ARGUMENTS_H

#include "host.h"

inline bool IsRealDoubleArray(const mxArray *array) {
  return mxIsDouble(array) && !mxIsComplex(array) && !mxIsSparse(array);
}

// A vector's length is the larger of its two counts.
inline size_t LongerSide(const mxArray *array) {
  return mxGetM(array) > mxGetN(array) ? mxGetM(array) : mxGetN(array);
}
inline size_t ShorterSide(const mxArray *array) {
  return mxGetM(array) < mxGetN(array) ? mxGetM(array) : mxGetN(array);
}

#endif
