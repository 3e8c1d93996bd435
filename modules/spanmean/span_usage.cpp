#include "span_usage.h"

#include "host.h"

void PrintSpanUsage(void) {
  mexPrintf("\nUsage:\n");
  mexPrintf("integrals = %s (ts, y, fstart, flengths)\n", "spanmean");
}
