/* Whether the user has asked the host to stop (Ctrl-C) while a module runs,
 * so that a long call can end early with its own error.  Reading does not
 * clear the request and never throws or ends the call.
 *
 *   Octave (its mex.h defines HAVE_OCTAVE): Octave's pending-interrupt state.
 *   MATLAB and other real hosts: no documented check exists; always false.
 *   The embedded host: what ehost::RequestInterrupt() set for this call.
 *
 * Calling thread only: worker threads must not call it (collect their work,
 * then check on the calling thread between chunks). */
#ifndef CURVETOOLS_HOST_INTERRUPT_H
#define CURVETOOLS_HOST_INTERRUPT_H

#include "host/host.h"

#if defined(HAVE_OCTAVE)
#include <quit.h>
#endif

namespace curvetools {

inline bool HostInterruptPending(void) {
#if defined(HAVE_OCTAVE)
  return octave_interrupt_state > 0;  /* < 0 while Octave handles one already */
#elif defined(CURVETOOLS_REAL_HOST) || defined(MATLAB_MEX_FILE)
  return false;
#else
  return EmbeddedHostInterruptPending();
#endif
}

}  // namespace curvetools

#endif
