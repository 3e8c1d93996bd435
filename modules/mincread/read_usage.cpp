/*
 * Prints the four call forms of mincread through the host's mexPrintf, with the module name filled
 * into each.
 */
#include "modules/mincread/read_usage.h"

#include "host/host.h"

namespace curvetools {

void PrintReadUsage(void) {
  mexPrintf("\nUsage:\n");
  mexPrintf("vol = %s (file)\n", "mincread");
  mexPrintf("vol = %s (info)\n", "mincread");
  mexPrintf("vol = %s (..., 'Frames', k)\n", "mincread");
  mexPrintf("vol = %s (..., 'Start', s, 'Count', c)\n", "mincread");
}

}  // namespace curvetools
