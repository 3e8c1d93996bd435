#include "modules/simplexfit/host_objective.h"

#include <math.h>

#include "host/arguments.h"
#include "host/call_block.h"
#include "host/failure.h"
#include "modules/simplexfit/fit_errors.h"
#include "modules/simplexfit/fit_usage.h"
#include "host/interrupt.h"
#include "host/optimset.h"

namespace curvetools {

namespace {

// A zero-filled text buffer for the text array, read with mxGetString;
// taken as every block of the call is, so that a refused one ends the call
// with simplexfit's identifier (Octave's mxCalloc raises one without).
char *ReadText(const mxArray *text) {
  size_t length = LongerSide(text);
  char *buffer = static_cast<char *>(TakeCallBlock(length + 2, 1, kFitOutOfMemory));
  mxGetString(text, buffer, length + 1);
  return buffer;
}

// The trace's name of a handle: func2str's text, or a plain word when
// func2str gives none (it may be shadowed by a function of the user's).
void PrintHandleName(mxArray *handle) {
  mxArray *text[1] = {nullptr};
  int status = mexCallMATLAB(1, text, 1, &handle, "func2str");
  if (status == 0 && text[0] != nullptr && mxIsChar(text[0])) {
    char *name = ReadText(text[0]);
    mexPrintf("   Function name : %s\n", name);
    mxFree(name);
  } else {
    mexPrintf("   Function name : (a function handle that func2str does not name)\n");
  }
  if (text[0] != nullptr) mxDestroyArray(text[0]);
}

}  // namespace

void NameHostFunction(HostCall *call, const mxArray *function, bool trace) {
  if (mxIsChar(function)) {
    // A name is one row of text: a char matrix would run its rows together.
    if (mxGetNumberOfDimensions(function) != 2 || mxGetM(function) != 1 || mxGetN(function) == 0)
      FailWithUsage(kFitNameNotRow);
    call->functionName = ReadText(function);
    call->arguments = call->list;
    if (trace) mexPrintf("   Function name : %s\n", call->functionName);
    return;
  }
  // A handle is called through feval, with the handle before the arguments.
  call->functionName = "feval";
  call->list[0] = const_cast<mxArray *>(function);
  call->arguments = call->list + 1;
  if (trace) PrintHandleName(call->list[0]);
}

void ListHostArguments(HostCall *call, const mxArray *inputs[], int inputCount, int32_t n,
                       bool trace) {
  // Input 4 is never read; inputs 5 ... follow the point.
  call->argumentCount = inputCount > 4 ? inputCount - 3 : 1;
  if (trace) mexPrintf("Number of function arguments: %d\n", call->argumentCount);
  for (int i = 1; i < call->argumentCount; ++i)
    call->arguments[i] = const_cast<mxArray *>(inputs[i + 3]);
  call->callCount = call->argumentCount + static_cast<int>(call->arguments - call->list);
  call->n = n;
  call->funValCheck = false;
#if defined(HAVE_OCTAVE)
  // Octave's mxSetPr takes the block out of the call's care and the array
  // frees only the block it holds last, so every other point block, and the
  // array's first one, would stay allocated after the call.  Under Octave
  // the point is copied into a 1-by-n matrix of its own instead.
  call->pointMatrix = mxCreateDoubleMatrix(1, static_cast<mwSize>(n), mxREAL);
  if (call->pointMatrix == nullptr) FailCall(nullptr, kFitOutOfMemory);
#else
  call->pointMatrix = mxCreateDoubleMatrix(1, 1, mxREAL);
  if (call->pointMatrix == nullptr) FailCall(nullptr, kFitOutOfMemory);
  mxSetM(call->pointMatrix, 1);
  mxSetN(call->pointMatrix, static_cast<mwSize>(n));
#endif
  call->arguments[0] = call->pointMatrix;
}

double HostObjective(double point[], void *context) {
  HostCall *call = static_cast<HostCall *>(context);
  // Ctrl-C, between evaluations: the call ends with its error, and the host
  // reclaims everything the call holds.
  if (HostInterruptPending()) FailCall(nullptr, kFitInterrupted);
#if defined(HAVE_OCTAVE)
  double *copy = mxGetPr(call->pointMatrix);
  for (int32_t i = 0; i < call->n; ++i) copy[i] = point[i];
#else
  // The host function reads the engine's own storage of the point.
  mxSetPr(call->pointMatrix, point);
#endif
  call->result[0] = nullptr;
  int status = mexCallMATLAB(1, call->result, call->callCount, call->list, call->functionName);
  mxArray *result = call->result[0];
  call->result[0] = nullptr;
  if (status != 0) {
    if (result != nullptr) mxDestroyArray(result);
    FailCall(nullptr, kFitFunctionFailed);
  }
  // Octave leaves the slot null, without an error, when the function gives
  // no value (an anonymous function around error (""), say).
  if (result == nullptr) FailCall(nullptr, kFitNoValue);
  // Text, logical, cell, complex or more than one element would be read as
  // a number it is not; other numeric classes are converted.
  const bool scalar = IsRealNumericScalar(result);
  const double value = scalar ? mxGetScalar(result) : 0.0;
  // Released as soon as read: a call of millions of evaluations keeps none.
  mxDestroyArray(result);
  if (!scalar) FailCall(nullptr, kFitNotRealScalar);
  if (call->funValCheck && !isfinite(value)) FailCall(nullptr, kFitValueNotFinite);
  return value;
}

}  // namespace curvetools
