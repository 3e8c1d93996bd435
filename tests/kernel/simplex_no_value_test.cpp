// What the engine returns when some or all vertex values are not finite:
// with no finite value at all (NaN, +Inf, -Inf in any mix) there is no
// minimum, whatever stopped the iteration; with one finite value or more
// the result is the one the engine has always given.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "kernel/simplex.h"
#include "tests/kernel/simplex_recorder.h"

using namespace curvetools;

namespace {

using simplextest::Record;
using simplextest::Recorder;
using simplextest::Settings;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct ValueCase {
  const char *name;
  std::vector<double> start;
  std::vector<double> values;  // the starting vertices' values, in order of evaluation
  int32_t cap;                 // n+1: no iteration; more: the convergence test ends it
  SimplexExit exit;
  std::vector<double> best;    // empty: NaN in every coordinate
  double bestValue;            // NaN: NaN
};

// Start {1}: vertex 0 is 0.9, vertex 1 is 1.1.  Start {1, 1}: (0.9, 0.9),
// (1.1, 1), (1, 1.1).
TEST(SimplexMinimize, NoFiniteValueIsNoMinimum) {
  const std::vector<ValueCase> table = {
      {"NaN everywhere, cap", {1}, {kNaN, kNaN}, 2, SimplexExitNoValue, {}, kNaN},
      // Inf - Inf is NaN, which never fails the convergence test: this
      // was reported as converged.
      {"+Inf everywhere, converged", {1}, {kInf, kInf}, 10, SimplexExitNoValue, {}, kNaN},
      {"+Inf everywhere, cap", {1}, {kInf, kInf}, 2, SimplexExitNoValue, {}, kNaN},
      {"-Inf everywhere, converged", {1}, {-kInf, -kInf}, 10, SimplexExitNoValue, {}, kNaN},
      {"NaN and +Inf", {1}, {kNaN, kInf}, 2, SimplexExitNoValue, {}, kNaN},
      {"NaN, +Inf and -Inf", {1, 1}, {kNaN, kInf, -kInf}, 3, SimplexExitNoValue, {}, kNaN},
      {"+Inf and -Inf", {1, 1}, {kInf, -kInf, kInf}, 3, SimplexExitNoValue, {}, kNaN},
      // One finite value: as before.
      {"NaN and a number", {1}, {kNaN, 2}, 2, SimplexExitCap, {1.1}, 2},
      {"+Inf and a number", {1}, {kInf, 2}, 2, SimplexExitCap, {1.1}, 2},
      {"-Inf and a number keeps -Inf", {1}, {2, -kInf}, 2, SimplexExitCap, {1.1}, -kInf},
      {"NaN, +Inf and a number", {1, 1}, {kNaN, kInf, 3}, 3, SimplexExitCap, {1, 1.1}, 3},
  };
  for (const ValueCase &c : table) {
    Recorder recorder;
    recorder.n = static_cast<int32_t>(c.start.size());
    recorder.script = c.values;
    std::vector<double> workspace(static_cast<size_t>(SimplexWorkspaceDoubles(recorder.n)));
    std::vector<double> best(c.start.size(), -7.0);
    // Tolerances the starting vertices meet: a cap above n+1 converges at once.
    SimplexSettings settings = Settings(c.cap, 1, 1);
    SimplexResult result;
    SimplexMinimize(c.start.data(), recorder.n, Record, &recorder, &settings, workspace.data(),
                    nullptr, best.data(), &result);
    EXPECT_EQ(result.exit, c.exit) << c.name;
    EXPECT_EQ(result.evaluations, recorder.n + 1) << c.name;
    if (c.best.empty()) {
      for (double v : best) EXPECT_TRUE(std::isnan(v)) << c.name;
    } else {
      EXPECT_EQ(best, c.best) << c.name;
    }
    if (std::isnan(c.bestValue))
      EXPECT_TRUE(std::isnan(result.bestValue)) << c.name;
    else
      EXPECT_EQ(result.bestValue, c.bestValue) << c.name;
  }
}

// An objective that is Inf everywhere, through real iterations and the
// trace: no minimum either way.
TEST(SimplexMinimize, InfiniteEverywhereThroughTheIterations) {
  for (double value : {kInf, -kInf}) {
    Recorder recorder;
    recorder.n = 2;
    recorder.value = [value](double[]) { return value; };
    std::vector<double> workspace(static_cast<size_t>(SimplexWorkspaceDoubles(2)));
    double start[] = {3, 4}, best[2];
    SimplexSettings settings = Settings(50, 0, 0);
    SimplexResult result;
    SimplexMinimize(start, 2, Record, &recorder, &settings, workspace.data(),
                    simplextest::Always(), best, &result);
    EXPECT_EQ(result.exit, SimplexExitNoValue) << value;
    EXPECT_TRUE(std::isnan(best[0]) && std::isnan(best[1])) << value;
    EXPECT_TRUE(std::isnan(result.bestValue)) << value;
  }
  simplextest::Captured().clear();
}

// A stopped fit is not a fit whatever its values: it says so, and its
// point is row 0 as it stands.
TEST(SimplexMinimize, AStoppedFitStaysStoppedWithNoFiniteValue) {
  Recorder recorder;
  recorder.n = 1;
  recorder.script = {kInf, kInf};
  int32_t stop = 1;
  std::vector<double> workspace(static_cast<size_t>(SimplexWorkspaceDoubles(1)));
  double start[] = {1}, best[1];
  SimplexSettings settings = Settings(10, 1e-4, 1e-4);
  settings.stopRequest = &stop;
  SimplexResult result;
  SimplexMinimize(start, 1, Record, &recorder, &settings, workspace.data(), nullptr, best, &result);
  EXPECT_EQ(result.exit, SimplexExitStopped);
  EXPECT_EQ(best[0], 0.9);
  EXPECT_EQ(result.bestValue, kInf);
}

}  // namespace
