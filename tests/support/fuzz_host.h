// Host arrays and module calls decoded from a fuzz input (fuzz_input.h),
// for the fuzz targets of the modules on the embedded host.
//
// TakeArray makes an array of any kind the embedded host has (real,
// complex or sparse double, int32, single, logical, uint8, char, function
// handle) and of a bounded shape, empty ones included; a real double array
// gets its values from the input.  FuzzCall calls a module and checks what
// holds for every call whatever its inputs: the result is an output or an
// error, never both, and the call leaves no call scope, block or array of
// its own behind but its outputs.  A broken check aborts, which libFuzzer reports.
#ifndef CURVETOOLS_TESTS_SUPPORT_FUZZ_HOST_H
#define CURVETOOLS_TESTS_SUPPORT_FUZZ_HOST_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/embedded/embedded_host.h"
#include "tests/support/fuzz_input.h"

[[noreturn]] inline void FuzzFailure(const char *what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// A real double rows-by-columns matrix with values from the input.
inline ehost::Array TakeMatrix(FuzzInput *in, size_t rows, size_t columns) {
  std::vector<double> values(rows * columns);
  for (double &value : values) value = TakeDouble(in);
  return ehost::Matrix(rows, columns, values);
}

// Each side 0 .. maxSide (small most of the time); mostly a real double array.
inline ehost::Array TakeArray(FuzzInput *in, int32_t maxSide) {
  uint8_t kind = TakeByte(in);
  size_t rows = static_cast<size_t>(TakeSize(in, maxSide));
  size_t columns = static_cast<size_t>(TakeSize(in, maxSide));
  switch (kind % 16) {
    case 0:
      return ehost::ComplexMatrix(rows, columns);
    case 1:
      return ehost::SparseMatrix(rows, columns);
    case 2:
      return ehost::OfClass("int32", rows, columns);
    case 3:
      return ehost::OfClass("single", rows, columns);
    case 4:
      return ehost::OfClass("logical", rows, columns);
    case 5:
      return ehost::OfClass("uint8", rows, columns);
    case 6: {
      std::string text(rows * columns, '\0');
      for (char &c : text) c = static_cast<char>(TakeByte(in));
      ehost::Array array = ehost::Text(text);
      return array;
    }
    case 7:
      return ehost::FunctionHandle(kind & 16 ? "NaN" : "nosuch");
    default:
      return TakeMatrix(in, rows, columns);
  }
}

// The call's shape from one setup byte: inputs 0 .. 7, but the module's
// valid count three times in four, so that most calls reach its work;
// outputs 0 .. 2 from the top bits.
inline int32_t SetupInputCount(uint8_t setup, int32_t validCount) {
  return (setup & 0x18) != 0 ? validCount : setup & 7;
}
inline int SetupOutputCount(uint8_t setup) { return (setup >> 5) % 3; }

// A vector's length: the longer of the two sides.
inline size_t LongerSide(const mxArray *array) {
  size_t rows = ehost::Rows(array), columns = ehost::Columns(array);
  return rows > columns ? rows : columns;
}

// A fit's result must be a 1-by-n row, n the start point's length.
inline void CheckFitRow(const ehost::CallResult &result, const mxArray *start, const char *what) {
  if (ehost::Rows(result.out.get()) != 1 || ehost::Columns(result.out.get()) != LongerSide(start))
    FuzzFailure(what);
}

inline std::vector<const mxArray *> FuzzInputs(const std::vector<ehost::Array> &arrays) {
  std::vector<const mxArray *> inputs;
  for (const ehost::Array &array : arrays) inputs.push_back(array.get());
  return inputs;
}

// Calls the module and checks the call's bookkeeping; the result's shape is
// the caller's to check.
inline ehost::CallResult FuzzCall(const ehost::Module &module,
                                  const std::vector<ehost::Array> &arrays, int outputCount) {
  ehost::Counts before = ehost::CurrentCounts();
  ehost::CallResult result = ehost::Call(module, FuzzInputs(arrays), outputCount);
  ehost::Counts after = ehost::CurrentCounts();
  if (after.openCalls != 0) FuzzFailure("a call scope stayed open");
  if (after.liveBlocks != before.liveBlocks) FuzzFailure("a block outlived the call");
  // Every output slot the call filled (fval as well as x for the fits).
  long made = 0;
  for (int slot = 0; slot < outputCount || slot == 0; ++slot) made += result.Output(slot) != nullptr;
  if (after.liveArrays != before.liveArrays + made) FuzzFailure("an array outlived the call");
  if (result.ok == (result.out == nullptr)) FuzzFailure("output and success disagree");
  if (!result.ok && result.error.empty()) FuzzFailure("a failed call without a message");
  if (result.ok && !mxIsDouble(result.out.get())) FuzzFailure("an output that is not double");
  return result;
}

#endif
