#include "modules/curvetools_version/version_usage.h"

#include "host/host.h"

void PrintVersionUsage(void) {
  mexPrintf("\nUsage:\n");
  mexPrintf("version = %s ()\n", "curvetools_version");
}
