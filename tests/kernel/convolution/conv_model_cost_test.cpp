// ConvModelCost: the worked model curves through their frame means, the
// clamp of the third coordinate, missing frames, frames out of order,
// absolute times, the impulse, and the scratch that the caller lends to
// every evaluation.
#include <gtest/gtest.h>
#include <math.h>

#include <limits>
#include <vector>

#include "kernel/convolution/conv_model.h"
#include "tests/kernel/convolution/model_arrays.h"

using namespace curvetools;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One evaluation as the engine makes it, with exactly the scratch the
// model asks for, followed by a guard that must come back untouched.
double Cost(const ModelArrays &d, std::vector<double> *point) {
  ConvModel model = d.Model();
  const int64_t size = ConvCostScratchDoubles(model.sampleCount, model.frameCount);
  const double kGuard = -7.25;
  std::vector<double> scratch(static_cast<size_t>(size) + 4, kGuard);
  ConvCost cost = {&model, scratch.data()};
  double value = ConvModelCost(point->data(), &cost);
  for (size_t i = static_cast<size_t>(size); i < scratch.size(); ++i)
    EXPECT_EQ(scratch[i], kGuard) << "scratch written past its size at " << i;
  return value;
}

// Sample times 0, 1, 2 and input 1, 2, 3: with p1 = 0 the kernel is 1, 1, 1
// and the convolution 1, 3, 6.
ModelArrays Worked(std::vector<double> measured, std::vector<double> starts = {0},
                   std::vector<double> lengths = {2}) {
  return {{0, 1, 2}, {1, 2, 3}, starts, lengths, measured};
}

const double kLn2 = 0.69314718055994530942;

struct CostCase {
  const char *name;
  ModelArrays data;
  std::vector<double> point;
  double cost;
  double tolerance;  // 0: the exact double
  std::vector<double> pointAfter;
};

TEST(ConvModelCost, Cases) {
  const double e10 = exp(-10.0), e11 = exp(-11.0), e12 = exp(-12.0);
  const std::vector<CostCase> table = {
      // Model curve 3, 8, 15; frame mean over 0..2 is 8.5.
      {"worked curve, matching value", Worked({8.5}), {2, 0, 1}, 0, 0, {2, 0, 1}},
      {"worked curve, value 10", Worked({10}), {2, 0, 1}, 2.25, 0, {2, 0, 1}},
      // point[2] = -1 is raised to 0 first: curve 2, 6, 12, mean 6.5.
      {"negative p2 is clamped", Worked({8.5}), {2, 0, -1}, 4, 0, {2, 0, 0}},
      {"zero p2 stays", Worked({8.5}), {2, 0, 0}, 4, 0, {2, 0, 0}},
      {"frame after the last sample counts as 0",
       Worked({8.5, 4}, {0, 5}, {2, 1}),
       {2, 0, 1},
       16,
       0,
       {2, 0, 1}},
      {"frame before the first sample counts as 0",
       Worked({3, 10}, {-3, 0}, {1, 2}),
       {2, 0, 1},
       9 + 2.25,
       0,
       {2, 0, 1}},
      // More frames than measured values: only the measured ones count.
      {"only measured frames are summed",
       Worked({10}, {0, 0}, {2, 1}),
       {2, 0, 1},
       2.25,
       0,
       {2, 0, 1}},
      {"no measured values", Worked({}), {2.385, -1.5, 7}, 0, 0, {2.385, -1.5, 7}},
      {"fourth coordinate has no effect",
       Worked({10}),
       {2, 0, 1, -123.5},
       2.25,
       0,
       {2, 0, 1, -123.5}},
      // Spacing 1 from the first two samples, though the last gap is 2:
      // convolution 1, 2, 3; mean over 0..3 is (1.5 + 5) / 3.
      {"spacing from the first two times",
       {{0, 1, 3}, {1, 1, 1}, {0}, {3}, {0}},
       {1, 0, 0},
       (6.5 / 3) * (6.5 / 3),
       0,
       {1, 0, 0}},
      // Absolute times: an impulse at t = 10 gives e^-10, e^-11, e^-12, not
      // 1, e^-1, e^-2 (which would cost about 0.25 here).
      {"kernel on absolute times",
       {{10, 11, 12}, {1, 0, 0}, {10}, {2}, {((e10 + e11) * 0.5 + (e11 + e12) * 0.5) / 2}},
       {1, 1, 0},
       0,
       1e-30,
       {1, 1, 0}},
      // Impulse with p1 = ln 2: model curve 1, 0.5, 0.25, 0.125.
      {"impulse gives the halving kernel",
       {{0, 1, 2, 3}, {1, 0, 0, 0}, {0, 1, 2}, {1, 1, 1}, {0.75, 0.375, 0.1875}},
       {1, kLn2, 0},
       0,
       1e-30,
       {1, kLn2, 0}},
      // p2 alone: the input curve itself, mean of 1, 2, 3 over 0..2 is 2.
      {"p2 weighs the input", Worked({2.5 * 2}), {0, 0, 2.5}, 0, 0, {0, 0, 2.5}},
      // Regression: the frame over 0..2 given after the one over 1..2 used to
      // skip the sample at 1 and average 9, costing 0.25.
      {"frames out of order", Worked({11.5, 8.5}, {1, 0}, {1, 2}), {2, 0, 1}, 0, 0, {2, 0, 1}},
  };
  for (const CostCase &c : table) {
    std::vector<double> point = c.point;
    double cost = Cost(c.data, &point);
    if (c.tolerance == 0) {
      EXPECT_EQ(cost, c.cost) << c.name;
    } else {
      EXPECT_NEAR(cost, c.cost, c.tolerance) << c.name;
    }
    EXPECT_EQ(point, c.pointAfter) << c.name;
  }
}

TEST(ConvModelCost, NaNThirdCoordinateIsLeftAsIs) {
  std::vector<double> point = {2, 0, kNaN};
  double cost = Cost(Worked({8.5}), &point);
  EXPECT_TRUE(isnan(point[2]));
  // The model curve is NaN, so is its frame mean, which counts as missing.
  EXPECT_EQ(cost, 8.5 * 8.5);
}

TEST(ConvModelCost, FrameWithMoreThanAThousandSamplesIsAveraged) {
  // 1022 samples inside one frame, from 0.5 to 1022.5: the mean takes all
  // of them and both interpolated ends (0.5 each).
  ModelArrays d;
  for (int i = 0; i <= 1100; ++i) {
    d.times.push_back(i);
    d.input.push_back(i % 2);  // 0, 1, 0, 1, ...
  }
  d.starts = {0, 0.5};
  d.lengths = {2, 1022};
  d.measured = {0, 3};
  std::vector<double> point = {0, 0, 1};  // the model curve is the input
  double cost = Cost(d, &point);
  // Means 0.5 and 0.5: (0.5 - 0)^2 + (0.5 - 3)^2.
  EXPECT_EQ(cost, 0.25 + 6.25);
}

}  // namespace
