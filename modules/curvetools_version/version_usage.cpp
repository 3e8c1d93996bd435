#include "version_usage.h"

#include "host.h"

void PrintVersionUsage(void) {
  mexPrintf("\nUsage:\n");
  mexPrintf("version = %s ()\n", "curvetools_version");
}
