#include "modules/mincinfo/info_usage.h"

#include "host/host.h"

void PrintInfoUsage(void) {
  mexPrintf("\nUsage:\n");
  mexPrintf("info = %s (file)\n", "mincinfo");
}
