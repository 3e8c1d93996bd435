#include "conv_usage.h"

#include "host.h"

void PrintConvUsage(void) {
  mexPrintf("Usage: %s ('F', X0)\n", "convfit");
  mexPrintf("Compatible with MATLAB's fmins function.\n");
}
