// convfit on the embedded host with any number of inputs of any kind and
// shape and curves, frames and start points with any values: every call
// ends with a result or an error, reads no argument past its end, and
// leaves nothing behind; a result is a 1-by-n row, or one row per curve
// for a matrix of measured values (a batch).  Sizes stay small, since
// every evaluation of the model costs the square of the sample count.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/support/fuzz_host.h"

namespace {
const ehost::Module *module = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  module = &ehost::LoadBuiltModule("convfit");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in = MakeFuzzInput(data, size);
  uint8_t setup = TakeByte(&in);
  int32_t inputCount = SetupInputCount(setup, 6);
  int outputCount = SetupOutputCount(setup);
  // Start point, input samples, sample times, measured values, frame starts
  // and lengths; the frames may pass the 256 that are planned at a time.
  const int32_t kSides[6] = {5, 40, 40, 300, 300, 300};
  std::vector<ehost::Array> arrays;
  for (int32_t i = 0; i < inputCount; ++i) arrays.push_back(TakeArray(&in, kSides[i < 6 ? i : 0]));
  ehost::CallResult result = FuzzCall(*module, arrays, outputCount);
  if (!result.ok) return 0;
  const mxArray *start = arrays[0].get(), *measured = arrays[3].get();
  if (ehost::Rows(measured) > 1 && ehost::Columns(measured) > 1) {
    // A batch: one row per curve; a start of several rows is one per curve.
    size_t n = ehost::Rows(start) > 1 && ehost::Columns(start) > 1 ? ehost::Columns(start)
                                                                  : LongerSide(start);
    if (ehost::Rows(result.out.get()) != ehost::Columns(measured) ||
        ehost::Columns(result.out.get()) != n)
      FuzzFailure("convfit gave a batch result that is not curves-by-n");
  } else {
    CheckFitRow(result, start, "convfit gave a result that is not a 1-by-n row");
  }
  return 0;
}
