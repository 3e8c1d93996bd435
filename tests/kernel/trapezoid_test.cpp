#include <gtest/gtest.h>

#include <vector>

#include "trapezoid.h"

namespace {

struct TrapezoidCase {
  const char *name;
  std::vector<double> x, y;
  double area;
};

TEST(TrapezoidIntegral, Cases) {
  const TrapezoidCase cases[] = {
      {"one trapezoid", {0, 2}, {1, 3}, 4.0},
      {"two steps", {0, 1, 3}, {2, 2, 4}, 8.0},
      {"backward step is negative", {2, 0}, {1, 3}, -4.0},
      {"repeated abscissa adds nothing", {1, 1, 2}, {5, 7, 9}, 8.0},
      {"single sample", {2.385}, {7.5}, 0.0},
      {"non-round values", {0.125, 0.625, 2.375}, {2.25, -1.5, 4.25}, 2.59375},
  };
  for (const TrapezoidCase &c : cases) {
    double area = -99;
    TrapezoidIntegral(static_cast<int32_t>(c.x.size()), c.x.data(), c.y.data(), &area);
    EXPECT_EQ(area, c.area) << c.name;
  }
}

TEST(TrapezoidIntegral, CountsBelowTwoReadNothing) {
  for (int32_t n : {1, 0, -5}) {
    double area = -99;
    TrapezoidIntegral(n, nullptr, nullptr, &area);
    EXPECT_EQ(area, 0.0) << n;
  }
}

TEST(TrapezoidIntegral, SumsLeftToRightWithoutReordering) {
  // Terms 2^53, 1, 1: left to right both ones are lost to rounding; a
  // pairwise or compensated sum would give 2^53 + 2.
  const double big = 9007199254740992.0;
  const double x[] = {0, 1, 2, 3};
  const double y[] = {big, big, 2 - big, big};
  double area = 0;
  TrapezoidIntegral(4, x, y, &area);
  EXPECT_EQ(area, big);
}

}  // namespace
