// The errors of mincinfo.  File errors carry the MINC library's one line
// (which names the file) under these identifiers.
#ifndef CURVETOOLS_MODULES_MINCINFO_INFO_ERRORS_H
#define CURVETOOLS_MODULES_MINCINFO_INFO_ERRORS_H

#include "host/failure.h"
#include "host/minc_file_errors.h"
#include "mincio/minc_status.h"

namespace curvetools {

// The module's name, once: every identifier below and the entry guard's.
#define CURVETOOLS_MODULE "mincinfo"

const ModuleError kInfoInputCount = {CURVETOOLS_ID("wrongArgumentCount"),
                                     "Incorrect number of arguments."};
const ModuleError kInfoFileName = {CURVETOOLS_ID("fileName"),
                                   "FILE must be a file name (one row of characters)."};

// The identifier for a failure of the MINC library.
const MincFileIdentifiers kInfoFileIdentifiers = {
    CURVETOOLS_ID("missingFile"), CURVETOOLS_ID("notMinc"),     CURVETOOLS_ID("unsupported"),
    nullptr,                      CURVETOOLS_ID("outOfMemory"), CURVETOOLS_ID("readFailed")};

inline const char *InfoFileIdentifier(MincStatus status) {
  return MincFileIdentifier(status, kInfoFileIdentifiers);
}

}  // namespace curvetools

#endif
