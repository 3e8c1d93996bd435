#include "host_objective.h"

#include "arguments.h"
#include "fit_errors.h"
#include "failure.h"

namespace {

// A zero-filled text buffer for the text array, read with mxGetString.
char *ReadText(const mxArray *text) {
  size_t length = LongerSide(text);
  char *buffer = static_cast<char *>(mxCalloc(length + 2, 1));
  if (buffer == nullptr) FailCall(nullptr, kFitOutOfMemory);
  mxGetString(text, buffer, length + 1);
  return buffer;
}

}  // namespace

void NameHostFunction(HostCall *call, const mxArray *function, bool trace) {
  if (mxIsChar(function)) {
    call->functionName = ReadText(function);
    call->arguments = call->list;
    if (trace) mexPrintf("   Function name : %s\n", call->functionName);
    return;
  }
  // A handle is called through feval, with the handle before the arguments.
  call->functionName = "feval";
  call->list[0] = const_cast<mxArray *>(function);
  call->arguments = call->list + 1;
  if (trace) {
    mxArray *text[1] = {nullptr};
    mexCallMATLAB(1, text, 1, &call->list[0], "func2str");
    mexPrintf("   Function name : %s\n", ReadText(text[0]));
  }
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
#if defined(HAVE_OCTAVE)
  // Octave's mxSetPr takes the block out of the call's care and the array
  // frees only the block it holds last, so every other point block, and the
  // array's first one, would stay allocated after the call.  Under Octave
  // the point is copied into a 1-by-n matrix of its own instead.
  call->pointMatrix = mxCreateDoubleMatrix(1, static_cast<mwSize>(n), mxREAL);
#else
  call->pointMatrix = mxCreateDoubleMatrix(1, 1, mxREAL);
  mxSetM(call->pointMatrix, 1);
  mxSetN(call->pointMatrix, static_cast<mwSize>(n));
#endif
  call->arguments[0] = call->pointMatrix;
}

double HostObjective(double point[], void *context) {
  HostCall *call = static_cast<HostCall *>(context);
#if defined(HAVE_OCTAVE)
  double *copy = mxGetPr(call->pointMatrix);
  for (int32_t i = 0; i < call->n; ++i) copy[i] = point[i];
#else
  // The host function reads the engine's own storage of the point.
  mxSetPr(call->pointMatrix, point);
#endif
  call->result[0] = nullptr;
  mexCallMATLAB(1, call->result, call->callCount, call->list, call->functionName);
  // Octave leaves the slot null, without an error, when the function gives
  // no value (an anonymous function around error (""), say).
  if (call->result[0] == nullptr) FailCall(nullptr, kFitNoValue);
  return mxGetScalar(call->result[0]);
}
