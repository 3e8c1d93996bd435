// The usage lines of simplexfit and the way its calls fail: the usage
// lines, then the error.  FailWithUsage never returns.
#ifndef CURVETOOLS_MODULES_SIMPLEXFIT_FIT_USAGE_H
#define CURVETOOLS_MODULES_SIMPLEXFIT_FIT_USAGE_H

#include "host/failure.h"

namespace curvetools {

void PrintFitUsage(void);
[[noreturn]] void FailWithUsage(const ModuleError &error);

}  // namespace curvetools

#endif
