/*
 * Prints the call forms of mincwrite; ReadWriteOptions hands PrintWriteUsage to FailCall with each
 * error it raises.
 */
#include "modules/mincwrite/write_usage.h"

#include "host/host.h"

namespace curvetools {

void PrintWriteUsage(void) {
  mexPrintf("\nUsage:\n");
  mexPrintf("%s (file, vol, info)\n", "mincwrite");
  mexPrintf("%s (file, vol, 'Like', template)\n", "mincwrite");
  mexPrintf("%s (..., 'Format', 'MINC1', 'DataType', 'short', 'Clobber', true)\n", "mincwrite");
}

}  // namespace curvetools
