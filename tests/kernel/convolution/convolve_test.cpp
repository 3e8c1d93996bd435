// The two curve routines: worked values, and every convolution path against
// the plain scalar loop, bit for bit, on random data and on special values.
#include <float.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kernel/convolution/conv_curves.h"
#include "kernel/convolution/convolve_paths.h"
#include "kernel/convolution/exp_paths.h"

using namespace curvetools;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The convolution as written: out[j+k] = out[j+k] + (x[j] * y[k]) * h, for
// j ascending and then k, one output at a time.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
void ScalarConvolution(int32_t count, const double x[], const double y[], double h, double out[]) {
  for (int32_t m = 0; m < count; ++m) out[m] = 0.0;
  for (int32_t j = 0; j < count; ++j)
    for (int32_t k = 0; k < count - j; ++k) out[j + k] = out[j + k] + (x[j] * y[k]) * h;
}

// Signed values over many binades, so that any change in the order of the
// additions or any fused multiply-add shows in the last bits.
std::vector<double> RandomValues(std::mt19937_64 &generator, int32_t count, int lowest = -30,
                                 int highest = 30) {
  std::uniform_real_distribution<double> mantissa(0.5, 1.0);
  std::uniform_int_distribution<int> exponent(lowest, highest);
  std::bernoulli_distribution negative(0.3);
  std::vector<double> values(count);
  for (double &value : values) {
    value = ldexp(mantissa(generator), exponent(generator));
    if (negative(generator)) value = -value;
  }
  return values;
}

std::string Text(double value) {
  char text[32];
  snprintf(text, sizeof text, "%.17g", value);
  return text;
}

const char *PathName(ConvolvePath path) {
  return InstructionSetName(static_cast<InstructionSet>(path));
}

struct ConvolutionCase {
  const char *name;
  std::vector<double> x, y;
  double h;
  std::vector<double> expected;
};

TEST(Convolve, WorkedValues) {
  const std::vector<ConvolutionCase> table = {
      {"running sums", {1, 2, 3}, {1, 1, 1}, 1.0, {1, 3, 6}},
      {"scaled by h", {1, 2, 3}, {1, 1, 1}, 0.5, {0.5, 1.5, 3}},
      {"impulse gives the kernel", {1, 0, 0, 0}, {1, 0.5, 0.25, 0.125}, 1.0, {1, 0.5, 0.25, 0.125}},
      {"delayed impulse shifts it", {0, 2, 0, 0}, {1, 0.5, 0.25, 0.125}, 1.0, {0, 2, 1, 0.5}},
      // Terms past the last sample are never formed.
      {"truncated to count", {1, 1}, {3, 5}, 2.0, {6, 16}},
      {"one sample", {3}, {7}, 0.25, {5.25}},
  };
  for (const ConvolutionCase &c : table) {
    std::vector<double> out(c.x.size(), kNaN);
    Convolve(static_cast<int32_t>(c.x.size()), c.x.data(), c.y.data(), c.h, out.data());
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(Convolve, CountZeroOrLessWritesNothing) {
  double x[1] = {1}, y[1] = {1}, out[1] = {42};
  Convolve(0, x, y, 1.0, out);
  Convolve(-3, x, y, 1.0, out);
  EXPECT_EQ(out[0], 42);
}

const ConvolvePath kPaths[] = {ConvolvePlain, ConvolveSse2, ConvolveAvx2, ConvolveAvx512};

// Every available path, and Convolve, give the scalar loop's bits.
void ExpectEveryPathMatches(int32_t count, const double x[], const double y[], double h,
                            const std::string &label) {
  std::vector<double> expected(count);
  ScalarConvolution(count, x, y, h, expected.data());
  for (ConvolvePath path : kPaths) {
    if (!ConvolvePathAvailable(path)) continue;
    std::vector<double> out(count, kNaN);  // every output must be written
    ConvolveOnPath(path, count, x, y, h, out.data());
    EXPECT_EQ(memcmp(out.data(), expected.data(), count * sizeof(double)), 0)
        << PathName(path) << ", count " << count << ", " << label;
  }
  std::vector<double> out(count, kNaN);
  Convolve(count, x, y, h, out.data());
  EXPECT_EQ(memcmp(out.data(), expected.data(), count * sizeof(double)), 0)
      << "Convolve on " << PathName(ConvolveWidestPath()) << ", count " << count << ", " << label;
}

// Every length up to a few passes of the widest vector, so that each pass
// starts and ends at every lane, and long curves.
std::vector<int32_t> TestCounts() {
  std::vector<int32_t> counts;
  for (int32_t count = 1; count <= 40; ++count) counts.push_back(count);
  for (int32_t count : {63, 64, 65, 100, 999, 1000, 1003, 1237, 4000}) counts.push_back(count);
  return counts;
}

TEST(Convolve, EveryPathMatchesTheScalarLoopBitForBit) {
  std::mt19937_64 generator(20240521);
  struct Binades {
    const char *name;
    int lowest, highest;
  };
  const Binades table[] = {
      {"moderate values", -30, 30},
      // Products that overflow to infinities (and their sums to NaN), and
      // products and sums that are subnormal or zero.
      {"the whole range", -1075, 1024},
  };
  for (const Binades &binades : table) {
    for (int32_t count : TestCounts()) {
      std::vector<double> x = RandomValues(generator, count, binades.lowest, binades.highest);
      std::vector<double> y = RandomValues(generator, count, binades.lowest, binades.highest);
      // A non-round spacing, and the common spacing of exactly 1.
      for (double h : {RandomValues(generator, 1)[0], 1.0}) {
        ExpectEveryPathMatches(count, x.data(), y.data(), h,
                               std::string(binades.name) + ", h " + Text(h));
      }
    }
  }
}

// One special value at a time, at every place in x and then in y: a lane
// that must get no term, or that reads outside the curves, would carry it
// into outputs that do not have it.
TEST(Convolve, EveryPathMatchesTheScalarLoopWithSpecialValues) {
  const double kInf = std::numeric_limits<double>::infinity();
  const double specials[] = {kInf, -kInf, kNaN, -0.0, 0.0, DBL_TRUE_MIN, -3 * DBL_TRUE_MIN,
                             DBL_MIN / 2, DBL_MAX, -1e300};
  std::mt19937_64 generator(7081);
  for (int32_t count = 1; count <= 40; ++count) {
    const std::vector<double> x = RandomValues(generator, count);
    const std::vector<double> y = RandomValues(generator, count);
    const double h = RandomValues(generator, 1)[0];
    for (double special : specials) {
      for (int32_t place = 0; place < count; ++place) {
        std::vector<double> xs = x, ys = y;
        xs[place] = special;
        ExpectEveryPathMatches(count, xs.data(), y.data(), h,
                               "x[" + std::to_string(place) + "] = " + Text(special));
        ys[place] = special;
        ExpectEveryPathMatches(count, x.data(), ys.data(), h,
                               "y[" + std::to_string(place) + "] = " + Text(special));
      }
    }
  }
  // Huge values everywhere, whose products overflow and whose sums of
  // opposite infinities are NaN, with infinities among them.  No NaN among
  // them: where a given NaN meets one that the processor makes, which of the
  // two comes out depends on the order of the two addends, which the
  // compiler may swap in any path.
  for (int32_t count : TestCounts()) {
    std::vector<double> x = RandomValues(generator, count, 1000, 1024);
    std::vector<double> y = RandomValues(generator, count, 1000, 1024);
    x[count / 2] = kInf;
    y[count / 3] = -kInf;
    ExpectEveryPathMatches(count, x.data(), y.data(), 0.75, "huge values");
  }
}

// Memory between two inaccessible pages: an array placed at either end of
// it faults on any read or write before its start or past its end, even in
// vector lanes whose values would be discarded.
struct GuardedPages {
  explicit GuardedPages(size_t bytes)
      : page(static_cast<size_t>(sysconf(_SC_PAGESIZE))), usable((bytes + page - 1) / page * page) {
    void *memory = mmap(nullptr, usable + 2 * page, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    base = static_cast<char *>(memory);
    if (mprotect(base, page, PROT_NONE) != 0 ||
        mprotect(base + page + usable, page, PROT_NONE) != 0) {
      munmap(base, usable + 2 * page);
      base = nullptr;
    }
  }
  ~GuardedPages() {
    if (base) munmap(base, usable + 2 * page);
  }
  GuardedPages(const GuardedPages &) = delete;
  GuardedPages &operator=(const GuardedPages &) = delete;

  // Room for count doubles right after the page before, or right before
  // the page after.
  double *AtStart() { return reinterpret_cast<double *>(base + page); }
  double *AtEnd(int32_t count) { return reinterpret_cast<double *>(base + page + usable) - count; }

  size_t page, usable;
  char *base = nullptr;
};

TEST(Convolve, NoPathTouchesMemoryOutsideTheCurves) {
  std::mt19937_64 generator(99);
  const int32_t longest = 4000;
  GuardedPages x_pages(longest * sizeof(double)), y_pages(longest * sizeof(double));
  GuardedPages out_pages(longest * sizeof(double));
  ASSERT_TRUE(x_pages.base && y_pages.base && out_pages.base);
  for (int32_t count : TestCounts()) {
    const std::vector<double> x = RandomValues(generator, count);
    const std::vector<double> y = RandomValues(generator, count);
    std::vector<double> expected(count);
    ScalarConvolution(count, x.data(), y.data(), 0.5, expected.data());
    for (bool at_start : {true, false}) {
      double *gx = at_start ? x_pages.AtStart() : x_pages.AtEnd(count);
      double *gy = at_start ? y_pages.AtStart() : y_pages.AtEnd(count);
      double *gout = at_start ? out_pages.AtStart() : out_pages.AtEnd(count);
      memcpy(gx, x.data(), count * sizeof(double));
      memcpy(gy, y.data(), count * sizeof(double));
      for (ConvolvePath path : kPaths) {
        if (!ConvolvePathAvailable(path)) continue;
        ConvolveOnPath(path, count, gx, gy, 0.5, gout);
        EXPECT_EQ(memcmp(gout, expected.data(), count * sizeof(double)), 0)
            << PathName(path) << ", count " << count << (at_start ? ", at start" : ", at end");
      }
    }
  }
}

// One test per path, so that a path this processor cannot run shows up as
// skipped in the report instead of passing unseen in the loops above.
class ConvolveOnEachPath : public ::testing::TestWithParam<ConvolvePath> {};

TEST_P(ConvolveOnEachPath, MatchesTheScalarLoop) {
  const ConvolvePath path = GetParam();
  if (!ConvolvePathAvailable(path)) GTEST_SKIP() << PathName(path) << " cannot run on this processor";
  std::mt19937_64 generator(4711);
  for (int32_t count : TestCounts()) {
    const std::vector<double> x = RandomValues(generator, count);
    const std::vector<double> y = RandomValues(generator, count);
    std::vector<double> expected(count), out(count, kNaN);
    ScalarConvolution(count, x.data(), y.data(), 0.5, expected.data());
    ConvolveOnPath(path, count, x.data(), y.data(), 0.5, out.data());
    EXPECT_EQ(memcmp(out.data(), expected.data(), count * sizeof(double)), 0) << "count " << count;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, ConvolveOnEachPath, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<ConvolvePath> &info) {
                           return std::string(PathName(info.param));
                         });

TEST(ExpKernel, UsesTheTimesAsGiven) {
  const double times[] = {10, 11, 12};
  double out[3] = {kNaN, kNaN, kNaN};
  ExpKernel(3, -1.0, times, out);
  EXPECT_EQ(out[0], FixedExp(-10.0));
  EXPECT_EQ(out[1], FixedExp(-11.0));
  EXPECT_EQ(out[2], FixedExp(-12.0));

  const double spaced[] = {0, 0.5, 2.385};
  ExpKernel(3, -0.7, spaced, out);
  EXPECT_EQ(out[0], 1.0);
  EXPECT_EQ(out[1], FixedExp(-0.7 * 0.5));
  EXPECT_EQ(out[2], FixedExp(-0.7 * 2.385));
}

TEST(ExpKernel, CountZeroOrLessWritesNothing) {
  const double times[] = {1};
  double out[1] = {42};
  ExpKernel(0, 1.0, times, out);
  ExpKernel(-1, 1.0, times, out);
  EXPECT_EQ(out[0], 42);
}

}  // namespace
