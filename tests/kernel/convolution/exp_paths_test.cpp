// The kernel's exponential: correctly rounded values where they are known,
// its accuracy against long double, the same bits on every path, and the
// same bits as on every other machine.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <limits>
#include <vector>

#include "kernel/convolution/conv_curves.h"
#include "kernel/convolution/exp_paths.h"

using namespace curvetools;

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

uint64_t Bits(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

struct ExpCase {
  double x, expected;  // expected: the correctly rounded exp(x)
};

TEST(FixedExp, KnownValues) {
  const ExpCase table[] = {
      {0.0, 1.0},
      {-0.0, 1.0},
      {0x1p-30, 0x1.0000000400000p+0},
      {1.0, 0x1.5bf0a8b145769p+1},
      {-1.0, 0x1.78b56362cef38p-2},
      {-0x1.62e42fefa39efp-1, 0.5},  // the double nearest -ln 2
      {-10.0, 0x1.7cd79b5647c9bp-15},
      {3.0, 0x1.415e5bf6fb106p+4},
      {-44.0, 0x1.6f741de1748ecp-64},
      {512.0, 0x1.9476504ba852ep+738},
      // Around the ends of the range, where the scaling takes two steps.
      {708.0, 0x1.586f6bf260cf1p+1021},
      {0x1.62e42fefa39efp+9, 0x1.fffffffffff2ap+1023},  // the largest finite result
      {0x1.62e42fefa39f0p+9, kInf},
      {-708.0, 0x1.7c8ab2288c9abp-1022},
      {-708.5, 0x0.e6cf6d08897acp-1022},               // subnormal
      {-0x1.74910d52d3051p+9, 0x0.0000000000001p-1022},  // the smallest subnormal
      {-0x1.74910d52d3052p+9, 0.0},
      {kInf, kInf},
      {-kInf, 0.0},
  };
  for (const ExpCase &c : table) {
    EXPECT_EQ(Bits(FixedExp(c.x)), Bits(c.expected)) << std::hexfloat << c.x;
  }
  EXPECT_TRUE(isnan(FixedExp(kNaN)));
}

// Arguments over the whole range, in the usual range of a kernel, near 0,
// and where results are subnormal.  Made with integer steps and exact
// scalings, so that every machine and standard library draws the same ones.
std::vector<double> Arguments(int32_t count, uint64_t seed) {
  const double ranges[4][2] = {{-745.0, 709.7}, {-50.0, 5.0}, {-1e-3, 1e-3}, {-745.1, -700.0}};
  std::vector<double> x(count);
  uint64_t state = seed * 0x9E3779B97F4A7C15u + 1;
  for (int32_t i = 0; i < count; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    double unit = static_cast<double>(state >> 11) * 0x1p-53;  // [0, 1)
    const double *range = ranges[i % 4];
    x[i] = range[0] + (range[1] - range[0]) * unit;
  }
  return x;
}

// Error in units in the last place of the double nearest the reference.
double UlpError(double value, long double reference) {
  int exponent;
  frexpl(reference, &exponent);
  long double ulp = ldexpl(1.0L, exponent - 53 < -1074 ? -1074 : exponent - 53);
  return static_cast<double>(fabsl((value - reference) / ulp));
}

TEST(FixedExp, AccurateToHalfAUnitAndALittle) {
  double worstNormal = 0, worstSubnormal = 0;
  for (double x : Arguments(400000, 7)) {
    double value = FixedExp(x);
    long double reference = expl(static_cast<long double>(x));
    if (value == 0.0 || isinf(value)) {
      ADD_FAILURE() << std::hexfloat << x << " gave " << value;
      continue;
    }
    double error = UlpError(value, reference);
    if (reference < 0x1p-1022L)
      worstSubnormal = fmax(worstSubnormal, error);
    else
      worstNormal = fmax(worstNormal, error);
  }
  EXPECT_LT(worstNormal, 0.52);
  EXPECT_LE(worstSubnormal, 1.0);
}

// A digest of many results, recorded once (and matched by the same steps
// done in another language's plain double arithmetic): a machine, compiler
// or C library that gives other bits fails here.
TEST(FixedExp, SameBitsAsEveryOtherMachine) {
  uint64_t digest = 1469598103934665603u;
  for (double x : Arguments(100000, 11)) digest = (digest ^ Bits(FixedExp(x))) * 1099511628211u;
  EXPECT_EQ(digest, 14487498904656902369u);
}

TEST(FixedExp, EveryPathGivesTheScalarBits) {
  // Special arguments among ordinary ones, so that a vector of arguments
  // that the vector path must leave to the scalar code comes up at every
  // position.
  std::vector<double> pool = Arguments(4000, 3);
  const double special[] = {kNaN, kInf, -kInf, 709.5, -709.0, -745.0, 800.0, -800.0, -0.0};
  for (size_t i = 0; i < pool.size(); i += 37) pool[i] = special[(i / 37) % 9];
  const ExpPath paths[] = {ExpPlain, ExpAvx2, ExpAvx512};
  const double scales[] = {1.0, -0.0731, 3.5};
  for (int32_t count = 1; count <= 1000; count = count < 40 ? count + 1 : count * 5) {
    for (double a : scales) {
      std::vector<double> expected(count);
      for (int32_t i = 0; i < count; ++i) expected[i] = FixedExp(a * pool[i]);
      for (ExpPath path : paths) {
        if (!ExpPathAvailable(path)) continue;
        std::vector<double> out(count, 42.0);
        ExpKernelOnPath(path, count, a, pool.data(), out.data());
        EXPECT_EQ(memcmp(out.data(), expected.data(), count * sizeof(double)), 0)
            << "path " << path << ", count " << count << ", a " << a;
      }
      std::vector<double> out(count, 42.0);
      ExpKernel(count, a, pool.data(), out.data());
      EXPECT_EQ(memcmp(out.data(), expected.data(), count * sizeof(double)), 0)
          << "ExpKernel, count " << count;
    }
  }
}

// One argument that the vector code must leave to FixedExp (the easy bound
// and just beyond it, NaN, infinity), at every place of a run as long as a
// few blocks of vectors and a tail, into another array and in place: the
// arguments around it, which stay on the vector path, keep their bits too.
TEST(FixedExp, EveryPathGivesTheScalarBitsAroundOneEdgeArgument) {
  const double edges[] = {708.0, nextafter(708.0, kInf), -708.0, nextafter(-708.0, -kInf),
                          kNaN,  -kInf};
  std::vector<double> ordinary(77);
  for (size_t i = 0; i < ordinary.size(); ++i) ordinary[i] = 3.0 - 0.37 * static_cast<double>(i);
  const ExpPath paths[] = {ExpAvx2, ExpAvx512};
  for (ExpPath path : paths) {
    if (!ExpPathAvailable(path)) continue;
    for (double edge : edges) {
      for (size_t place = 0; place < ordinary.size(); ++place) {
        std::vector<double> x = ordinary;
        x[place] = edge;
        std::vector<double> expected(x.size());
        for (size_t i = 0; i < x.size(); ++i) expected[i] = FixedExp(x[i]);
        std::vector<double> out(x.size(), 42.0);
        ExpKernelOnPath(path, static_cast<int32_t>(x.size()), 1.0, x.data(), out.data());
        ExpKernelOnPath(path, static_cast<int32_t>(x.size()), 1.0, x.data(), x.data());
        EXPECT_EQ(memcmp(out.data(), expected.data(), x.size() * sizeof(double)), 0)
            << "path " << path << ", edge " << edge << " at " << place;
        EXPECT_EQ(memcmp(x.data(), expected.data(), x.size() * sizeof(double)), 0)
            << "in place, path " << path << ", edge " << edge << " at " << place;
      }
    }
  }
}

// A path this processor cannot run is reported as skipped.
class ExpOnEachPath : public ::testing::TestWithParam<ExpPath> {};

TEST_P(ExpOnEachPath, GivesTheScalarBits) {
  const ExpPath path = GetParam();
  if (!ExpPathAvailable(path)) GTEST_SKIP() << "this path cannot run on this processor";
  const std::vector<double> pool = Arguments(1000, 5);
  std::vector<double> expected(pool.size()), out(pool.size(), 42.0);
  for (size_t i = 0; i < pool.size(); ++i) expected[i] = FixedExp(-0.25 * pool[i]);
  ExpKernelOnPath(path, static_cast<int32_t>(pool.size()), -0.25, pool.data(), out.data());
  EXPECT_EQ(memcmp(out.data(), expected.data(), pool.size() * sizeof(double)), 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, ExpOnEachPath, ::testing::Values(ExpPlain, ExpAvx2, ExpAvx512),
                         [](const ::testing::TestParamInfo<ExpPath> &info) {
                           return std::string(
                               InstructionSetName(static_cast<InstructionSet>(info.param)));
                         });

}  // namespace
