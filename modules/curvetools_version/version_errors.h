// Every error curvetools_version raises: identifier and message.
#ifndef CURVETOOLS_MODULES_CURVETOOLS_VERSION_VERSION_ERRORS_H
#define CURVETOOLS_MODULES_CURVETOOLS_VERSION_VERSION_ERRORS_H

#include "host/failure.h"

namespace curvetools {

// The module's name, once: every identifier below and the entry guard's.
#define CURVETOOLS_MODULE "curvetools_version"

const ModuleError kVersionArgumentCount = {CURVETOOLS_ID("wrongArgumentCount"),
                                           "Incorrect number of arguments."};

}  // namespace curvetools

#endif
