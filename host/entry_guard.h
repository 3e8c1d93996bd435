// Runs a module's entry so that no exception of the standard library leaves
// mexFunction: under a real host an exception escaping a module can take the
// whole process down.  Host errors travel as exceptions too (Octave's derive
// from std::runtime_error, the embedded host's from nothing), so they must
// pass untouched; what our own code can meet from the standard library is
// std::bad_alloc and std::logic_error, and only those are converted, to
// curvetools:<module>:outOfMemory and curvetools:<module>:internal.
#ifndef CURVETOOLS_HOST_ENTRY_GUARD_H
#define CURVETOOLS_HOST_ENTRY_GUARD_H

#include <stdio.h>

#include <new>
#include <stdexcept>

#include "host/host.h"

namespace curvetools {

typedef void (*ModuleEntry)(int outputCount, mxArray *outputs[], int inputCount,
                            const mxArray *inputs[]);

inline void RunGuarded(const char *module, ModuleEntry entry, int outputCount,
                       mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  char identifier[96];
  try {
    entry(outputCount, outputs, inputCount, inputs);
    return;
  } catch (const std::bad_alloc &) {
    snprintf(identifier, sizeof identifier, "curvetools:%s:outOfMemory", module);
    mexErrMsgIdAndTxt(identifier, "%s", "Out of memory!");
  } catch (const std::logic_error &error) {
    snprintf(identifier, sizeof identifier, "curvetools:%s:internal", module);
    mexErrMsgIdAndTxt(identifier, "%s", error.what());
  }
}

}  // namespace curvetools

#endif
