/*
 * Prints the one call form of mincinfo, with its single input.
 */
#include "modules/mincinfo/info_usage.h"

#include "host/host.h"

namespace curvetools {

void PrintInfoUsage(void) {
  mexPrintf("\nUsage:\n");
  mexPrintf("info = %s (file)\n", "mincinfo");
}

}  // namespace curvetools
