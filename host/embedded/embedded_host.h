// The embedded host: runs built module files without MATLAB or Octave.
//
// Arrays made here outside a call belong to the caller (an Array frees its
// array when it goes).  Call() opens a call scope, runs the module's
// mexFunction and closes the scope: every block and array made during the
// call is released exactly once, except the array in output slot 0, which
// the result hands over.  mexErrMsgTxt and a failing host function end the
// call; the message comes back in CallResult::error.  Everything printed
// through mexPrintf during the call comes back in CallResult::printed.
// Single-threaded, like the hosts it stands in for.
#ifndef CURVETOOLS_EMBEDDED_HOST_H
#define CURVETOOLS_EMBEDDED_HOST_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host.h"

namespace ehost {

struct ArrayDeleter {
  void operator()(mxArray *array) const;
};
using Array = std::unique_ptr<mxArray, ArrayDeleter>;

// A real double rows-by-columns matrix; values in column-major order, zeros
// when values is empty (otherwise it must hold rows * columns values).
Array Matrix(size_t rows, size_t columns, const std::vector<double> &values = {});
Array Scalar(double value);
Array Row(const std::vector<double> &values);
Array Column(const std::vector<double> &values);
Array Text(const std::string &text);  // 1-by-length char array
// Arrays of other kinds, zero-filled, for tests of argument checks:
// className one of "single", "int32", "uint8", "logical", "char".
Array OfClass(const std::string &className, size_t rows, size_t columns);
Array ComplexMatrix(size_t rows, size_t columns);
Array SparseMatrix(size_t rows, size_t columns);
// A function handle that feval calls as the registered function `name`.
Array FunctionHandle(const std::string &name);

size_t Rows(const mxArray *array);
size_t Columns(const mxArray *array);
std::vector<double> Values(const mxArray *array);  // rows * columns doubles

// A module file opened by its path; stays loaded for the process.
struct Module {
  std::string path;
  void (*entry)(int, mxArray *[], int, const mxArray *[]);
};
// Throws std::runtime_error when the file or its mexFunction is missing.
const Module &LoadModule(const std::string &path);
// The built module called `name` (areasum, ...) from the build's module folder.
const Module &LoadBuiltModule(const std::string &name);

struct CallResult {
  bool ok = false;
  std::string error;    // the message of mexErrMsgTxt, when !ok
  std::string errorId;  // the identifier of mexErrMsgIdAndTxt (empty otherwise)
  std::string printed;  // all mexPrintf text of the call
  Array out;            // output slot 0, when ok
};
CallResult Call(const Module &module, const std::vector<const mxArray *> &inputs,
                int outputCount = 1);
// Runs body inside a call scope with no module (for kernel tests).
CallResult RunInCall(const std::function<void()> &body);

// Host functions for mexCallMATLAB, with mexFunction's parameters.  They run
// in a call scope of their own; their output 0 moves to the caller's call.
using HostFunction = std::function<void(int, mxArray *[], int, mxArray *[])>;
void RegisterFunction(const std::string &name, HostFunction function);
void UnregisterFunction(const std::string &name);

// Echo mexPrintf text to standard output as well as capturing it.
void SetEcho(bool echo);
// From the next allocation on, let `successes` more mxCalloc calls succeed and
// fail every one after them (null); a negative count lifts the limit.
void LimitAllocations(long successes);

struct Counts {
  long liveBlocks;   // mxCalloc blocks not yet released
  long liveArrays;   // arrays not yet released (caller-owned ones included)
  long openCalls;    // call scopes open now
};
Counts CurrentCounts();

}  // namespace ehost

#endif
