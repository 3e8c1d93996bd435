/*
 * Prints the four-argument call form through the host, after a blank line.
 */
#include "modules/spanmean/span_usage.h"

#include "host/host.h"

namespace curvetools {

void PrintSpanUsage(void) {
  mexPrintf("\nUsage:\n");
  mexPrintf("integrals = %s (ts, y, fstart, flengths)\n", "spanmean");
}

}  // namespace curvetools
