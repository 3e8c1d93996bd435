/*
 * Prints the one call form of curvetools_version, which takes no inputs.
 */
#include "modules/curvetools_version/version_usage.h"

#include "host/host.h"

namespace curvetools {

void PrintVersionUsage(void) {
  mexPrintf("\nUsage:\n");
  mexPrintf("version = %s ()\n", "curvetools_version");
}

}  // namespace curvetools
