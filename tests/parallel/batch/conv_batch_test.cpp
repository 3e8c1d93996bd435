// FitBatch (fit_batch.h) against ConvFitOneWith, curve by curve and bit by bit: 500
// curves with noise, varied shapes and NaN frames, a shared and a
// per-curve start, default and tight settings, weights and the recursive
// convolution, at 1, 3 and all threads, with the model curves at the best
// points; the optional results, small batches, and a cancellation that
// stops fits that would otherwise never end.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "tests/support/bits.h"
#include "parallel/batch/fit_batch.h"
#include "kernel/convolution/conv_fit.h"
#include "tests/support/curve_set.h"
#include "parallel/thread_count.h"

using namespace curvetools;

namespace {

using curveset::CurveSet;
using testbits::SameBits;

// Results of either route, filled by OneByOne through the single-fit call and by Batch through
// FitBatch, in one layout so that ExpectSameFits can compare them element by element. Coordinate j
// of curve k is best[k + j * curves]: with 7 curves, coordinate 1 of curve 2 is at 2 + 1 * 7 = 9.
struct Fits {
  std::vector<double> best, value;  // best: curves x n, row k = curve k
  std::vector<int32_t> exit, evaluations, iterations;
  std::vector<double> curves, means;  // the model at the best points, a column per curve
};

// The model borrows the arrays of s, so s must outlive it. The measured values stay null here:
// OneByOne points them at one curve's column, while a batch takes its curves from the request's
// own curve source.
ConvModel SharedModel(const CurveSet &s) {
  return {s.times.data(), s.input.data(), s.samples, s.frames,
          s.frames,       s.starts.data(), s.lengths.data(), nullptr};
}

// Curve by curve on this thread, each fit in a fresh workspace.
Fits OneByOne(const CurveSet &s, bool perCurve, const SimplexSettings &settings,
              const ConvCostOptions *cost = nullptr) {
  Fits f;
  const int32_t n = 3;
  f.best.resize(static_cast<size_t>(s.curves) * n);
  for (int32_t k = 0; k < s.curves; ++k) {
    ConvModel model = SharedModel(s);
    std::vector<double> measured = s.Column(k);
    model.measuredValues = measured.data();
    // Without per-curve starts these three numbers must equal the shared array in Batch, or the
    // two routes would begin at different points and their bits would differ.
    std::vector<double> start = perCurve ? s.StartOf(k) : std::vector<double>{0.3, 0.1, 0.05};
    std::vector<double> workspace(
        static_cast<size_t>(ConvFitWorkspaceDoubles(n, s.samples, s.frames)), 0.0);
    double best[3];
    SimplexResult result;
    ConvFitOneWith(&model, cost, nullptr, nullptr, start.data(), n, &settings, workspace.data(),
                   best, &result);
    std::vector<double> curve(static_cast<size_t>(s.samples)), means(static_cast<size_t>(s.frames));
    std::vector<double> scratch(static_cast<size_t>(ConvCostScratchDoubles(s.samples, s.frames)));
    // The model curve is computed with the same cost options as the fit, so a recursive
    // convolution is compared with a recursive one. This cost has its own scratch, apart from the
    // fit's workspace.
    ConvOptionsCost curveCost = {&model, scratch.data(), cost};
    ConvModelCurves(best, &curveCost, curve.data(), means.data());
    f.curves.insert(f.curves.end(), curve.begin(), curve.end());
    f.means.insert(f.means.end(), means.begin(), means.end());
    // Writes row k of the curves x n layout. The curves and means above are simply appended, which
    // puts them in curve order because k rises.
    for (int32_t j = 0; j < n; ++j) f.best[k + static_cast<size_t>(j) * s.curves] = best[j];
    f.value.push_back(result.bestValue);
    f.exit.push_back(result.exit);
    f.evaluations.push_back(result.evaluations);
    f.iterations.push_back(result.iterations);
  }
  return f;
}

// The request of a batch of s's curves as convfit lays them out: frames x
// curves, a start shared or curves x n, results curves x n.
FitRequest BatchRequest(const CurveSet &s, const double *start, bool perCurve,
                        const SimplexSettings &settings, const ConvCostOptions *cost,
                        int32_t threads, double *best) {
  // The request only points at s, start, the cost's weights and best, so all of them must stay
  // alive and unmoved until the batch has run.
  FitRequest r;
  FitRequestDefaults(&r);
  r.model = SharedModel(s);
  r.n = 3;
  // A curve stride of 0 makes each curve read the same three start values. With a start per curve,
  // coordinate j of curve k is read at k + j * s.curves, the layout of best.
  r.start = {start, perCurve ? 1 : 0, perCurve ? s.curves : 1};
  r.settings = settings;
  // With a null cost the options set by FitRequestDefaults stand, to match the null cost that
  // OneByOne hands to the single fit.
  if (cost != nullptr) r.cost = *cost;
  // Frames of one curve lie next to each other (stride 1) and curves are s.frames apart; the null
  // says that no offsets list is used.
  r.curves = {s.measured.data(), s.curves, 1, s.frames, nullptr};
  r.results.x = best;
  r.results.curveStride = 1;
  r.results.coordinateStride = s.curves;
  r.threads = threads;
  return r;
}

// The size is worked out from the request, so call this once the request is filled in, thread
// count included.
std::vector<double> Workspace(const FitRequest &r, double fill = 0.0) {
  return std::vector<double>(static_cast<size_t>(FitBatchWorkspaceTotal(&r)), fill);
}

// Runs the whole set in one FitBatch call with each optional result that Fits can hold. The return
// value is left unused; the caller judges the run by outcome and by comparing the fits.
Fits Batch(const CurveSet &s, bool perCurve, const SimplexSettings &settings,
           const ConvCostOptions *cost, int32_t threads, ParallelOutcome *outcome) {
  Fits f;
  const int32_t n = 3;
  const double shared[3] = {0.3, 0.1, 0.05};
  // The -1 and 99 fills mark slots the batch has not written, so a forgotten curve shows up as a
  // mismatch. The vectors get their full size here because the request keeps raw pointers into
  // them, which a later resize could leave dangling.
  f.best.assign(static_cast<size_t>(s.curves) * n, -1.0);
  f.value.assign(static_cast<size_t>(s.curves), -1.0);
  f.exit.assign(static_cast<size_t>(s.curves), 99);
  f.evaluations.assign(static_cast<size_t>(s.curves), -1);
  f.iterations.assign(static_cast<size_t>(s.curves), -1);
  f.curves.assign(static_cast<size_t>(s.curves) * s.samples, -1.0);
  f.means.assign(static_cast<size_t>(s.curves) * s.frames, -1.0);
  FitRequest r = BatchRequest(s, perCurve ? s.start.data() : shared, perCurve, settings, cost,
                              threads, f.best.data());
  r.results.fval = f.value.data();
  r.results.exitFlag = f.exit.data();
  r.results.evaluations = f.evaluations.data();
  r.results.iterations = f.iterations.data();
  r.results.modelCurves = f.curves.data();
  r.results.frameMeans = f.means.data();
  EXPECT_EQ(FitCheckRequest(&r), FitRuleGood);
  // Whatever the workspace held before must not matter.
  std::vector<double> workspace = Workspace(r, 1e300);
  FitBatch(&r, workspace.data(), outcome);
  return f;
}

// Values are compared by bits because NaN never equals NaN under ==, and curves without a fit hold
// NaN. A failed ASSERT leaves only this function, so the caller goes on with its next thread count
// and one mismatch is reported per call.
void ExpectSameFits(const Fits &a, const Fits &b, const char *what) {
  ASSERT_EQ(a.best.size(), b.best.size()) << what;
  for (size_t i = 0; i < a.best.size(); ++i)
    ASSERT_TRUE(SameBits(a.best[i], b.best[i])) << what << ", best element " << i;
  for (size_t k = 0; k < a.value.size(); ++k) {
    ASSERT_TRUE(SameBits(a.value[k], b.value[k])) << what << ", curve " << k;
    ASSERT_EQ(a.exit[k], b.exit[k]) << what << ", curve " << k;
    ASSERT_EQ(a.evaluations[k], b.evaluations[k]) << what << ", curve " << k;
    ASSERT_EQ(a.iterations[k], b.iterations[k]) << what << ", curve " << k;
  }
  ASSERT_EQ(a.curves.size(), b.curves.size()) << what;
  for (size_t i = 0; i < a.curves.size(); ++i)
    ASSERT_TRUE(SameBits(a.curves[i], b.curves[i])) << what << ", model curve element " << i;
  for (size_t i = 0; i < a.means.size(); ++i)
    ASSERT_TRUE(SameBits(a.means[i], b.means[i])) << what << ", frame mean element " << i;
}

TEST(FitBatch, EveryRowIsItsCurvesOneFitAtAnyThreadCount) {
  const CurveSet s = curveset::MakeCurveSet(BATCH_TEST_CURVES, 200, 28, 2385);
  SimplexSettings usual, tight;
  ConvFitDefaultSettings(&usual);
  ConvFitDefaultSettings(&tight);
  // Smaller tolerances with a cap of 1500 evaluations let the fits run on longer than the defaults
  // do, which gives a difference in rounding more steps in which to show.
  tight.coordinateTolerance = tight.valueTolerance = 1e-7;
  tight.evaluationCap = 1500;
  // Frame weights rising with time, two frames left out (weight 0).
  std::vector<double> weights;
  // Frame 0 weighs 0.5 and frame 10 weighs 1.5, while frames 4 and 9 weigh 0. The options keep
  // only a pointer to this vector, so it must not grow once it is assigned below.
  for (int32_t f = 0; f < s.frames; ++f) weights.push_back(f == 4 || f == 9 ? 0.0 : 0.5 + 0.1 * f);
  ConvCostOptions weighted;
  ConvCostDefaultOptions(&weighted);
  weighted.weights = weights.data();
  weighted.convolution = ConvConvolutionRecursive;
  struct Case {
    const char *name;
    const SimplexSettings *settings;
    bool perCurve;
    const ConvCostOptions *cost;
  };
  const Case cases[] = {{"default settings, shared start", &usual, false, nullptr},
                        {"default settings, start per curve", &usual, true, nullptr},
                        {"tight settings, start per curve", &tight, true, nullptr},
                        {"weights, recursive convolution", &tight, true, &weighted}};
  for (const Case &c : cases) {
    // The reference is computed once per case and does not depend on the thread count, so each
    // count is held to the same bits, not merely to the count before it.
    const Fits alone = OneByOne(s, c.perCurve, *c.settings, c.cost);
    for (int32_t threads : {1, 3, UsableCores()}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", " << threads << " threads");
      ParallelOutcome outcome;
      Fits batch = Batch(s, c.perCurve, *c.settings, c.cost, threads, &outcome);
      EXPECT_EQ(outcome.status, ParallelDone);
      EXPECT_EQ(outcome.done, s.curves);
      ExpectSameFits(alone, batch, c.name);
    }
  }
}

// The first 0, 1, 2 or 7 curves of one set must give the rows they have in the full set. Only x is
// requested, and the thread count goes past the number of curves, up to 16 threads for none at
// all.
TEST(FitBatch, SmallBatchesAndOptionalResults) {
  const CurveSet s = curveset::MakeCurveSet(7, 40, 9, 11);
  SimplexSettings settings;
  ConvFitDefaultSettings(&settings);
  const Fits alone = OneByOne(s, true, settings);
  for (int32_t curves : {0, 1, 2, 7}) {
    for (int32_t threads : {1, 4, 16}) {
      SCOPED_TRACE(::testing::Message() << curves << " curves, " << threads << " threads");
      CurveSet part = s;
      part.curves = curves;
      // Curves are stored one after another, so cutting the end off keeps the first ones whole.
      part.measured.resize(static_cast<size_t>(curves) * s.frames);
      part.start.clear();
      // The starts cannot be cut the same way, because their stride is the number of curves.
      // Coordinate 1 of curve 0 is at index 7 in the full set but at index 2 in a part of 2
      // curves, so the array is rebuilt coordinate by coordinate.
      for (int32_t j = 0; j < 3; ++j)
        for (int32_t k = 0; k < curves; ++k) part.start.push_back(s.start[k + j * s.curves]);
      // The extra element is a guard behind the last row, and it keeps the vector from being empty
      // when there are 0 curves.
      std::vector<double> best(static_cast<size_t>(curves) * 3 + 1, -7.0);
      FitRequest r = BatchRequest(part, part.start.data(), true, settings, nullptr, threads,
                                  best.data());
      std::vector<double> workspace = Workspace(r);
      ParallelOutcome outcome;
      EXPECT_TRUE(FitBatch(&r, workspace.data(), &outcome));
      // The two index formulas differ in their stride: the part has its own number of curves, the
      // reference the full set's 7.
      for (int32_t k = 0; k < curves; ++k)
        for (int32_t j = 0; j < 3; ++j)
          EXPECT_TRUE(SameBits(best[k + j * curves], alone.best[k + j * s.curves]))
              << "curve " << k << ", coordinate " << j;
      EXPECT_EQ(best.back(), -7.0);  // nothing written past the rows
    }
  }
}

// A curve whose cost is finite at no vertex (Inf from an overflowing
// frame, NaN from a NaN one) is no fit in a batch as alone: its row and
// value NaN, SimplexExitNoValue; the other rows are their own fits.
TEST(FitBatch, ACurveWithNoFiniteCostIsNoFitAtAnyThreadCount) {
  CurveSet s = curveset::MakeCurveSet(9, 40, 9, 11);
  // 1e300 is itself a finite number; it is the cost computed from it that overflows. This curve
  // therefore takes another way to failure than the NaN below.
  for (int32_t f = 0; f < s.frames; ++f) s.measured[2 * s.frames + f] = 1e300;  // curve 2
  s.measured[5 * s.frames + 3] = std::numeric_limits<double>::quiet_NaN();      // curve 5
  SimplexSettings settings;
  ConvFitDefaultSettings(&settings);
  const Fits alone = OneByOne(s, true, settings);
  // The reference is checked on its own first. Otherwise two routes that were wrong in the same
  // way would still agree in the comparison below.
  for (int32_t k : {2, 5}) {
    EXPECT_EQ(alone.exit[k], SimplexExitNoValue) << k;
    EXPECT_TRUE(std::isnan(alone.value[k])) << k;
    for (int32_t j = 0; j < 3; ++j) EXPECT_TRUE(std::isnan(alone.best[k + j * s.curves])) << k;
  }
  for (int32_t threads : {1, 3}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads");
    ParallelOutcome outcome;
    ExpectSameFits(alone, Batch(s, true, settings, nullptr, threads, &outcome), "no finite cost");
    EXPECT_EQ(outcome.status, ParallelDone);
  }
}

TEST(FitBatch, ChunksStayShortForLongCurves) {
  struct Case {
    int32_t curves, threads, samples, chunk;
  };
  // The expected chunk shrinks as curves get longer: 32 at 200 samples, 8 at 1000 and 1 at 5000.
  // Few curves per thread also give 1 (100 over 4 threads), and an empty batch still gets 1, not
  // 0.
  const Case table[] = {{200000, 15, 200, 32}, {200000, 1, 200, 32}, {100, 4, 200, 1},
                        {200000, 8, 1000, 8},  {200000, 8, 5000, 1}, {0, 4, 200, 1}};
  for (const Case &c : table)
    EXPECT_EQ(FitBatchChunk(c.curves, c.threads, c.samples), c.chunk)
        << c.curves << " curves, " << c.threads << " threads, " << c.samples << " samples";
}

// Fits that never converge and have no cap: only the cancellation ends them.
bool CancelAfterFirstPoll(void *context) {
  // The first call raises the count to 1 and lets the run go on; the second and later calls return
  // true. The count is a plain integer, so the polls must not come from two threads at once.
  int32_t *polls = static_cast<int32_t *>(context);
  return ++*polls > 1;
}

TEST(FitBatch, ACancellationStopsTheRunningFits) {
  const CurveSet s = curveset::MakeCurveSet(64, 60, 12, 5);
  SimplexSettings endless;
  ConvFitDefaultSettings(&endless);
  endless.evaluationCap = endless.iterationCap = INT32_MAX;
  // FitCheckRequest refuses a negative tolerance, so this test hands the request straight to
  // FitBatch without that check.
  endless.coordinateTolerance = endless.valueTolerance = -1.0;  // never met
  const int32_t threads = 4;
  std::vector<double> best(static_cast<size_t>(s.curves) * 3, -1.0);
  // 99 stands for a curve that no worker has touched, which the loop below tells apart from one
  // that was started and then stopped.
  std::vector<int32_t> exit(static_cast<size_t>(s.curves), 99);
  FitRequest r = BatchRequest(s, s.start.data(), true, endless, nullptr, threads, best.data());
  r.results.exitFlag = exit.data();
  std::vector<double> workspace = Workspace(r);
  int32_t polls = 0;
  r.stop = {CancelAfterFirstPoll, &polls};
  ParallelOutcome outcome;
  auto begun = std::chrono::steady_clock::now();
  // A batch that ignored the stop would hang here, since the time limit below is only looked at
  // after the call returns.
  EXPECT_FALSE(FitBatch(&r, workspace.data(), &outcome));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
  EXPECT_EQ(outcome.status, ParallelCancelled);
  EXPECT_EQ(outcome.done, 0);  // no fit could end on its own
  EXPECT_LT(seconds, 5.0);
  // Each curve must be either stopped or untouched. With 4 threads of, say, 2 lanes each, at most
  // 8 of the 64 may be stopped; more would mean that new curves were taken up after the
  // cancellation.
  int32_t stopped = 0;
  for (int32_t k = 0; k < s.curves; ++k) {
    if (exit[k] == SimplexExitStopped) ++stopped;
    else EXPECT_EQ(exit[k], 99) << "curve " << k << " was fitted after the cancellation";
  }
  EXPECT_GE(stopped, 1);
  EXPECT_LE(stopped, threads * FitBatchLanes(&r));  // one running fit per worker's lane
}

}  // namespace
