// convfit never reports a fit made of nothing: a NaN or Inf start point,
// input curve or sample time is refused; a cost finite at no vertex is
// exitflag -1 with NaN p and fval, one curve or a batch; a batch of no
// curves gives empty outputs of the matching shapes; counts that are not
// whole numbers >= 1 are refused by name; every refused block ends the
// call with convfit's identifier.
#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/modules/convfit/convfit_usage.h"
#include "tests/support/count_option_test.h"
#include "tests/support/module_test.h"

namespace {

using namespace moduletest::names;

// Three samples, one frame over all of them.
std::vector<Array> Small(Array start, Array input = Row({1, 2, 3}), Array times = Row({0, 1, 2}),
                         Array measured = Row({8.5})) {
  return Args(std::move(start), std::move(input), std::move(times), std::move(measured), Row({0}),
              Row({2}));
}

// Two frames (0-2 and 0.5-2) and three curves, one column each.
std::vector<Array> TwoFrameBatch(Array start, const std::vector<double> &columns) {
  return Args(std::move(start), Row({1, 2, 3}), Row({0, 1, 2}), Matrix(2, 3, columns),
              Row({0, 0.5}), Row({2, 1.5}));
}

using moduletest::ErrorCase;

TEST(ConvfitNothing, ValuesThatAreNotFiniteAreRefused) {
  const char kStart[] = "Start point must hold finite values (no NaN or Inf).";
  const char kInput[] = "Input samples must be finite (no NaN or Inf).";
  const char kTimes[] = "Sample times must be finite (no NaN or Inf).";
  const std::vector<ErrorCase> table = {
      {"NaN start", [] { return Small(Row({kNaN, 0.5, 1})); }, kStart},
      {"Inf start", [] { return Small(Row({2, kInf, 1})); }, kStart},
      {"-Inf start", [] { return Small(Row({2, 0.5, -kInf})); }, kStart},
      // Coordinates after the third are vertex coordinates all the same.
      {"NaN fourth coordinate", [] { return Small(Row({2, 0.5, 1, kNaN})); }, kStart},
      {"NaN in a batch's shared start",
       [] { return TwoFrameBatch(Row({2, kNaN, 1}), {8.5, 9, 8.5, 9, 8.5, 9}); }, kStart},
      {"NaN in one curve's start",
       [] {
         return TwoFrameBatch(Matrix(3, 3, {2, 2, 2, 0.5, kNaN, 0.5, 1, 1, 1}),
                              {8.5, 9, 8.5, 9, 8.5, 9});
       },
       kStart},
      {"NaN input sample", [] { return Small(Row({2, 0.5, 1}), Row({1, kNaN, 3})); }, kInput},
      {"Inf input sample", [] { return Small(Row({2, 0.5, 1}), Row({1, 2, kInf})); }, kInput},
      {"NaN sample time", [] { return Small(Row({2, 0.5, 1}), Row({1, 2, 3}), Row({0, kNaN, 2})); },
       kTimes},
      {"-Inf sample time",
       [] { return Small(Row({2, 0.5, 1}), Row({1, 2, 3}), Row({-kInf, 1, 2})); }, kTimes},
  };
  moduletest::ExpectRejected("convfit", table, kUsage);
}

TEST(ConvfitNothing, InputSamplesPastTheTimesAreNotRead) {
  // The model reads one input sample per sample time: a NaN after them is
  // no part of the fit, and the fit is the one without it.
  ehost::CallResult with = CallBuilt("convfit", Small(Row({2, 0.5, 1}), Row({1, 2, 3, kNaN})));
  ehost::CallResult without = CallBuilt("convfit", Small(Row({2, 0.5, 1})));
  ASSERT_TRUE(with.ok) << with.error;
  ASSERT_TRUE(without.ok) << without.error;
  EXPECT_EQ(ehost::Values(with.out.get()), ehost::Values(without.out.get()));
}

struct ExitCase {
  const char *name;
  std::function<std::vector<Array>()> inputs;
  double exitflag;
  bool nan;  // p and fval NaN
};

TEST(ConvfitNothing, ACostFiniteAtNoVertexIsExitflagMinusOne) {
  const std::vector<ExitCase> table = {
      {"a fit", [] { return Small(Row({2, 0.5, 1})); }, 1, false},
      {"NaN measured value: NaN cost", [] { return Small(Row({2, 0.5, 1}), Row({1, 2, 3}),
                                                         Row({0, 1, 2}), Row({kNaN})); },
       -1, true},
      // (mean - 1e300)^2 overflows at every vertex: reported as converged.
      {"huge measured value: Inf cost",
       [] { return Small(Row({2, 0.5, 1}), Row({1, 2, 3}), Row({0, 1, 2}), Row({1e300})); }, -1,
       true},
      {"huge weight: Inf cost",
       [] {
         std::vector<Array> inputs =
             Small(Row({2, 0.5, 1}), Row({1, 2, 3}), Row({0, 1, 2}), Row({1e10}));
         inputs.push_back(ehost::Struct({{"Weights", Scalar(1e308)}}));
         return inputs;
       },
       -1, true},
  };
  for (const ExitCase &c : table) {
    ehost::CallResult result = moduletest::CallLeavingOnlyOutputs("convfit", c.inputs(), 4);
    ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
    EXPECT_EQ(ehost::Values(result.Output(2)), std::vector<double>{c.exitflag}) << c.name;
    std::vector<double> p = ehost::Values(result.Output(0));
    ASSERT_EQ(p.size(), 3u) << c.name;
    for (double v : p) EXPECT_EQ(std::isnan(v), c.nan) << c.name;
    EXPECT_EQ(std::isnan(ehost::Values(result.Output(1))[0]), c.nan) << c.name;
    std::string message = ehost::TextOf(ehost::FieldValue(result.Output(3), "message"));
    EXPECT_EQ(message.find("not finite (NaN or Inf) at any vertex") != std::string::npos, c.nan)
        << c.name << ": " << message;
  }
}

TEST(ConvfitNothing, ABatchCurveWithNoFiniteCostIsItsOwnMinusOne) {
  // Curve 1 is finite, curve 2 overflows, curve 3 is NaN.
  const std::vector<double> columns = {8.5, 9, 1e300, 1e300, kNaN, 9};
  ehost::CallResult batch =
      moduletest::CallLeavingOnlyOutputs("convfit", TwoFrameBatch(Row({2, 0.5, 1}), columns), 4);
  ASSERT_TRUE(batch.ok) << batch.error;
  EXPECT_EQ(ehost::Values(batch.Output(2)), (std::vector<double>{1, -1, -1}));
  std::vector<double> p = ehost::Values(batch.Output(0));  // 3-by-3, column-major
  for (int k = 1; k < 3; ++k)
    for (int j = 0; j < 3; ++j) EXPECT_TRUE(std::isnan(p[k + 3 * j])) << k << ", " << j;
  std::vector<double> fval = ehost::Values(batch.Output(1));
  EXPECT_TRUE(std::isfinite(fval[0]));
  EXPECT_TRUE(std::isnan(fval[1]) && std::isnan(fval[2]));
  EXPECT_NE(ehost::TextOf(ehost::FieldValue(batch.Output(3), "message"))
                .find("the cap (MaxFunEvals or MaxIter) 0, and 2 had no finite cost at any vertex"),
            std::string::npos);
  // The finite curve is its own single fit, bit for bit.
  ehost::CallResult alone = CallBuilt(
      "convfit",
      Args(Row({2, 0.5, 1}), Row({1, 2, 3}), Row({0, 1, 2}), Row({8.5, 9}), Row({0, 0.5}),
           Row({2, 1.5})),
      2);
  ASSERT_TRUE(alone.ok) << alone.error;
  std::vector<double> single = ehost::Values(alone.out.get());
  for (int j = 0; j < 3; ++j) EXPECT_EQ(p[3 * j], single[j]) << j;
  EXPECT_EQ(fval[0], ehost::Values(alone.Output(1))[0]);
}

struct EmptyCase {
  const char *name;
  std::function<Array()> start;
  size_t n;
};

// A frames-by-0 matrix gave one 1-by-3 "fit" of no measured values.
TEST(ConvfitNothing, ABatchOfNoCurvesGivesEmptyOutputs) {
  const std::vector<EmptyCase> table = {
      {"shared start row", [] { return Row({2, 0.5, 1}); }, 3},
      {"shared start column", [] { return ehost::Column({2, 0.5, 1, 4}); }, 4},
      {"0-by-3 start, one row per curve", [] { return Matrix(0, 3); }, 3},
  };
  for (const EmptyCase &c : table) {
    for (int outputs = 1; outputs <= 4; ++outputs) {
      SCOPED_TRACE(::testing::Message() << c.name << ", " << outputs << " outputs");
      std::vector<Array> inputs = Args(c.start(), Row({1, 2, 3}), Row({0, 1, 2}), Matrix(2, 0),
                                       Row({0, 0.5}), Row({2, 1.5}));
      inputs.push_back(ehost::Struct({{"Display", ehost::Text("final")}}));
      ehost::CallResult result = moduletest::CallLeavingOnlyOutputs("convfit", inputs, outputs);
      ASSERT_TRUE(result.ok) << result.error;
      EXPECT_EQ(ehost::Dims(result.Output(0)), (std::vector<size_t>{0, c.n}));
      EXPECT_EQ(result.printed.rfind("0 curves: ", 0), 0u) << result.printed;
      if (outputs >= 2) {
        EXPECT_EQ(ehost::Dims(result.Output(1)), (std::vector<size_t>{0, 1}));
      }
      if (outputs >= 3) {
        EXPECT_EQ(ehost::Dims(result.Output(2)), (std::vector<size_t>{0, 1}));
      }
      if (outputs >= 4) {
        const mxArray *output = result.Output(3);
        EXPECT_EQ(ehost::Dims(ehost::FieldValue(output, "iterations")), (std::vector<size_t>{0, 1}));
        EXPECT_EQ(ehost::Dims(ehost::FieldValue(output, "funcCount")), (std::vector<size_t>{0, 1}));
        EXPECT_EQ(ehost::Dims(ehost::FieldValue(output, "modelCurve")), (std::vector<size_t>{3, 0}));
        EXPECT_EQ(ehost::Dims(ehost::FieldValue(output, "frameMeans")), (std::vector<size_t>{2, 0}));
        EXPECT_EQ(ehost::TextOf(ehost::FieldValue(output, "convolution")), "direct");
      }
    }
  }
  // The shape rules of a batch hold for no curves too.
  const std::vector<ErrorCase> refused = {
      {"rows not the frames",
       [] {
         return Args(Row({2, 0.5, 1}), Row({1, 2, 3}), Row({0, 1, 2}), Matrix(3, 0), Row({0, 0.5}),
                     Row({2, 1.5}));
       },
       "Measured values of several curves must have one row per frame (frames x curves)."},
      {"start rows not the curves",
       [] {
         return Args(Matrix(2, 3, {2, 2, 0.5, 0.5, 1, 1}), Row({1, 2, 3}), Row({0, 1, 2}),
                     Matrix(2, 0), Row({0, 0.5}), Row({2, 1.5}));
       },
       "Start point must be one row, or one row per curve (curves x n) for several curves."},
      {"0-by-2 start", [] {
         return Args(Matrix(0, 2), Row({1, 2, 3}), Row({0, 1, 2}), Matrix(2, 0), Row({0, 0.5}),
                     Row({2, 1.5}));
       },
       "Start point must hold at least three values (p0, p1, p2)."},
  };
  moduletest::ExpectRejected("convfit", refused, kUsage);
  // Empty measured values of one row or none are one curve of no values,
  // as they have always been.
  for (auto measured : {std::function<Array()>([] { return Matrix(0, 0); }),
                        std::function<Array()>([] { return Matrix(1, 0); })}) {
    ehost::CallResult one = CallBuilt(
        "convfit", Args(Row({2, 0.5, 1}), Row({1, 2, 3}), Row({0, 1, 2}), measured(), Row({0}),
                        Row({2})));
    ASSERT_TRUE(one.ok) << one.error;
    EXPECT_EQ(ehost::Dims(one.out.get()), (std::vector<size_t>{1, 3}));
  }
}

using countoption::CountCase;

// Small's one curve with options.
std::vector<Array> SmallWith(Array options) {
  std::vector<Array> inputs = Small(Row({2, 0.5, 1}));
  inputs.push_back(std::move(options));
  return inputs;
}

// MaxFunEvals -5 or 2.5 was taken (as -5 and 2), a cap of nothing.
TEST(ConvfitNothing, CountsMustBeWholeNumbersFromOne) {
  std::vector<CountCase> refused = countoption::NotCounts();
  refused.push_back({"maxiter", [] { return Scalar(0.999); }});
  refused.push_back({"MaxIter", [] { return ehost::OfClass("int32", 1, 1); }});  // int32 (0)
  countoption::ExpectRefused("convfit", SmallWith, refused, kUsage);
  // Whole numbers from 1, and Inf: as they have always been.
  const std::vector<CountCase> same = {
      {"MaxFunEvals", [] { return Scalar(600); }},
      {"MaxIter", [] { return Scalar(kInf); }},
      {"MaxIter", [] { return Scalar(1e12); }},
      {"MaxIter", [] { return Scalar(2147483647); }},
  };
  ASSERT_NO_FATAL_FAILURE(countoption::ExpectAsWithout("convfit", SmallWith, Small(Row({2, 0.5, 1})), same));
  // MaxFunEvals 1: the starting simplex alone, the cap's exit.
  std::vector<Array> once = Small(Row({2, 0.5, 1}));
  once.push_back(ehost::Struct({{"MaxFunEvals", Scalar(1)}}));
  ehost::CallResult capped = CallBuilt("convfit", once, 4);
  ASSERT_TRUE(capped.ok) << capped.error;
  EXPECT_EQ(ehost::Values(capped.Output(2)), std::vector<double>{0});
  EXPECT_EQ(ehost::Values(ehost::FieldValue(capped.Output(3), "funcCount")),
            std::vector<double>{4});
}

struct MemoryCase {
  const char *name;
  std::function<std::vector<Array>()> inputs;
  int outputs;
};

// Every block a call takes, refused in turn: one curve, a batch and a
// batch of no curves, with every output; each refusal is convfit's.
TEST(ConvfitNothing, EveryRefusedBlockIsConvfitsOutOfMemory) {
  const std::vector<MemoryCase> table = {
      {"one curve", [] { return Small(Row({2, 0.5, 1})); }, 4},
      {"a batch",
       [] { return TwoFrameBatch(Row({2, 0.5, 1}), {8.5, 9, 1e300, 1e300, kNaN, 9}); }, 4},
      {"a batch, one output", [] { return TwoFrameBatch(Row({2, 0.5, 1}), {8.5, 9, 8, 9, 7, 9}); },
       1},
      {"no curves",
       [] {
         return Args(Row({2, 0.5, 1}), Row({1, 2, 3}), Row({0, 1, 2}), Matrix(2, 0), Row({0, 0.5}),
                     Row({2, 1.5}));
       },
       4},
  };
  for (const MemoryCase &c : table) {
    bool succeeded = false;
    for (long successes = 0; successes <= 12 && !succeeded; ++successes) {
      ehost::Counts before = ehost::CurrentCounts();
      {
        std::vector<Array> inputs = c.inputs();
        ehost::LimitAllocations(successes);
        ehost::CallResult result = CallBuilt("convfit", inputs, c.outputs);
        ehost::LimitAllocations(-1);
        succeeded = result.ok;
        if (!result.ok) {
          EXPECT_EQ(result.errorId, "curvetools:convfit:outOfMemory") << c.name << ", " << successes;
          EXPECT_EQ(result.error, "Out of memory!") << c.name << ", " << successes;
          EXPECT_EQ(result.out, nullptr) << c.name << ", " << successes;
        }
      }
      EXPECT_EQ(ehost::CurrentCounts().liveBlocks, before.liveBlocks) << c.name << ", " << successes;
      EXPECT_EQ(ehost::CurrentCounts().liveArrays, before.liveArrays) << c.name << ", " << successes;
    }
    EXPECT_TRUE(succeeded) << c.name << ": no call succeeded with 12 blocks";
  }
}

}  // namespace
