#include "modules/areasum/area_usage.h"

#include "host/host.h"

void PrintAreaUsage(void) {
  mexPrintf("\nUsage:\n");
  mexPrintf("area = %s (x, y, [weight])\n", "areasum");
}
