// Ctrl-C while the engine runs without the GIL: a poll for the calling
// thread (the engine's stop polls run there) that takes the GIL back just
// long enough for PyErr_CheckSignals.  Once a signal handler raised, the
// poll answers "stop" from then on and the exception stays set for the
// caller to throw (pybind11::error_already_set) once the run is over and
// the GIL is held again.  Calling thread only.
#ifndef CURVETOOLS_PYTHON_SRC_SIGNAL_POLL_H
#define CURVETOOLS_PYTHON_SRC_SIGNAL_POLL_H

#include <Python.h>

struct SignalPoll {
  bool raised;  // a signal handler raised (KeyboardInterrupt, usually)
};

// True when the run is to stop.  Called without the GIL.
inline bool SignalPollStop(SignalPoll *poll) {
  if (poll->raised) return true;
  PyGILState_STATE state = PyGILState_Ensure();
  if (PyErr_CheckSignals() != 0) poll->raised = true;
  PyGILState_Release(state);
  return poll->raised;
}

#endif
