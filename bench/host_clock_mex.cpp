// [inside, calls, clock] = bench_hostclock (): the seconds that the timed
// simplexfit spent inside its host calls since the last read, how many
// calls, and the seconds one clock read takes here (the fastest of several
// passes of back-to-back reads).  Each timed call pays about one clock read
// outside its interval, which the benchmark takes off the module's share.
#include <mex.h>

#include "bench/host_clock.h"

void mexFunction(int outputCount, mxArray *outputs[], int inputCount, const mxArray *[]) {
  if (inputCount != 0 || outputCount != 3) mexErrMsgTxt("usage: [inside, calls, clock] = bench_hostclock ()");
  int64_t inside = 0, calls = 0;
  BenchHostClockTake(&inside, &calls);
  const int reads = 100000;
  double fastest = 1e30;
  for (int pass = 0; pass < 5; pass++) {
    int64_t begun = BenchClockNow(), last = begun;
    for (int i = 0; i < reads; i++) last = BenchClockNow();
    double each = (double)(last - begun) / reads;
    if (each < fastest) fastest = each;
  }
  outputs[0] = mxCreateDoubleScalar((double)inside * 1e-9);
  outputs[1] = mxCreateDoubleScalar((double)calls);
  outputs[2] = mxCreateDoubleScalar(fastest * 1e-9);
}
