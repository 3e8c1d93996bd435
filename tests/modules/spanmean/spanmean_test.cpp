// spanmean on the embedded host: results and shapes, every argument rule in
// its order with the usage text, rejected classes, the host's NaN (called
// once per call, after the tests) as the mark of frames outside the curve,
// and memory after each call.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "tests/support/module_test.h"

namespace {

using namespace moduletest::names;

const char kUsage[] = "\nUsage:\nintegrals = spanmean (ts, y, fstart, flengths)\n";

bool SameValue(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

std::vector<double> Steps(int32_t n, double first, double step) {
  std::vector<double> values(n);
  for (int32_t k = 0; k < n; ++k) values[k] = first + k * step;
  return values;
}

struct ResultCase {
  const char *name;
  std::function<std::vector<Array>()> inputs;
  std::vector<double> means;  // a column; NaN matches any NaN
};

TEST(Spanmean, ResultsAndShapes) {
  auto ts = [] { return Column({0, 1, 2}); };
  auto y = [] { return Column({3, 8, 15}); };
  const std::vector<ResultCase> table = {
      {"one frame", [&] { return Args(ts(), y(), Scalar(0), Scalar(2)); }, {8.5}},
      {"row of starts, column of lengths",
       [&] { return Args(ts(), y(), Row({0, 2}), Column({2, 1})); }, {8.5, kNaN}},
      {"column of starts, row of lengths",
       [&] { return Args(ts(), y(), Column({0, 2}), Row({2, 1})); }, {8.5, kNaN}},
      {"ends outside the curve are dropped",
       [&] { return Args(ts(), y(), Row({-1, 0.5}), Row({1.5, 9})); },
       {4.25, (0.5 * (5.5 + 8) * 0.5 + 1 * (8 + 15) * 0.5) / 1.5}},
      {"frames outside the curve", [&] { return Args(ts(), y(), Row({-3, 2, 7}), Row({3, 1, 1})); },
       {kNaN, kNaN, kNaN}},
      {"one sample", [] { return Args(Scalar(5), Scalar(7), Row({4, 5}), Row({2, 1})); },
       {kNaN, kNaN}},
      // No sample: every frame is outside the curve.
      {"ts and y without rows", [] { return Args(Matrix(0, 1), Matrix(0, 1), Row({0, 1}), Row({1, 1})); },
       {kNaN, kNaN}},
      // More samples in a frame than a fixed point list would hold.
      {"frame of 2000 samples",
       [] { return Args(Column(Steps(3000, 0, 1)), Column(std::vector<double>(3000, 1.0)), Scalar(0.5), Scalar(2000)); },
       {1}},
      {"frame of 2000 samples on a rising curve",
       [] { return Args(Column(Steps(3000, 0, 1)), Column(Steps(3000, 0, 1)), Scalar(0.5), Scalar(2000)); },
       {1000.5}},
  };
  for (const ResultCase &c : table) {
    ehost::Counts before = ehost::CurrentCounts();
    {
      std::vector<Array> inputs = c.inputs();
      ehost::CallResult result = CallBuilt("spanmean", inputs);
      ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
      EXPECT_EQ(result.printed, "") << c.name;
      ASSERT_EQ(ehost::Rows(result.out.get()), c.means.size()) << c.name;
      ASSERT_EQ(ehost::Columns(result.out.get()), 1u) << c.name;
      std::vector<double> means = ehost::Values(result.out.get());
      for (size_t i = 0; i < means.size(); ++i)
        EXPECT_TRUE(SameValue(means[i], c.means[i])) << c.name << ", frame " << i << ": " << means[i];
    }
    EXPECT_EQ(ehost::CurrentCounts().liveBlocks, before.liveBlocks) << c.name;
    EXPECT_EQ(ehost::CurrentCounts().liveArrays, before.liveArrays) << c.name;
  }
}

using moduletest::ErrorCase;

// Each row breaks one rule and, where it matters, also a later one, so that
// the rules are seen to apply in their order.
const std::vector<ErrorCase> &RejectedCalls() {
  static const std::vector<ErrorCase> table = {
      {"three inputs", [] { return Args(Column({0, 1}), Column({1, 1}), Scalar(0)); },
       "Incorrect number of input arguments"},
      {"five inputs", [] { return Args(Column({0, 1}), Column({1, 1}), Scalar(0), Scalar(1), Scalar(1)); },
       "Incorrect number of input arguments"},
      {"no inputs", [] { return Args(); }, "Incorrect number of input arguments"},
      {"ts a row", [] { return Args(Row({0, 1, 2}), Row({3, 8, 15}), Scalar(0), Matrix(2, 2)); },
       "TS must be a column vector."},
      {"ts without columns", [] { return Args(Matrix(0, 0), Matrix(0, 0), Scalar(0), Scalar(1)); },
       "TS must be a column vector."},
      {"y a row", [] { return Args(Column({0, 1, 2}), Row({3, 8, 15}), Matrix(2, 2), Scalar(1)); },
       "Y must be a column vector."},
      {"rows differ", [] { return Args(Column({0, 1, 2}), Column({3, 8}), Matrix(2, 2), Scalar(1)); },
       "TS and Y must have the same number of rows."},
      {"fstart a matrix", [] { return Args(Column({0, 1}), Column({1, 1}), Matrix(2, 3), Matrix(2, 2)); },
       "fstart must be a vector."},
      {"fstart empty", [] { return Args(Column({0, 1}), Column({1, 1}), Matrix(1, 0), Matrix(1, 0)); },
       "fstart must be a vector."},
      {"flengths a matrix", [] { return Args(Column({0, 1}), Column({1, 1}), Row({0, 1}), Matrix(2, 2)); },
       "flengths must be a vector."},
      {"lengths differ", [] { return Args(Column({0, 1}), Column({1, 1}), Row({0, 1, 2}), Row({1, 1})); },
       "fstart and flengths must be the same size."},
  };
  return table;
}

TEST(Spanmean, RejectedCallsPrintTheUsageAndTheirMessage) {
  moduletest::ExpectRejected("spanmean", RejectedCalls(), kUsage);
}

TEST(Spanmean, ArgumentsThatAreNotRealDoubleArraysAreRejectedUnread) {
  // Each kind would be read past its end or as garbage if taken as doubles.
  const auto kinds = moduletest::NotRealDoubleKinds(3, 1);
  const char *messages[] = {"TS must be a real double array.", "Y must be a real double array.",
                            "fstart must be a real double array.",
                            "flengths must be a real double array."};
  for (size_t kind = 0; kind < kinds.size(); ++kind) {
    for (int position = 0; position < 4; ++position) {
      std::vector<Array> inputs;
      for (int i = 0; i < 4; ++i) inputs.push_back(i == position ? kinds[kind]() : Column({0, 1, 2}));
      ehost::CallResult result = CallBuilt("spanmean", inputs);
      EXPECT_FALSE(result.ok) << "kind " << kind << " at " << position;
      EXPECT_EQ(result.error, messages[position]) << "kind " << kind << " at " << position;
      EXPECT_EQ(result.printed, kUsage) << "kind " << kind << " at " << position;
    }
  }
}

TEST(Spanmean, NoRequestedOutputStillFillsSlotZero) {
  std::vector<Array> inputs = Args(Column({0, 1, 2}), Column({3, 8, 15}), Scalar(0), Scalar(2));
  ehost::CallResult result = CallBuilt("spanmean", inputs, 0);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(ehost::Values(result.out.get()), std::vector<double>{8.5});
}

// The host's NaN stands in for the builtin: one with a payload of its own,
// so that a frame outside the curve can be seen to carry exactly that value.
class HostNaN : public testing::Test {
 protected:
  void SetUp() override {
    calls = 0;
    ehost::RegisterFunction("NaN", [this](int, mxArray *outputs[], int, mxArray *[]) {
      ++calls;
      outputs[0] = value ? value() : nullptr;
    });
  }
  void TearDown() override { ehost::UnregisterFunction("NaN"); }

  static mxArray *ScalarOf(double v) {
    mxArray *array = mxCreateDoubleMatrix(1, 1, mxREAL);
    mxGetPr(array)[0] = v;
    return array;
  }
  static double Marked() {
    uint64_t bits = 0x7FF8000000002385ull;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }

  int calls = 0;
  std::function<mxArray *()> value = [] { return ScalarOf(Marked()); };
};

TEST_F(HostNaN, FramesOutsideTheCurveCarryTheHostsNaNCalledOncePerCall) {
  std::vector<Array> inputs = Args(Column({0, 1, 2}), Column({3, 8, 15}), Row({-5, 0, 2, 1.5}),
                                   Row({1, 2, 1, 0}));
  for (int round = 1; round <= 2; ++round) {
    ehost::CallResult result = CallBuilt("spanmean", inputs);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(calls, round);
    std::vector<double> means = ehost::Values(result.out.get());
    double marked = Marked();
    EXPECT_EQ(std::memcmp(&means[0], &marked, sizeof marked), 0) << means[0];
    EXPECT_EQ(means[1], 8.5);
    EXPECT_EQ(std::memcmp(&means[2], &marked, sizeof marked), 0) << means[2];
    // A zero-width frame inside the curve is a computed NaN, not the mark.
    EXPECT_TRUE(std::isnan(means[3]));
    EXPECT_NE(std::memcmp(&means[3], &marked, sizeof marked), 0);
  }
}

TEST_F(HostNaN, IsNotCalledWhenTheArgumentsAreRejected) {
  for (const ErrorCase &c : RejectedCalls()) {
    std::vector<Array> inputs = c.inputs();
    ehost::CallResult result = CallBuilt("spanmean", inputs);
    EXPECT_FALSE(result.ok) << c.name;
  }
  EXPECT_EQ(calls, 0);
}

// Ends outside the curve are dropped by a NaN test: a NaN that gives no NaN
// would give wrong means, and an empty one would be read past its end.
TEST_F(HostNaN, ThatGivesNoNaNIsRefused) {
  const std::vector<std::pair<const char *, std::function<mxArray *()>>> kinds = {
      {"a number", [] { return ScalarOf(0.0); }},
      {"an empty matrix", [] { return mxCreateDoubleMatrix(0, 0, mxREAL); }},
      {"a complex NaN", [] {
         mxArray *array = mxCreateDoubleMatrix(1, 1, mxCOMPLEX);
         mxGetPr(array)[0] = kNaN;
         return array;
       }},
  };
  for (const auto &kind : kinds) {
    value = kind.second;
    ehost::Counts before = ehost::CurrentCounts();
    {
      std::vector<Array> inputs = Args(Column({0, 1, 2}), Column({3, 8, 15}), Scalar(-3), Scalar(1));
      ehost::CallResult result = CallBuilt("spanmean", inputs);
      EXPECT_FALSE(result.ok) << kind.first;
      EXPECT_EQ(result.error, "NaN did not return a NaN.") << kind.first;
      EXPECT_EQ(result.printed, "") << kind.first;
    }
    EXPECT_EQ(ehost::CurrentCounts().liveBlocks, before.liveBlocks) << kind.first;
    EXPECT_EQ(ehost::CurrentCounts().liveArrays, before.liveArrays) << kind.first;
  }
}

}  // namespace
