// The one way a module call fails: the module's usage text first (when the
// failure is the caller's fault), then the host error with an identifier of
// the form curvetools:<module>:<reason> and a fixed message.  Neither call
// returns.  Calling thread only: this is a host operation.
#ifndef CURVETOOLS_HOST_FAILURE_H
#define CURVETOOLS_HOST_FAILURE_H

#include "host/host.h"

namespace curvetools {

// A module's error table (modules/<name>/<topic>_errors.h) names the
// module once, and each entry only its reason:
//   #define CURVETOOLS_MODULE "areasum"
//   const ModuleError kAreaXNotVector = {CURVETOOLS_ID("xNotVector"), "X must be a vector."};
// CURVETOOLS_ID makes "curvetools:areasum:xNotVector", one string literal
// at compile time; the module's entry passes CURVETOOLS_MODULE to
// RunGuarded (entry_guard.h).  One module's table per translation unit.
#define CURVETOOLS_ID(reason) "curvetools:" CURVETOOLS_MODULE ":" reason

// One entry of a module's error table.
struct ModuleError {
  const char *identifier;
  const char *message;
};

// Prints a module's usage text through mexPrintf.
typedef void (*UsagePrinter)(void);

// usage may be null: the failure is not about the call's form (memory, a
// host function that failed).
// Also for the few messages made at run time (a field name, an index):
// text is shown as it is, never read as a format.
[[noreturn]] inline void FailCallWithText(UsagePrinter usage, const char *identifier,
                                          const char *text) {
  if (usage != nullptr) usage();
  mexErrMsgIdAndTxt(identifier, "%s", text);
  // Not marked as not returning in every host's header; it never does.
  __builtin_unreachable();
}

[[noreturn]] inline void FailCall(UsagePrinter usage, const ModuleError &error) {
  FailCallWithText(usage, error.identifier, error.message);
}

}  // namespace curvetools

#endif
