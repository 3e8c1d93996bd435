// Linked with -Wl,--wrap=mexCallMATLAB into a copy of simplexfit: every
// call of the host function is timed, clock to clock, and the rest of the
// module's time is what it spends of its own.
#include "host/host.h"
#include "bench/host_clock.h"

extern "C" int __real_mexCallMATLAB(int outputCount, mxArray *outputs[], int inputCount,
                                    mxArray *inputs[], const char *functionName);

extern "C" int __wrap_mexCallMATLAB(int outputCount, mxArray *outputs[], int inputCount,
                                    mxArray *inputs[], const char *functionName) {
  int64_t begun = BenchClockNow();
  int status = __real_mexCallMATLAB(outputCount, outputs, inputCount, inputs, functionName);
  BenchHostClockAdd(BenchClockNow() - begun);
  return status;
}
