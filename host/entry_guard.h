// Runs a module's entry so that no exception of the standard library leaves
// mexFunction: under a real host an exception escaping a module can take the
// whole process down.  Host errors travel as exceptions too (Octave's derive
// from std::runtime_error, the embedded host's from nothing), so they must
// pass untouched; what our own code can meet from the standard library is
// std::bad_alloc and std::logic_error, and only those are converted.
#ifndef CURVETOOLS_ENTRY_GUARD_H
#define CURVETOOLS_ENTRY_GUARD_H

#include <new>
#include <stdexcept>

#include "host.h"

typedef void (*ModuleEntry)(int outputCount, mxArray *outputs[], int inputCount,
                            const mxArray *inputs[]);

inline void RunGuarded(ModuleEntry entry, int outputCount, mxArray *outputs[],
                       int inputCount, const mxArray *inputs[]) {
  try {
    entry(outputCount, outputs, inputCount, inputs);
  } catch (const std::bad_alloc &) {
    mexErrMsgTxt("Out of memory!");
  } catch (const std::logic_error &error) {
    mexErrMsgTxt(error.what());
  }
}

#endif
