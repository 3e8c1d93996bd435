// The one way a module call fails: the module's usage text first (when the
// failure is the caller's fault), then the host error with an identifier of
// the form curvetools:<module>:<reason> and a fixed message.  Neither call
// returns.  Calling thread only: this is a host operation.
#ifndef CURVETOOLS_FAILURE_H
#define CURVETOOLS_FAILURE_H

#include "host.h"

// One entry of a module's error table.
struct ModuleError {
  const char *identifier;
  const char *message;
};

// Prints a module's usage text through mexPrintf.
typedef void (*UsagePrinter)(void);

// usage may be null: the failure is not about the call's form (memory, a
// host function that failed).
[[noreturn]] inline void FailCall(UsagePrinter usage, const ModuleError &error) {
  if (usage != nullptr) usage();
  // The message is data, never a format.
  mexErrMsgIdAndTxt(error.identifier, "%s", error.message);
  // Not marked as not returning in every host's header; it never does.
  __builtin_unreachable();
}

// For the few messages made at run time (a field name, an index): text is
// shown as it is, after the usage text when usage is not null.
[[noreturn]] inline void FailCallWithText(UsagePrinter usage, const char *identifier,
                                          const char *text) {
  if (usage != nullptr) usage();
  mexErrMsgIdAndTxt(identifier, "%s", text);
  __builtin_unreachable();
}

#endif
