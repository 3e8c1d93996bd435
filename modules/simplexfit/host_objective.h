// The host objective of simplexfit: the user's host function, reached by
// name or through a function handle, evaluated by mexCallMATLAB on the
// engine's point as a 1-by-n row followed by the extra arguments.
//
// Everything in the record belongs to the running host call (arrays from
// mxCreateDoubleMatrix, blocks from mxCalloc); the host releases it when the
// call ends, and each result of the function is released as soon as its
// value is read.  A failing host function ends the call, and so do one that
// gives no value, one whose value is not a real numeric scalar, a NaN or
// Inf value when funValCheck is set, and a pending interrupt (Ctrl-C),
// checked before every evaluation.
#ifndef CURVETOOLS_MODULES_SIMPLEXFIT_HOST_OBJECTIVE_H
#define CURVETOOLS_MODULES_SIMPLEXFIT_HOST_OBJECTIVE_H

#include <stdint.h>

#include "host/host.h"

namespace curvetools {

// The most extra arguments a call can pass (inputs 5 ... 14).
const int kMaxExtraArguments = 10;

struct HostCall {
  const char *functionName;  // the user's function, or "feval" for a handle
  // The arrays handed to mexCallMATLAB: [handle,] point matrix, extras.
  mxArray *list[kMaxExtraArguments + 2];
  mxArray **arguments;  // the point matrix and the extras, within list
  int argumentCount;    // what the user's function receives
  int callCount;        // what mexCallMATLAB receives
  mxArray *pointMatrix;
  int32_t n;
  bool funValCheck;  // NaN or Inf from the function ends the call
  mxArray *result[1];  // null between evaluations: each result is released once read
};

// The function name buffer for input 1 given as text (the caller has
// checked that it is text or a function handle), or "feval" with the
// handle first in the list; prints the "Function name" trace line when
// trace is set.
void NameHostFunction(HostCall *call, const mxArray *function, bool trace);

// The argument list of a call with inputCount inputs: the point matrix for
// n coordinates, then inputs 5 ... inputCount; prints the trace line of the
// argument count when trace is set.
void ListHostArguments(HostCall *call, const mxArray *inputs[], int inputCount, int32_t n,
                       bool trace);

// The Objective: context is a HostCall whose result slot holds an array.
double HostObjective(double point[], void *context);

}  // namespace curvetools

#endif
