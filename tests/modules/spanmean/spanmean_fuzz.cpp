// spanmean on the embedded host with any number of inputs of any kind and
// shape, frames in any order and curves with any values: every call ends
// with a result or an error, reads no argument past its end, and leaves
// nothing behind; a result is one mean per frame for each column of y.  A host NaN
// that is shadowed by a function returning anything must be refused or used
// without harm.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/support/fuzz_host.h"

namespace {

const ehost::Module *module = nullptr;
FuzzInput *shadowInput = nullptr;

// A user's NaN: returns an array of the input's choosing, or fails.
void ShadowNaN(int, mxArray *outputs[], int, mxArray *[]) {
  uint8_t kind = TakeByte(shadowInput);
  if (kind % 4 == 0) mexErrMsgTxt("shadowed NaN fails");
  if (kind % 4 == 1) return;  // no output
  size_t rows = static_cast<size_t>(TakeCount(shadowInput, 2));
  size_t columns = static_cast<size_t>(TakeCount(shadowInput, 2));
  outputs[0] = mxCreateDoubleMatrix(rows, columns, kind % 4 == 2 ? mxREAL : mxCOMPLEX);
  double *values = mxGetPr(outputs[0]);
  for (size_t i = 0; i < rows * columns; ++i) values[i] = TakeDouble(shadowInput);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  module = &ehost::LoadBuiltModule("spanmean");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in = MakeFuzzInput(data, size);
  uint8_t setup = TakeByte(&in);
  int32_t inputCount = SetupInputCount(setup, 4);
  int outputCount = SetupOutputCount(setup);
  bool shadow = (setup & 0x80) != 0 && (setup & 0x40) != 0;
  std::vector<ehost::Array> arrays;
  for (int32_t i = 0; i < inputCount; ++i) arrays.push_back(TakeArray(&in, i < 2 ? 40 : 300));
  if (shadow) {
    shadowInput = &in;
    ehost::RegisterFunction("NaN", ShadowNaN);
  }
  ehost::CallResult result = FuzzCall(*module, arrays, outputCount);
  if (shadow) ehost::UnregisterFunction("NaN");
  if (result.ok) {
    if (ehost::Columns(result.out.get()) != ehost::Columns(arrays[1].get()))
      FuzzFailure("spanmean gave a column too many or few");
    if (ehost::Rows(result.out.get()) != LongerSide(arrays[2].get())) FuzzFailure("spanmean gave a mean too many or few");
  }
  return 0;
}
