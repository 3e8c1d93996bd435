/*
 * Prints the call form of areasum, with weight bracketed as optional.
 */
#include "modules/areasum/area_usage.h"

#include "host/host.h"

namespace curvetools {

void PrintAreaUsage(void) {
  mexPrintf("\nUsage:\n");
  mexPrintf("area = %s (x, y, [weight])\n", "areasum");
}

}  // namespace curvetools
