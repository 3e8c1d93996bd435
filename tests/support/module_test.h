// Helpers for tests that call a built module on the embedded host.
#ifndef CURVETOOLS_TESTS_SUPPORT_MODULE_TEST_H
#define CURVETOOLS_TESTS_SUPPORT_MODULE_TEST_H

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "host/embedded/embedded_host.h"

namespace moduletest {

inline std::vector<const mxArray *> Inputs(const std::vector<ehost::Array> &arrays) {
  std::vector<const mxArray *> inputs;
  for (const ehost::Array &array : arrays) inputs.push_back(array.get());
  return inputs;
}

// Args(Row(...), Column(...), ...): the move-only arrays as one list.
template <class... Arrays>
std::vector<ehost::Array> Args(Arrays &&...arrays) {
  std::vector<ehost::Array> list;
  (list.push_back(std::move(arrays)), ...);
  return list;
}

inline ehost::CallResult CallBuilt(const std::string &module,
                                   const std::vector<ehost::Array> &arrays,
                                   int outputCount = 1) {
  return ehost::Call(ehost::LoadBuiltModule(module), Inputs(arrays), outputCount);
}

// An array and the field values it holds (1-by-1 structs only).
inline long ArraysIn(const mxArray *array) {
  if (array == nullptr) return 0;
  long count = 1;
  if (mxIsStruct(array))
    for (const std::string &name : ehost::FieldNames(array)) count += ArraysIn(ehost::FieldValue(array, name));
  return count;
}

// CallBuilt with outputCount outputs; every block and every array but the
// outputs must be gone afterwards.
inline ehost::CallResult CallLeavingOnlyOutputs(const std::string &module,
                                                const std::vector<ehost::Array> &arrays,
                                                int outputCount = 1) {
  ehost::Counts before = ehost::CurrentCounts();
  ehost::CallResult result = CallBuilt(module, arrays, outputCount);
  ehost::Counts after = ehost::CurrentCounts();
  long outputs = 0;
  for (int k = 0; k < outputCount || k == 0; ++k) outputs += ArraysIn(result.Output(k));
  EXPECT_EQ(after.liveBlocks, before.liveBlocks) << module;
  EXPECT_EQ(after.liveArrays, before.liveArrays + outputs) << module;
  return result;
}

// A call that must be rejected, and the message it must end with.
struct ErrorCase {
  const char *name;
  std::function<std::vector<ehost::Array>()> inputs;
  const char *message;
};

// Each call must end with its message and a curvetools:<module>: identifier
// after exactly `usage`, hand back no
// output and leave no block or array of its own behind.
inline void ExpectRejected(const std::string &module, const std::vector<ErrorCase> &cases,
                           const std::string &usage) {
  for (const ErrorCase &c : cases) {
    ehost::Counts before = ehost::CurrentCounts();
    {
      std::vector<ehost::Array> inputs = c.inputs();
      ehost::CallResult result = CallBuilt(module, inputs);
      EXPECT_FALSE(result.ok) << c.name;
      EXPECT_EQ(result.error, c.message) << c.name;
      // Every error names its module in its identifier.
      EXPECT_EQ(result.errorId.rfind("curvetools:" + module + ":", 0), 0u)
          << c.name << ": " << result.errorId;
      EXPECT_EQ(result.printed, usage) << c.name;
      EXPECT_EQ(result.out, nullptr) << c.name;
    }
    EXPECT_EQ(ehost::CurrentCounts().liveBlocks, before.liveBlocks) << c.name;
    EXPECT_EQ(ehost::CurrentCounts().liveArrays, before.liveArrays) << c.name;
  }
}

// One array of each kind that mxGetPr does not give as rows * columns
// doubles: read as doubles, each would be garbage or read past its end.
inline std::vector<std::function<ehost::Array()>> NotRealDoubleKinds(size_t rows, size_t columns) {
  return {
      [=] { return ehost::OfClass("int32", rows, columns); },
      [=] { return ehost::OfClass("single", rows, columns); },
      [=] { return ehost::OfClass("logical", rows, columns); },
      [=] { return ehost::OfClass("char", rows, columns); },
      [=] { return ehost::ComplexMatrix(rows, columns); },
      [=] { return ehost::SparseMatrix(rows, columns); },
  };
}

// The names nearly every module test uses; a test file says
// `using namespace moduletest::names;` inside its unnamed namespace.
namespace names {
using ehost::Array;
using ehost::Column;
using ehost::Matrix;
using ehost::Row;
using ehost::Scalar;
using ehost::Text;
using moduletest::Args;
using moduletest::CallBuilt;
using moduletest::CallLeavingOnlyOutputs;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
}  // namespace names

}  // namespace moduletest

#endif
