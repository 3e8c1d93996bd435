// The errors of mincinfo.  File errors carry the MINC library's one line
// (which names the file) under these identifiers.
#ifndef CURVETOOLS_INFO_ERRORS_H
#define CURVETOOLS_INFO_ERRORS_H

#include "failure.h"
#include "minc_status.h"

const ModuleError kInfoInputCount = {"curvetools:mincinfo:wrongArgumentCount",
                                     "Incorrect number of arguments."};
const ModuleError kInfoFileName = {"curvetools:mincinfo:fileName",
                                   "FILE must be a file name (one row of characters)."};

// The identifier for a failure of the MINC library.
inline const char *InfoFileIdentifier(MincStatus status) {
  switch (status) {
    case MincMissing:
      return "curvetools:mincinfo:missingFile";
    case MincNotMinc:
      return "curvetools:mincinfo:notMinc";
    case MincBadRequest:
      return "curvetools:mincinfo:unsupported";
    case MincNoMemory:
      return "curvetools:mincinfo:outOfMemory";
    default:
      return "curvetools:mincinfo:readFailed";
  }
}

#endif
