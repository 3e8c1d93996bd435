/*
 * Checks TrapezoidIntegral against known areas, then uses it as the reference for TrapezoidColumns
 * and TrapezoidWeightedRows, which read one block of random samples in two different layouts.
 * Comparisons are exact throughout, so a change in rounding or in the order of additions fails
 * even if the area is just as accurate.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "tests/support/bits.h"
#include "kernel/trapezoid.h"

using namespace curvetools;

namespace {

using testbits::SameBits;

// x and y must have the same length, since the sample count is taken from x alone.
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

// Null arrays show that no sample is read, and the -99 shows that the area is still set to 0.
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
  // The middle step averages big and 2 - big to 1, and so does the last. 2^53 + 1 has no double of
  // its own and rounds back to 2^53, twice.
  const double x[] = {0, 1, 2, 3};
  const double y[] = {big, big, 2 - big, big};
  double area = 0;
  TrapezoidIntegral(4, x, y, &area);
  EXPECT_EQ(area, big);
}

// The batched forms work several curves side by side; each curve must still
// give exactly what TrapezoidIntegral gives for it alone.
TEST(TrapezoidIntegral, BatchedCurvesMatchOneCurveAtATimeBitForBit) {
  std::mt19937_64 random(2385);
  std::uniform_real_distribution<double> value(-3.0, 7.0);
  const int32_t sampleCounts[] = {0, 1, 2, 37};
  const int32_t curveCounts[] = {1, 3, 4, 9, 1100};  // 1100 spans two row blocks
  for (int32_t n : sampleCounts) {
    for (int32_t c : curveCounts) {
      std::vector<double> x(n), w(n), y(static_cast<size_t>(n) * c);
      double t = value(random);
      // Each step is at least 0.5, so the abscissae increase.
      for (double &xi : x) xi = (t += value(random) + 3.5);
      for (double &wi : w) wi = value(random);
      for (double &v : y) v = value(random);

      std::vector<double> columns(c), rows(c);
      TrapezoidColumns(n, c, x.data(), y.data(), columns.data());
      TrapezoidWeightedRows(n, c, x.data(), w.data(), y.data(), rows.data());
      for (int32_t k = 0; k < c; ++k) {
        double expected = 0;
        TrapezoidIntegral(n, x.data(), y.data() + static_cast<size_t>(k) * n, &expected);
        EXPECT_TRUE(SameBits(columns[k], expected)) << "column " << k << " n " << n << " c " << c;
        std::vector<double> row(n);
        // Curve k is every c-th value from k on, weighted before it is integrated; for the columns
        // it is n neighbouring values from k * n.
        for (int32_t i = 0; i < n; ++i) row[i] = w[i] * y[k + static_cast<size_t>(i) * c];
        TrapezoidIntegral(n, x.data(), row.data(), &expected);
        EXPECT_TRUE(SameBits(rows[k], expected)) << "row " << k << " n " << n << " c " << c;
      }
    }
  }
}

}  // namespace
