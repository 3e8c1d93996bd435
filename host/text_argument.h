// Text arguments shared by the MINC image modules: file names and option
// names or values.  Text is a char array of one row (or empty); it is
// copied with its length checked first, so that nothing is read past it and
// a name too long for the buffer is refused rather than cut.  Calling
// thread only: host operations.
#ifndef CURVETOOLS_HOST_TEXT_ARGUMENT_H
#define CURVETOOLS_HOST_TEXT_ARGUMENT_H

#include <stddef.h>
#include <strings.h>

#include "host/host.h"

namespace curvetools {

inline bool IsText(const mxArray *array) {
  return mxIsChar(array) && mxGetNumberOfDimensions(array) == 2 &&
         (mxGetM(array) == 1 || mxGetNumberOfElements(array) == 0);
}

// False when array is not text or does not fit in size bytes with its NUL.
inline bool CopyText(const mxArray *array, char buffer[], size_t size) {
  if (size == 0 || !IsText(array) || mxGetNumberOfElements(array) >= size) return false;
  return mxGetString(array, buffer, (mwSize)size) == 0;
}

// Option names and keyword values match whatever their case.
inline bool SameWord(const char *given, const char *word) { return strcasecmp(given, word) == 0; }

}  // namespace curvetools

#endif
