// simplexfit never reports a minimum of nothing: a NaN or Inf start point
// is refused; a function finite at no vertex is exitflag -1 with NaN x and
// fval; counts that are not whole numbers >= 1 are refused by name; every
// refused block, the name's and the handle's included, ends the call with
// simplexfit's identifier.
#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/count_option_test.h"
#include "tests/support/module_test.h"

namespace {

using namespace moduletest::names;

const char kUsage[] = "Usage: simplexfit ('F', X0)\nCompatible with MATLAB's fmins function.\n";

// A host function "f" whose value is value(x), counting its calls.
class SimplexfitNothing : public ::testing::Test {
 protected:
  void Use(std::function<double(const double *x)> value) {
    ehost::RegisterFunction("f", [this, value](int, mxArray *outputs[], int, mxArray *inputs[]) {
      ++calls_;
      outputs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
      mxGetPr(outputs[0])[0] = value(mxGetPr(inputs[0]));
    });
  }
  void SetUp() override {
    Use([](const double *x) { return (x[0] - 3) * (x[0] - 3); });
  }
  void TearDown() override { ehost::UnregisterFunction("f"); }
  int calls_ = 0;
};

using moduletest::ErrorCase;

TEST_F(SimplexfitNothing, AStartPointThatIsNotFiniteIsRefusedUnread) {
  const char kStart[] = "Argument 2 must hold finite values (no NaN or Inf).";
  const std::vector<ErrorCase> table = {
      {"NaN", [] { return Args(Text("f"), Scalar(kNaN)); }, kStart},
      {"Inf", [] { return Args(Text("f"), Row({1, kInf})); }, kStart},
      {"-Inf", [] { return Args(Text("f"), Row({-kInf, 1})); }, kStart},
      {"NaN with options", [] { return Args(Text("f"), Row({1, kNaN}), Row({0, 1e-3})); }, kStart},
      {"NaN in a matrix's first n values",
       [] { return Args(Text("f"), Matrix(2, 3, {1, kNaN, 1, 1, 1, 1})); }, kStart},
  };
  moduletest::ExpectRejected("simplexfit", table, kUsage);
  EXPECT_EQ(calls_, 0);
  // The start is the first n values: a NaN after them is not read.
  ehost::CallResult tail = CallBuilt("simplexfit", Args(Text("f"), Matrix(2, 3, {1, 1, 1, 1, 1, kNaN})));
  ASSERT_TRUE(tail.ok) << tail.error;
  EXPECT_EQ(ehost::Dims(tail.out.get()), (std::vector<size_t>{1, 3}));
}

struct ValueCase {
  const char *name;
  std::function<double(const double *x)> value;
  double exitflag;
  bool nan;  // x and fval NaN
};

// A function Inf everywhere gave exitflag 1 and 0.9 times the start.
TEST_F(SimplexfitNothing, AFunctionFiniteAtNoVertexIsExitflagMinusOne) {
  const std::vector<ValueCase> table = {
      {"a bowl", [](const double *x) { return (x[0] - 3) * (x[0] - 3) + x[1] * x[1]; }, 1, false},
      {"NaN everywhere", [](const double *) { return kNaN; }, -1, true},
      {"Inf everywhere", [](const double *) { return kInf; }, -1, true},
      {"-Inf everywhere", [](const double *) { return -kInf; }, -1, true},
      {"NaN or Inf", [](const double *x) { return x[0] > 4 ? kInf : kNaN; }, -1, true},
      // Every starting vertex (x(1) from 3.6 to 4.4) is Inf there, and the
      // simplex only shrinks toward them: no finite value is ever seen.
      {"Inf beyond 2.5",
       [](const double *x) { return x[0] > 2.5 ? kInf : (x[0] - 1) * (x[0] - 1) + x[1] * x[1]; },
       -1, true},
      // Finite at a vertex: a fit as before, Inf a value like others.
      {"Inf beyond 4.2",
       [](const double *x) { return x[0] > 4.2 ? kInf : (x[0] - 1) * (x[0] - 1) + x[1] * x[1]; },
       1, false},
  };
  for (const ValueCase &c : table) {
    Use(c.value);
    ehost::CallResult result =
        moduletest::CallLeavingOnlyOutputs("simplexfit", Args(Text("f"), Row({4, 5})), 4);
    ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
    EXPECT_EQ(ehost::Values(result.Output(2)), std::vector<double>{c.exitflag}) << c.name;
    for (double v : ehost::Values(result.Output(0))) EXPECT_EQ(std::isnan(v), c.nan) << c.name;
    EXPECT_EQ(std::isnan(ehost::Values(result.Output(1))[0]), c.nan) << c.name;
    std::string message = ehost::TextOf(ehost::FieldValue(result.Output(3), "message"));
    EXPECT_EQ(message.find("the function was not finite (NaN or Inf) at any vertex") !=
                  std::string::npos,
              c.nan)
        << c.name << ": " << message;
  }
}

using countoption::CountCase;

std::vector<Array> FromOneWith(Array options) { return Args(Text("f"), Scalar(1), std::move(options)); }

// MaxFunEvals -5 or 2.5 was taken as -5 and 2: a search of nothing.
TEST_F(SimplexfitNothing, CountsMustBeWholeNumbersFromOne) {
  countoption::ExpectRefused("simplexfit", FromOneWith, countoption::NotCounts(), kUsage);
  EXPECT_EQ(calls_, 0);
  // Whole numbers from 1, Inf and MATLAB's default text: as before.
  const std::vector<CountCase> same = {
      {"MaxFunEvals", [] { return Scalar(200); }},
      {"MaxFunEvals", [] { return Text("200*numberOfVariables"); }},
      {"MaxIter", [] { return Scalar(kInf); }},
      {"MaxIter", [] { return Scalar(3e9); }},
  };
  ASSERT_NO_FATAL_FAILURE(
      countoption::ExpectAsWithout("simplexfit", FromOneWith, Args(Text("f"), Scalar(1)), same));
}

struct MemoryCase {
  const char *name;
  std::function<std::vector<Array>()> inputs;
};

// Every block refused in turn, through the name's buffer, the handle's
// func2str text and the trace: each refusal is simplexfit's.
TEST_F(SimplexfitNothing, EveryRefusedBlockIsSimplexfitsOutOfMemory) {
  ehost::RegisterFunction("func2str", [](int, mxArray *outputs[], int, mxArray *[]) {
    outputs[0] = mxCreateString("@(x) f (x)");
  });
  const std::vector<MemoryCase> table = {
      {"a name, traced", [] { return Args(Text("f"), Scalar(1), Row({1, 1e-3, 1e-3})); }},
      {"a handle, traced",
       [] { return Args(ehost::FunctionHandle("f"), Scalar(1), Row({1, 1e-3, 1e-3})); }},
  };
  for (const MemoryCase &c : table) {
    long refused = 0;
    bool succeeded = false;
    for (long successes = 0; successes <= 12 && !succeeded; ++successes) {
      ehost::Counts before = ehost::CurrentCounts();
      {
        std::vector<Array> inputs = c.inputs();
        ehost::LimitAllocations(successes);
        ehost::CallResult result = CallBuilt("simplexfit", inputs, 4);
        ehost::LimitAllocations(-1);
        succeeded = result.ok;
        if (!result.ok) {
          ++refused;
          EXPECT_EQ(result.errorId, "curvetools:simplexfit:outOfMemory")
              << c.name << ", " << successes << ": " << result.error;
          EXPECT_EQ(result.out, nullptr) << c.name << ", " << successes;
        }
      }
      EXPECT_EQ(ehost::CurrentCounts().liveBlocks, before.liveBlocks) << c.name << ", " << successes;
      EXPECT_EQ(ehost::CurrentCounts().liveArrays, before.liveArrays) << c.name << ", " << successes;
    }
    EXPECT_TRUE(succeeded) << c.name;
    EXPECT_GE(refused, 2) << c.name;  // the text buffer and the workspace at least
  }
  ehost::UnregisterFunction("func2str");
}

}  // namespace
