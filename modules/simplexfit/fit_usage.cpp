/*
 * Prints simplexfit's usage lines and, through FailWithUsage, ties them to the error that ends the
 * call.
 */
#include "modules/simplexfit/fit_usage.h"

#include "host/host.h"

namespace curvetools {

void PrintFitUsage(void) {
  mexPrintf("Usage: %s ('F', X0)\n", "simplexfit");
  mexPrintf("Compatible with MATLAB's fmins function.\n");
}

void FailWithUsage(const ModuleError &error) { FailCall(PrintFitUsage, error); }

}  // namespace curvetools
