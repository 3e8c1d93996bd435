// LinearLookup: the edge cases of the lookup, and bit-for-bit agreement
// with the plain linear search from the first sample on random curves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "tests/support/bits.h"
#include "kernel/lookup.h"

using namespace curvetools;

namespace {

using testbits::kNaN;
using testbits::SameBits;
using testbits::MarkedNaN;

const double kInf = std::numeric_limits<double>::infinity();

// The missing mark the tests pass to the lookup.
double MissingValue = std::numeric_limits<double>::quiet_NaN();

// The lookup as first described: a scan from the first sample for every query.
void ReferenceLookup(const double x[], const double y[], const double queries[], double out[],
                     int32_t n, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    double q = queries[i];
    if (q < x[0] || q > x[n - 1]) {
      out[i] = MissingValue;
      continue;
    }
    int32_t j = 0;
    while (q > x[j + 1]) j = j + 1;
    double s = (y[j + 1] - y[j]) / (x[j + 1] - x[j]);
    out[i] = s * (q - x[j]) + y[j];
  }
}

struct LookupCase {
  const char *name;
  std::vector<double> x, y;
  double query;
  double value;  // NaN: any NaN; missing: MissingValue's own bits
  bool missing;
};

TEST(LinearLookup, Cases) {
  MissingValue = MarkedNaN();
  const std::vector<LookupCase> table = {
      {"left of range", {0, 2, 4}, {0, 4, 0}, -0.1, 0, true},
      {"right of range", {0, 2, 4}, {0, 4, 0}, 4.1, 0, true},
      {"lower endpoint", {0, 2, 4}, {0, 4, 0}, 0, 0, false},
      {"inside first segment", {0, 2, 4}, {0, 4, 0}, 1, 2, false},
      {"inner sample", {0, 2, 4}, {0, 4, 0}, 2, 4, false},
      {"inside last segment", {0, 2, 4}, {0, 4, 0}, 3, 2, false},
      {"upper endpoint", {0, 2, 4}, {0, 4, 0}, 4, 0, false},
      {"NaN query", {0, 2, 4}, {0, 4, 0}, kNaN, kNaN, false},
      {"repeated abscissa takes the segment ending at the first", {0, 1, 1, 2}, {0, 1, 5, 6}, 1, 1, false},
      {"after a repeated abscissa", {0, 1, 1, 2}, {0, 1, 5, 6}, 1.5, 5.5, false},
      {"repeated first abscissa gives a NaN", {1, 1, 2}, {0, 1, 5}, 1, kNaN, false},
      {"inner sample is not returned directly",
       {0.1, 0.7}, {0.3, 0.9}, 0.7, 0.3 + (0.9 - 0.3) / (0.7 - 0.1) * (0.7 - 0.1), false},
      {"non-round segment", {1.25, 2.385, 4.5}, {-3.5, 7.25, 2.0}, 3.0,
       (2.0 - 7.25) / (4.5 - 2.385) * (3.0 - 2.385) + 7.25, false},
      {"one sample at its abscissa", {5}, {7}, 5, 7, false},
      {"one sample, left of it", {5}, {7}, 4.5, 0, true},
      {"one sample, NaN query", {5}, {7}, kNaN, kNaN, false},
  };
  for (const LookupCase &c : table) {
    double out = -99;
    LinearLookup(c.x.data(), c.y.data(), &c.query, &out, static_cast<int32_t>(c.x.size()), 1,
                 MissingValue);
    if (c.missing)
      EXPECT_TRUE(SameBits(out, MissingValue)) << c.name << ": " << out;
    else if (std::isnan(c.value))
      EXPECT_TRUE(std::isnan(out)) << c.name << ": " << out;
    else
      EXPECT_TRUE(SameBits(out, c.value)) << c.name << ": " << out << " vs " << c.value;
  }
}

TEST(LinearLookup, CountBelowOneWritesNothing) {
  const double x[] = {0, 1}, y[] = {2, 3}, q[] = {0.5};
  for (int32_t count : {0, -3}) {
    double out = -99;
    LinearLookup(x, y, q, &out, 2, count, MissingValue);
    EXPECT_EQ(out, -99) << count;
  }
}

TEST(LinearLookup, EmptyCurveGivesMissingValueUnread) {
  MissingValue = MarkedNaN();
  const double q[] = {0, kNaN};
  double out[] = {-99, -99};
  LinearLookup(nullptr, nullptr, q, out, 0, 2, MissingValue);
  EXPECT_TRUE(SameBits(out[0], MissingValue));
  EXPECT_TRUE(SameBits(out[1], MissingValue));
}

// Random ascending curves with runs of equal abscissae; the queries hit the
// samples themselves, the gaps, both ends and beyond, NaN and infinities, in
// random order, so that the search starts on either side of its answer and
// at every distance from it.
TEST(LinearLookup, MatchesTheLinearSearchBitForBit) {
  MissingValue = MarkedNaN();
  std::mt19937_64 random(2385);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int32_t sizes[] = {2, 3, 5, 17, 64, 1000};
  for (int32_t n : sizes) {
    for (int round = 0; round < 20; ++round) {
      std::vector<double> x(n), y(n);
      double t = unit(random) * 10 - 5;
      for (int32_t k = 0; k < n; ++k) {
        if (k > 0 && unit(random) >= 0.2) t += unit(random) * 3;  // else a repeat
        x[k] = t;
        y[k] = unit(random) * 20 - 10;
      }
      std::vector<double> queries;
      for (int32_t k = 0; k < n; ++k) {
        queries.push_back(x[k]);
        queries.push_back(x[k] + (k + 1 < n ? (x[k + 1] - x[k]) * unit(random) : 0.5));
        queries.push_back(std::nextafter(x[k], -kInf));
        queries.push_back(std::nextafter(x[k], kInf));
      }
      for (double q : {x[0] - 1, x[n - 1] + 1, kNaN, -kInf, kInf}) queries.push_back(q);
      std::shuffle(queries.begin(), queries.end(), random);

      const int32_t count = static_cast<int32_t>(queries.size());
      std::vector<double> got(count), expected(count);
      LinearLookup(x.data(), y.data(), queries.data(), got.data(), n, count, MissingValue);
      ReferenceLookup(x.data(), y.data(), queries.data(), expected.data(), n, count);
      for (int32_t i = 0; i < count; ++i)
        ASSERT_TRUE(SameBits(got[i], expected[i]))
            << "n " << n << " round " << round << " query " << queries[i] << ": " << got[i]
            << " vs " << expected[i];
    }
  }
}

// The hinted form gives the same value from any starting index, even one
// outside the curve.
TEST(LookupFromHint, AnyHintGivesTheSameValue) {
  const double x[] = {0, 0.5, 0.5, 1.25, 2.385, 2.385, 2.385, 4, 7.5};
  const double y[] = {1, -2, 3, 0.25, 6, -1, 2, 8.5, -4};
  const int32_t n = 9;
  const double queries[] = {0, 0.25, 0.5, 1, 2.385, 3, 7.5};
  for (double q : queries) {
    double expected = 0;
    ReferenceLookup(x, y, &q, &expected, n, 1);
    for (int32_t hint = -2; hint <= n + 2; ++hint) {
      int32_t h = hint;
      double got = LookupFromHint(x, y, n, q, &h, MissingValue);
      EXPECT_TRUE(SameBits(got, expected)) << "query " << q << " hint " << hint;
      EXPECT_GE(h, 1);
      EXPECT_LE(h, n - 1);
    }
  }
}

}  // namespace
