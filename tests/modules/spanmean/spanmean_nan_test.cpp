// spanmean on curves with NaN samples, on the embedded host: the frames that
// depend on a NaN get NaN, the others their own means, for one curve and for
// a batch of curves with their NaNs in different places (each column the
// call on its curve alone, at 1 thread and at all).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/bits.h"
#include "tests/support/module_test.h"
#include "tests/support/threads_variable.h"

namespace {

using namespace moduletest::names;
using testbits::kNaN;
using testbits::SameBits;

bool SameValue(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

const std::vector<double> kTimes = {0, 1, 2, 3, 4, 5};

// The call: the two frames that touch the NaN used to get finite
// means, and the frame of clean samples got NaN ([1.5; 4.5; NaN]).
TEST(SpanmeanNaN, FramesThatDependOnANaNSampleGetNaN) {
  std::vector<Array> inputs =
      Args(Column(kTimes), Column({1, 2, kNaN, 4, 5, 6}), Row({0, 2, 3}), Row({2, 2, 1}));
  ehost::CallResult result = CallLeavingOnlyOutputs("spanmean", inputs);
  ASSERT_TRUE(result.ok) << result.error;
  std::vector<double> means = ehost::Values(result.out.get());
  ASSERT_EQ(means.size(), 3u);
  EXPECT_TRUE(std::isnan(means[0])) << means[0];
  EXPECT_TRUE(std::isnan(means[1])) << means[1];
  EXPECT_EQ(means[2], 4.5);
}

TEST(SpanmeanNaN, ABatchGivesEachCurveItsOwnMeans) {
  const double nan = kNaN;
  // Columns: the curve, a clean one, NaN at the first and at the
  // last sample, NaN at 4.
  const std::vector<std::vector<double>> curves = {
      {1, 2, nan, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, {nan, 2, 3, 4, 5, nan}, {1, 2, 3, 4, nan, 6}};
  const std::vector<double> starts = {0, 2, 3, -5, 4.5, 1, 3.25};
  const std::vector<double> lengths = {2, 2, 1, 6, 10, 2, 0.5};
  // Each column's expected means, worked out by hand.
  const std::vector<std::vector<double>> expected = {
      {nan, nan, 4.5, 1.5, 5.75, nan, 4.5},
      {2, 4, 4.5, 1.5, 5.75, 3, 4.5},
      {nan, 4, 4.5, nan, nan, 3, 4.5},
      {2, nan, nan, 1.5, nan, 3, nan},
  };
  std::vector<double> y;
  for (const std::vector<double> &curve : curves) y.insert(y.end(), curve.begin(), curve.end());
  std::vector<double> alone;
  for (size_t k = 0; k < curves.size(); ++k) {
    std::vector<Array> inputs = Args(Column(kTimes), Column(curves[k]), Row(starts), Row(lengths));
    ehost::CallResult result = CallLeavingOnlyOutputs("spanmean", inputs);
    ASSERT_TRUE(result.ok) << result.error;
    std::vector<double> means = ehost::Values(result.out.get());
    for (size_t i = 0; i < means.size(); ++i)
      EXPECT_TRUE(SameValue(means[i], expected[k][i]))
          << "curve " << k << ", frame " << i << ": " << means[i] << " vs " << expected[k][i];
    alone.insert(alone.end(), means.begin(), means.end());
  }
  for (const char *threads : {"1", static_cast<const char *>(nullptr)}) {
    SCOPED_TRACE(threads != nullptr ? threads : "all cores");
    moduletest::ThreadsVariable variable(threads);
    std::vector<Array> inputs = Args(Column(kTimes), Matrix(kTimes.size(), curves.size(), y),
                                     Row(starts), Column(lengths));
    ehost::CallResult result = CallLeavingOnlyOutputs("spanmean", inputs);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(ehost::Rows(result.out.get()), starts.size());
    ASSERT_EQ(ehost::Columns(result.out.get()), curves.size());
    std::vector<double> means = ehost::Values(result.out.get());
    for (size_t i = 0; i < means.size(); ++i)
      EXPECT_TRUE(SameBits(means[i], alone[i])) << "element " << i;
  }
}

}  // namespace
