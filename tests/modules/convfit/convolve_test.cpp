// The two curve routines: worked values, and every convolution path against
// the plain scalar loop, bit for bit, on random data.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <limits>
#include <random>
#include <vector>

#include "conv_curves.h"
#include "convolve_paths.h"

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
std::vector<double> RandomValues(std::mt19937_64 &generator, int32_t count) {
  std::uniform_real_distribution<double> mantissa(0.5, 1.0);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::bernoulli_distribution negative(0.3);
  std::vector<double> values(count);
  for (double &value : values) {
    value = ldexp(mantissa(generator), exponent(generator));
    if (negative(generator)) value = -value;
  }
  return values;
}

const char *PathName(ConvolvePath path) {
  switch (path) {
    case ConvolvePlain:
      return "plain";
    case ConvolveSse2:
      return "sse2";
    case ConvolveAvx2:
      return "avx2";
    case ConvolveAvx512:
      return "avx512";
  }
  return "?";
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

TEST(Convolve, EveryPathMatchesTheScalarLoopBitForBit) {
  std::mt19937_64 generator(20240521);
  // Lengths around every vector width and unrolled step, and a long curve.
  const int32_t counts[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 100, 1000, 1237};
  const ConvolvePath paths[] = {ConvolvePlain, ConvolveSse2, ConvolveAvx2, ConvolveAvx512};
  for (int32_t count : counts) {
    std::vector<double> x = RandomValues(generator, count);
    std::vector<double> y = RandomValues(generator, count);
    // A non-round spacing, and the common spacing of exactly 1.
    for (double h : {RandomValues(generator, 1)[0], 1.0}) {
      std::vector<double> expected(count);
      ScalarConvolution(count, x.data(), y.data(), h, expected.data());

      for (ConvolvePath path : paths) {
        if (!ConvolvePathAvailable(path)) continue;
        std::vector<double> out(count, kNaN);  // every output must be written
        ConvolveOnPath(path, count, x.data(), y.data(), h, out.data());
        EXPECT_EQ(memcmp(out.data(), expected.data(), count * sizeof(double)), 0)
            << PathName(path) << ", count " << count << ", h " << h;
      }
      std::vector<double> out(count, kNaN);
      Convolve(count, x.data(), y.data(), h, out.data());
      EXPECT_EQ(memcmp(out.data(), expected.data(), count * sizeof(double)), 0)
          << "Convolve on " << PathName(ConvolveWidestPath()) << ", count " << count;
    }
  }
}

TEST(Convolve, WidestPathIsAvailable) {
  EXPECT_TRUE(ConvolvePathAvailable(ConvolveWidestPath()));
  EXPECT_TRUE(ConvolvePathAvailable(ConvolvePlain));
}

TEST(ExpKernel, UsesTheTimesAsGiven) {
  const double times[] = {10, 11, 12};
  double out[3] = {kNaN, kNaN, kNaN};
  ExpKernel(3, -1.0, times, out);
  EXPECT_EQ(out[0], exp(-10.0));
  EXPECT_EQ(out[1], exp(-11.0));
  EXPECT_EQ(out[2], exp(-12.0));

  const double spaced[] = {0, 0.5, 2.385};
  ExpKernel(3, -0.7, spaced, out);
  EXPECT_EQ(out[0], 1.0);
  EXPECT_EQ(out[1], exp(-0.7 * 0.5));
  EXPECT_EQ(out[2], exp(-0.7 * 2.385));
}

TEST(ExpKernel, CountZeroOrLessWritesNothing) {
  const double times[] = {1};
  double out[1] = {42};
  ExpKernel(0, 1.0, times, out);
  ExpKernel(-1, 1.0, times, out);
  EXPECT_EQ(out[0], 42);
}

}  // namespace
