// A module for Octave only: asks Octave to interrupt (the process sends
// itself SIGINT, as Ctrl-C does) and reports what HostInterruptPending()
// saw before and after.  Octave takes the interrupt once the call returns.
#include <signal.h>
#include <unistd.h>

#include "host/interrupt.h"

using namespace curvetools;

void mexFunction(int, mxArray *[], int, const mxArray *[]) {
  bool before = HostInterruptPending();
  kill(getpid(), SIGINT);
  // Octave's handler runs on its own time: wait for it, 2 s at most.
  bool after = false;
  for (int wait = 0; wait < 200 && !after; ++wait) {
    after = HostInterruptPending();
    if (!after) usleep(10000);
  }
  mexPrintf("%s before, %s after\n", before ? "pending" : "not pending",
            after ? "pending" : "not pending");
}
