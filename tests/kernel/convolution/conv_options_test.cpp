// The fit's cost options (conv_fit.h): the recursive convolution against the
// direct one, the spacing it needs, weights (a frame of weight 0 takes no
// part), the model curves at a point, and a fit's stop poll.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <limits>
#include <vector>

#include "kernel/convolution/conv_curves.h"
#include "kernel/convolution/conv_fit.h"
#include "tests/kernel/convolution/model_arrays.h"

using namespace curvetools;

namespace {

// Output arrays are filled with NaN before a call, so an element that is never written fails the
// comparisons with a number.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// An input curve on n samples spaced by h from t0, 12 frames over it, and
// frame values of the model's shape.
ModelArrays MakeData(int32_t n, double h, double t0) {
  ModelArrays d;
  for (int32_t i = 0; i < n; ++i) {
    double t = t0 + h * i;
    // Time since the first sample, so t0 moves the sample times but not the input's shape. The
    // input peaks at s = 0.1 * n * h: for n = 250 and h = 0.5 at s = 12.5, with a value near 9197.
    double s = h * i;
    d.times.push_back(t);
    d.input.push_back(2000.0 * s * exp(-s / (0.1 * n * h)));
  }
  // The last sample lies n - 1 steps after the first, so the 12 frames laid end to end stop at the
  // last sample. With n = 250 and h = 0.5 the span is 124.5 and a frame lasts 10.375.
  const double span = h * (n - 1);
  for (int32_t f = 0; f < 12; ++f) {
    d.starts.push_back(t0 + span * f / 12.0);
    d.lengths.push_back(span / 12.0);
    d.measured.push_back(300.0 * (1.0 - exp(-0.3 * (f + 1))));
  }
  return d;
}

// The point comes by value because the cost may raise a negative third coordinate in place; the
// caller's vector keeps its value.
double CostOf(const ModelArrays &d, const ConvCostOptions *options, std::vector<double> point) {
  ConvModel model = d.Model();
  std::vector<double> scratch(
      static_cast<size_t>(ConvCostScratchDoubles(model.sampleCount, model.frameCount)));
  ConvOptionsCost cost = {&model, scratch.data(), options};
  return ConvModelCostWithOptions(point.data(), &cost);
}

struct Curves {
  std::vector<double> curve, means;
};

// Gives one curve value per sample and one mean per frame. The means are sized by the frame
// starts, not by the measured values, which may be fewer.
Curves CurvesOf(const ModelArrays &d, const ConvCostOptions *options,
                const std::vector<double> &point) {
  ConvModel model = d.Model();
  std::vector<double> scratch(
      static_cast<size_t>(ConvCostScratchDoubles(model.sampleCount, model.frameCount)));
  ConvOptionsCost cost = {&model, scratch.data(), options};
  Curves c;
  c.curve.assign(d.times.size(), kNaN);
  c.means.assign(d.starts.size(), kNaN);
  ConvModelCurves(point.data(), &cost, c.curve.data(), c.means.data());
  return c;
}

// Starts from the defaults, so a difference from a default run can only come from the convolution.
ConvCostOptions Recursive() {
  ConvCostOptions options;
  ConvCostDefaultOptions(&options);
  options.convolution = ConvConvolutionRecursive;
  return options;
}

// After x come the first kernel value, the ratio of each kernel value to the one before, and the
// spacing. Powers of two are exact in binary, so the results can be compared with EXPECT_EQ.
TEST(ConvolveExponential, UnitImpulseHalvesEachStep) {
  const double x[] = {1, 0, 0, 0};
  double out[4];
  ConvolveExponential(4, x, 1.0, 0.5, 1.0, out);
  EXPECT_EQ(out[0], 1.0);
  EXPECT_EQ(out[1], 0.5);
  EXPECT_EQ(out[2], 0.25);
  EXPECT_EQ(out[3], 0.125);
}

TEST(ConvolveExponential, ScaledByHAndTheFirstKernelValue) {
  // x = 1, 2, 3 with kernel 2 * 1^k and h = 0.5: h * 2 * (1, 3, 6).
  const double x[] = {1, 2, 3};
  double out[3];
  ConvolveExponential(3, x, 2.0, 1.0, 0.5, out);
  EXPECT_EQ(out[0], 1.0);
  EXPECT_EQ(out[1], 3.0);
  EXPECT_EQ(out[2], 6.0);
  ConvolveExponential(0, x, 2.0, 1.0, 0.5, nullptr);  // nothing happens
}

// The kernel is 1, infinity, so out[1] is 1 * infinity + 0 * 1. A running sum that started at 0
// and was multiplied by the ratio before the first sample would give 0 * infinity, a NaN, in
// out[0] already.
TEST(ConvolveExponential, InfiniteRatioNeverMeetsZero) {
  const double x[] = {1, 0};
  double out[2];
  ConvolveExponential(2, x, 1.0, kInf, 1.0, out);
  EXPECT_EQ(out[0], 1.0);
  EXPECT_EQ(out[1], kInf);
}

struct CurveCase {
  const char *name;
  int32_t n;
  double h, t0;
  std::vector<double> point;
};

TEST(RecursiveConvolution, CurvesWithin1e12OfTheDirectForm) {
  // The cases differ in how the kernel falls per step: by a factor of about 0.9935 over 4000
  // samples, where rounding has longest to build up, and of about 0.082 for the fast kernel. With
  // times from 3 the kernel begins at exp(-0.45), about 0.64, so a recursion that began at 1 would
  // be wrong in every nonzero value.
  const std::vector<CurveCase> table = {
      {"250 samples from 0", 250, 0.5, 0.0, {0.25, 0.08, 0.05}},
      {"1000 samples from 0", 1000, 1.0 / 12, 0.0, {0.25, 0.08, 0.05}},
      {"4000 samples from 0", 4000, 5.0, 0.0, {0.25, 0.0013, 0.05}},
      {"times from 3 (absolute kernel)", 500, 0.25, 3.0, {0.4, 0.15, 0.05}},
      {"fast kernel", 300, 1.0, 0.0, {0.4, 2.5, 0.0}},
  };
  for (const CurveCase &c : table) {
    ModelArrays d = MakeData(c.n, c.h, c.t0);
    ConvCostOptions recursive = Recursive();
    Curves direct = CurvesOf(d, nullptr, c.point);
    Curves fast = CurvesOf(d, &recursive, c.point);
    // The tolerance is scaled by the largest value of the curve, not by each value: the input is 0
    // at the first sample, so the curve is 0 there and a purely relative bound would leave no
    // room.
    double peak = 0;
    for (double v : direct.curve) peak = fmax(peak, fabs(v));
    for (size_t i = 0; i < direct.curve.size(); ++i)
      EXPECT_NEAR(fast.curve[i], direct.curve[i], 1e-12 * peak) << c.name << " at " << i;
    double directCost = CostOf(d, nullptr, c.point);
    double fastCost = CostOf(d, &recursive, c.point);
    EXPECT_NEAR(fastCost, directCost, 1e-9 * directCost) << c.name;
  }
}

TEST(CostOptions, DefaultsGiveTheBitsOfConvModelCost) {
  ModelArrays d = MakeData(200, 0.5, 0.0);
  ConvModel model = d.Model();
  std::vector<double> scratch(
      static_cast<size_t>(ConvCostScratchDoubles(model.sampleCount, model.frameCount)));
  ConvCost plain = {&model, scratch.data()};
  // The negative third coordinate takes the comparison through the clamp too. ConvModelCost writes
  // the raised value back into this vector, so the loop below passes the original numbers afresh.
  std::vector<double> point = {0.3, 0.1, -0.2};
  double expected = ConvModelCost(point.data(), &plain);
  ConvCostOptions defaults;
  ConvCostDefaultOptions(&defaults);
  std::vector<double> ones(d.measured.size(), 1.0);
  ConvCostOptions unitWeights = defaults;
  unitWeights.weights = ones.data();
  for (const ConvCostOptions *options : {static_cast<const ConvCostOptions *>(nullptr),
                                         static_cast<const ConvCostOptions *>(&defaults),
                                         static_cast<const ConvCostOptions *>(&unitWeights)}) {
    double got = CostOf(d, options, {0.3, 0.1, -0.2});
    // Compares bytes because == would let 0.0 and -0.0 pass as the same result.
    EXPECT_EQ(memcmp(&got, &expected, sizeof got), 0);
  }
}

TEST(CostOptions, WeightsMultiplyEachSquareAndZeroTakesNoPart) {
  // The worked curve 3, 8, 15 (p = 2, 0, 1 on times 0, 1, 2): frame means
  // 8.5 over [0, 2] and 5.5 over [0, 1].
  ModelArrays d = {{0, 1, 2}, {1, 2, 3}, {0, 0}, {2, 1}, {10, 4.5}};
  std::vector<double> w = {2, 3};
  ConvCostOptions options;
  ConvCostDefaultOptions(&options);
  // The options hold only a pointer, so w must outlive the calls, and the weights changed further
  // down are read through it.
  options.weights = w.data();
  // (8.5 - 10)^2 = 2.25 with weight 2 and (5.5 - 4.5)^2 = 1 with weight 3 add up to 7.5.
  EXPECT_EQ(CostOf(d, &options, {2, 0, 1}), 2 * 2.25 + 3 * 1.0);
  // Weight 0: the frame's value is not read, NaN and infinity included.
  w = {0, 3};
  // Multiplying by the weight would not be enough to drop the frame: NaN and infinity times 0 are
  // NaN, and the square of -1e300 overflows to infinity first. Only the second frame's 3 * 1 may
  // remain.
  for (double value : {10.0, -1e300, kNaN, kInf}) {
    d.measured[0] = value;
    EXPECT_EQ(CostOf(d, &options, {2, 0, 1}), 3.0) << value;
  }
}

TEST(CostOptions, ModelCurvesAtAPoint) {
  // Two frames but one measured value: the means are still asked for both frames, and the second
  // starts at 5, past the last sample at 2.
  ModelArrays d = {{0, 1, 2}, {1, 2, 3}, {0, 5}, {2, 1}, {8.5}};
  std::vector<double> point = {2, 0, -1};
  Curves c = CurvesOf(d, nullptr, point);
  // p2 = -1 is taken as 0 (curve 2, 6, 12) and the point is not written.
  EXPECT_EQ(c.curve, (std::vector<double>{2, 6, 12}));
  // The trapezoids over 0..1 and 1..2 are 4 and 9, and 13 / 2 = 6.5.
  EXPECT_EQ(c.means[0], 6.5);
  EXPECT_TRUE(isnan(c.means[1]));  // after the last sample
  EXPECT_EQ(point[2], -1.0);
  ConvCostOptions recursive = Recursive();
  // With p1 = 0 the kernel ratio is exactly 1, so the recursive form has no rounding here: 2 * (1,
  // 3, 6) plus the input 1, 2, 3.
  Curves r = CurvesOf(d, &recursive, {2, 0, 1});
  EXPECT_EQ(r.curve, (std::vector<double>{3, 8, 15}));
}

struct SpacingCase {
  const char *name;
  std::vector<double> times;
  bool equal;
};

TEST(ConvTimesEquallySpaced, Table) {
  std::vector<double> range, drift, tiny, late;
  for (int i = 0; i < 1000; ++i) {
    range.push_back(0.1 * i);  // as 0:0.1:99.9 makes them
    // Up to i = 500 the gaps are 1; the factor then sets in at once, so the gap before 501 is
    // about 1e-6 too long and the later ones 2e-9.
    drift.push_back(i * (1 + 2e-9 * (i > 500)));
    // Only the last time is shifted, by about 1.2e-9 of a gap. That must pass, while the shift of
    // 1e-6 in late, about 1e-5 of its gap, must not.
    tiny.push_back(3600 + i / 12.0 + (i == 999 ? 1e-10 : 0));
  }
  late = range;
  late[999] += 1e-6;
  // Fewer than three times have no two gaps that could differ, so they count as equally spaced,
  // and equal gaps may also be negative. NaN needs its own row because every ordered comparison
  // with it is false, so a check that only looks for too large a difference would let it through.
  const std::vector<SpacingCase> table = {
      {"none", {}, true},
      {"two", {0, 7}, true},
      {"0, 1, 2", {0, 1, 2}, true},
      {"0, 1, 3", {0, 1, 3}, false},
      {"a range of 1000", range, true},
      {"from 3600 s by 1/12, off by 1e-10", tiny, true},
      {"gaps growing by 2e-9", drift, false},
      {"last time off by 1e-6", late, false},
      {"NaN", {0, 1, kNaN, 3}, false},
      {"descending", {3, 2, 1, 0}, true},
  };
  for (const SpacingCase &c : table)
    EXPECT_EQ(ConvTimesEquallySpaced(static_cast<int32_t>(c.times.size()), c.times.data()), c.equal)
        << c.name;
}

TEST(ConvCheckWeights, FiniteAndNotNegative) {
  const double good[] = {0, 1, 2.385, 1e300};
  EXPECT_TRUE(ConvCheckWeights(4, good));
  EXPECT_TRUE(ConvCheckWeights(0, nullptr));
  // There is no tolerance below zero: even -1e-300 is refused, while -0.0 passes because it
  // compares equal to 0.
  for (double bad : {-1.0, -1e-300, kNaN, kInf}) {
    // The bad weight stands last, so a check that looked only at the first one would miss it.
    const double w[] = {1, bad};
    EXPECT_FALSE(ConvCheckWeights(2, w)) << bad;
  }
  const double negativeZero[] = {-0.0};
  EXPECT_TRUE(ConvCheckWeights(1, negativeZero));
}

struct FitRun {
  std::vector<double> best;
  SimplexResult result;
};

// Both entry points get the same start, settings and workspace size, so their runs can be compared
// directly. With oldCall set, options and poll are not passed on.
FitRun RunFit(const ModelArrays &d, const ConvCostOptions *options, const ConvFitPoll *poll,
              double tolerance, bool oldCall = false) {
  ConvModel model = d.Model();
  SimplexSettings settings;
  ConvFitDefaultSettings(&settings);
  settings.coordinateTolerance = tolerance;
  settings.valueTolerance = tolerance;
  // Leaves the runs with tolerance 1e-13 room to end by converging, which their test requires, and
  // not at the cap.
  settings.evaluationCap = 20000;
  std::vector<double> workspace(
      static_cast<size_t>(ConvFitWorkspaceDoubles(3, model.sampleCount, model.frameCount)));
  const double start[] = {0.2, 0.1, 0.1};
  FitRun run;
  run.best.assign(3, kNaN);
  if (oldCall)
    ConvFitOne(&model, start, 3, &settings, workspace.data(), run.best.data(), &run.result);
  else
    ConvFitOneWith(&model, options, poll, nullptr, start, 3, &settings, workspace.data(),
                   run.best.data(), &run.result);
  return run;
}

// Frame values of the model itself at p, through the direct form.
ModelArrays FitData(const std::vector<double> &p) {
  ModelArrays d = MakeData(300, 0.5, 0.0);
  Curves c = CurvesOf(d, nullptr, p);
  // The measured values become the model's own frame means, so the direct cost at p is 0 and the
  // fit has a known answer.
  d.measured = c.means;
  return d;
}

TEST(ConvFitOneWith, NullOptionsGiveConvFitOneBits) {
  ModelArrays d = FitData({0.3, 0.1, 0.05});
  FitRun old = RunFit(d, nullptr, nullptr, 1.0, true);
  FitRun with = RunFit(d, nullptr, nullptr, 1.0);
  // Equal bits in the best point together with an equal number of evaluations show that both calls
  // took the same steps. The coarse tolerance of 1 suffices, since the runs are compared with each
  // other and not with the truth.
  EXPECT_EQ(memcmp(old.best.data(), with.best.data(), 3 * sizeof(double)), 0);
  EXPECT_EQ(old.result.evaluations, with.result.evaluations);
  // A poll that never stops changes nothing either.
  ConvFitPoll never = {[](void *) { return false; }, nullptr};
  FitRun polled = RunFit(d, nullptr, &never, 1.0);
  EXPECT_EQ(memcmp(old.best.data(), polled.best.data(), 3 * sizeof(double)), 0);
  EXPECT_EQ(polled.result.exit, old.result.exit);
}

TEST(ConvFitOneWith, RecursiveFitWithin1e9OfTheDirectFit) {
  const std::vector<double> truth = {0.3, 0.1, 0.05};
  ModelArrays d = FitData(truth);
  ConvCostOptions recursive = Recursive();
  // Rounding differs between the two convolutions, so the searches may take different steps. Both
  // must settle far more tightly than the 1e-9 by which their results are compared.
  FitRun direct = RunFit(d, nullptr, nullptr, 1e-13);
  FitRun fast = RunFit(d, &recursive, nullptr, 1e-13);
  EXPECT_EQ(direct.result.exit, SimplexExitConverged);
  EXPECT_EQ(fast.result.exit, SimplexExitConverged);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(fast.best[i], direct.best[i], 1e-9 * fabs(direct.best[i])) << i;
    EXPECT_NEAR(direct.best[i], truth[i], 1e-6 * truth[i]) << i;
  }
}

TEST(ConvFitOneWith, APollThatStopsEndsTheFitUncomputed) {
  ModelArrays d = FitData({0.3, 0.1, 0.05});
  struct Count {
    int asked, stopAt;
  } count = {0, 10};
  // A lambda without captures converts to a plain function pointer, so the counter travels through
  // the context pointer and must outlive the fit. Calls 1 to 10 return false and the 11th returns
  // true, which is why asked ends at 11.
  ConvFitPoll poll = {[](void *context) {
                        Count *c = static_cast<Count *>(context);
                        return ++c->asked > c->stopAt;
                      },
                      &count};
  FitRun run = RunFit(d, nullptr, &poll, 1e-13);
  EXPECT_EQ(run.result.exit, SimplexExitStopped);
  // Asked before every evaluation until it said stop, then never again;
  // the engine stops within the iteration it was in (at most n+1 more).
  EXPECT_EQ(count.asked, 11);
  EXPECT_LE(run.result.evaluations, 10 + 4);
  // The caller's own stop request is honoured as well.
  int32_t stop = 1;
  // This poll never stops and the request is set before the fit begins, so a stopped exit can only
  // come from stopRequest. The settings hold its address, so the variable must live until the fit
  // returns.
  ConvFitPoll never = {[](void *) { return false; }, nullptr};
  ConvModel model = d.Model();
  SimplexSettings settings;
  ConvFitDefaultSettings(&settings);
  settings.stopRequest = &stop;
  std::vector<double> workspace(
      static_cast<size_t>(ConvFitWorkspaceDoubles(3, model.sampleCount, model.frameCount)));
  const double start[] = {0.2, 0.1, 0.1};
  double best[3];
  SimplexResult result;
  ConvFitOneWith(&model, nullptr, &never, nullptr, start, 3, &settings, workspace.data(), best,
                 &result);
  EXPECT_EQ(result.exit, SimplexExitStopped);
}

}  // namespace
