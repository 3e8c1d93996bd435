// areasum on the embedded host with any number of inputs of any kind and
// shape: every call ends with a result or an error, reads no argument past
// its end, and leaves nothing behind; a result is 1-by-c or c-by-1.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/support/fuzz_host.h"

namespace {
const ehost::Module *module = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  module = &ehost::LoadBuiltModule("areasum");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in = MakeFuzzInput(data, size);
  int32_t inputCount = TakeCount(&in, 4);
  int outputCount = TakeCount(&in, 2);
  std::vector<ehost::Array> arrays;
  for (int32_t i = 0; i < inputCount; ++i) arrays.push_back(TakeArray(&in, 40));
  ehost::CallResult result = FuzzCall(*module, arrays, outputCount);
  if (result.ok) {
    size_t rows = ehost::Rows(result.out.get()), columns = ehost::Columns(result.out.get());
    if (rows != 1 && columns != 1) FuzzFailure("areasum gave a matrix");
    if (rows * columns == 0) FuzzFailure("areasum gave an empty result");
  }
  return 0;
}
