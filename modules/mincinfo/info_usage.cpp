#include "info_usage.h"

#include "host.h"

void PrintInfoUsage(void) {
  mexPrintf("\nUsage:\n");
  mexPrintf("info = %s (file)\n", "mincinfo");
}
