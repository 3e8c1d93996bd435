// simplexfit on the embedded host with any number of inputs of any kind and
// shape, options of any length and value (the evaluation cap kept small so
// that one input runs fast), and a host function whose every call, steered
// by the input, returns a value, an array of any shape, a complex array, the
// host's NaN, nothing, or fails.  Every call ends with a result or an error,
// reads no argument past its end, and leaves nothing behind; a result is a
// 1-by-n row.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "tests/support/fuzz_host.h"

namespace {

const ehost::Module *module = nullptr;
FuzzInput *functionInput = nullptr;

// The user's function.  Reads every value of every input, so that a point
// or an extra argument shorter than its shape says is caught.
void FuzzFunction(int, mxArray *outputs[], int inputCount, mxArray *inputs[]) {
  double sum = 0;
  for (int i = 0; i < inputCount; ++i) {
    if (!mxIsDouble(inputs[i]) || mxIsSparse(inputs[i])) continue;
    const double *values = mxGetPr(inputs[i]);
    for (size_t k = 0; k < mxGetM(inputs[i]) * mxGetN(inputs[i]); ++k)
      sum = sum + values[k] * values[k];
  }
  uint8_t kind = TakeByte(functionInput);
  switch (kind % 8) {
    case 1:
      mexErrMsgTxt("the user's function fails");
    case 2:
      return;  // no output
    case 3: {
      outputs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
      mxGetPr(outputs[0])[0] = TakeDouble(functionInput);
      return;
    }
    case 4: {
      size_t rows = static_cast<size_t>(TakeCount(functionInput, 3));
      size_t columns = static_cast<size_t>(TakeCount(functionInput, 3));
      outputs[0] = mxCreateDoubleMatrix(rows, columns, kind & 8 ? mxCOMPLEX : mxREAL);
      double *values = mxGetPr(outputs[0]);
      for (size_t k = 0; k < rows * columns; ++k) values[k] = TakeDouble(functionInput);
      return;
    }
    case 5: {
      mxArray *nan[1] = {nullptr};
      mexCallMATLAB(1, nan, 0, nullptr, "NaN");
      outputs[0] = nan[0];
      return;
    }
    default:
      outputs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
      mxGetPr(outputs[0])[0] = sum;
      return;
  }
}

ehost::Array TakeFunction(FuzzInput *in) {
  uint8_t kind = TakeByte(in);
  switch (kind % 10) {
    case 0:
    case 1:
    case 2:
      return ehost::Text("fuzz_f");
    case 3:
    case 4:
      return ehost::FunctionHandle("fuzz_f");
    case 5:
      return ehost::Text("NaN");
    case 6:
      return ehost::FunctionHandle("NaN");
    case 7:
      return ehost::Text(kind & 16 ? "feval" : "nosuch");
    default:
      return TakeArray(in, 3);
  }
}

// An options vector of length 0 .. 16 (a row or a column), or any array;
// element 14, the evaluation cap, is kept small, or one the module refuses
// (NaN, fractional, below 1) or ignores (2^31 and more).
ehost::Array TakeOptions(FuzzInput *in) {
  uint8_t kind = TakeByte(in);
  if (kind % 8 == 0) return TakeArray(in, 3);
  size_t length = static_cast<size_t>(TakeCount(in, 16));
  std::vector<double> values(length);
  for (double &value : values) value = TakeDouble(in);
  if (length >= 14) {
    const double kCaps[] = {std::numeric_limits<double>::quiet_NaN(), 1e10, -3e9, 40.9, -0.5};
    uint8_t cap = TakeByte(in);
    values[13] = cap < 200 ? static_cast<double>(cap % 48) - 6 : kCaps[cap % 5];
  }
  return kind & 8 ? ehost::Column(values) : ehost::Row(values);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  module = &ehost::LoadBuiltModule("simplexfit");
  ehost::RegisterFunction("fuzz_f", FuzzFunction);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in = MakeFuzzInput(data, size);
  uint8_t setup = TakeByte(&in);
  int32_t inputCount = setup % 17;  // 0 .. 16; 2 .. 14 valid
  int outputCount = SetupOutputCount(setup);
  std::vector<ehost::Array> arrays;
  for (int32_t i = 0; i < inputCount; ++i) {
    if (i == 0)
      arrays.push_back(TakeFunction(&in));
    else if (i == 1)
      arrays.push_back(TakeArray(&in, 8));
    else if (i == 2)
      arrays.push_back(TakeOptions(&in));
    else
      arrays.push_back(TakeArray(&in, 6));
  }
  functionInput = &in;
  ehost::CallResult result = FuzzCall(*module, arrays, outputCount);
  if (result.ok) CheckFitRow(result, arrays[1].get(), "simplexfit gave a result that is not a 1-by-n row");
  return 0;
}
