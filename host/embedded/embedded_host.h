// The embedded host: runs built module files without MATLAB or Octave.
//
// Arrays made here outside a call belong to the caller (an Array frees its
// array when it goes).  Call() opens a call scope, runs the module's
// mexFunction and closes the scope: every block and array made during the
// call is released exactly once, except the arrays in the output slots,
// which the result hands over.  mexErrMsgTxt and a failing host function end
// the call; the message comes back in CallResult::error.  Everything printed
// through mexPrintf during the call comes back in CallResult::printed.
// A module that breaks a rule no host forgives (frees an input, overwrites a
// held field, releases twice) ends the process with a line on stderr.
// Single-threaded, like the hosts it stands in for.
#ifndef CURVETOOLS_HOST_EMBEDDED_EMBEDDED_HOST_H
#define CURVETOOLS_HOST_EMBEDDED_EMBEDDED_HOST_H

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"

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
// A real double array of any number of dimensions, values as in Matrix.
Array DoubleArray(const std::vector<size_t> &dimensions, const std::vector<double> &values = {});
Array Logical(bool value);  // a logical scalar
// Arrays of other kinds, zero-filled, for tests of argument checks:
// className "double", "single", "int8" ... "uint64", "logical" or "char".
Array OfClass(const std::string &className, size_t rows, size_t columns);
Array OfClass(const std::string &className, const std::vector<size_t> &dimensions);
// A 1-by-1 struct: Struct({{"TolX", Scalar(1e-6)}, {"Display", Text("off")},
// {"MaxIter", nullptr}}); a null value leaves the field unset (empty).
struct Field {
  std::string name;
  mutable Array value;  // moved into the struct
};
Array Struct(std::initializer_list<Field> fields);
Array TextCell(const std::vector<std::string> &texts);  // 1-by-n cell of texts
Array ComplexMatrix(size_t rows, size_t columns);
Array SparseMatrix(size_t rows, size_t columns);
// A function handle that feval calls as the registered function `name`.
Array FunctionHandle(const std::string &name);

size_t Rows(const mxArray *array);
size_t Columns(const mxArray *array);
std::vector<double> Values(const mxArray *array);  // every element, as doubles
std::vector<size_t> Dims(const mxArray *array);    // at least two
// Readers for returned text, structs and cells; each throws
// std::runtime_error when the array is not of the kind it reads.
std::string TextOf(const mxArray *array);
std::vector<std::string> FieldNames(const mxArray *array);
// The value of field `name` of element `index`, null when unset.
const mxArray *FieldValue(const mxArray *array, const std::string &name, size_t index = 0);
std::vector<std::string> CellTexts(const mxArray *array);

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
  // When ok, every slot the module filled: out is slot 0, outs[k] slot k for
  // k >= 1 (outs[0] stays empty).  Asked for more than one output, a module
  // must fill every slot asked for, or the call fails with "name: output K
  // of N was not assigned"; asked for one or none, slot 0 may stay empty.
  Array out;
  std::vector<Array> outs;
  const mxArray *Output(size_t slot) const;  // null when not filled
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

// Makes HostInterruptPending() (host/interrupt.h) true from now until the
// outermost call ends, as a pending Ctrl-C is under a real host until the
// call returns to it.  Reading does not clear it, so every check of a call
// sees it.
void RequestInterrupt();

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
