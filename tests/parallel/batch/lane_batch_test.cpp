// The lanes' path of FitBatch against one fit at a time, bit for bit (x,
// fval, exitflag, evaluations, iterations, model curves and frame means):
// one table of batches (noise, weights, NaN frames, a NaN frame of weight
// 0, frames out of order, caps, a start per curve, an overflowing cost,
// both convolutions, skipNonFinite, strided and scattered curves, a claim
// counter), at 1 and several threads, on every lane path this machine has
// at one lane and at the most; cancelled lane batches, and the observer's
// turns on one thread.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kernel/lanes/lane_cost.h"
#include "parallel/batch/fit_batch.h"
#include "tests/support/bits.h"
#include "tests/support/curve_set.h"

using namespace curvetools;

namespace {

using curveset::CurveSet;
using testbits::SameBits;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kShared[3] = {0.3, 0.1, 0.05};
const int32_t kLeftOut = 4;  // the frame of weight 0

// Curves 0, 1, 2, ... of the set (8 at least), with: an overflowing cost
// (curve 1), a NaN in the frame of weight 0 (curve 2), a NaN frame that
// counts (curve 4) and an Inf one (curve 6), besides the set's own noise
// and NaN frames.
CurveSet Curves(int32_t curves, bool outOfOrder) {
  if (curves < 8) curves = 8;
  CurveSet s = curveset::MakeCurveSet(curves, 200, 28, 4127);
  for (int32_t f = 0; f < s.frames; ++f) s.measured[1 * s.frames + f] = 1e300;
  s.measured[2 * s.frames + kLeftOut] = kNaN;
  s.measured[4 * s.frames + 9] = kNaN;
  s.measured[6 * s.frames + 12] = INFINITY;
  if (outOfOrder) {
    // Frame f' = the f-th of a fixed shuffle: its start, length and values.
    CurveSet t = s;
    for (int32_t f = 0; f < s.frames; ++f) {
      int32_t from = (f * 11 + 5) % s.frames;
      t.starts[f] = s.starts[from];
      t.lengths[f] = s.lengths[from];
      for (int32_t k = 0; k < s.curves; ++k) t.measured[k * s.frames + f] = s.measured[k * s.frames + from];
    }
    s = t;
  }
  return s;
}

struct Case {
  const char *name;
  ConvConvolution form;
  bool weighted, perCurve, outOfOrder, skipNonFinite, claim;
  int32_t evaluationCap, iterationCap;
  int32_t layout;  // 1: frames x curves; 0: the transpose (curves x frames); -1: scattered by offsets
};

const int32_t kNoCap = INT32_MAX;
const Case kCases[] = {
    {"direct, shared start", ConvConvolutionDirect, false, false, false, false, false, 600, kNoCap, 1},
    {"recursive, start per curve", ConvConvolutionRecursive, false, true, false, false, false, 600, kNoCap, 1},
    {"weights, direct", ConvConvolutionDirect, true, true, false, false, false, 600, kNoCap, 1},
    {"weights, recursive, frames out of order", ConvConvolutionRecursive, true, true, true, false, false, 600,
     kNoCap, 1},
    {"frames out of order, direct", ConvConvolutionDirect, false, false, true, false, false, 600, kNoCap, 1},
    {"evaluation cap 40", ConvConvolutionRecursive, false, true, false, false, false, 40, kNoCap, 1},
    {"iteration cap 9", ConvConvolutionDirect, true, false, false, false, false, 600, 9, 1},
    {"skip non-finite, transposed", ConvConvolutionRecursive, true, true, false, true, false, 600, kNoCap, 0},
    {"skip non-finite, scattered, claim counter", ConvConvolutionDirect, false, true, false, true, true, 600,
     kNoCap, -1},
    {"claim counter, recursive", ConvConvolutionRecursive, true, false, true, false, true, 600, kNoCap, 1},
};

struct Out {
  std::vector<double> x, fval, curves, means;
  std::vector<int32_t> exit, evaluations, iterations;
  ParallelOutcome outcome;
};

// The request's curves laid out as the case says, and its weights.
struct Layout {
  std::vector<double> values, weights;
  std::vector<int64_t> offsets;
};

FitRequest Request(const CurveSet &s, const Case &c, Layout *layout, int32_t threads) {
  FitRequest r;
  FitRequestDefaults(&r);
  r.model = {s.times.data(), s.input.data(), s.samples, s.frames, s.frames, s.starts.data(), s.lengths.data(),
             nullptr};
  r.n = 3;
  r.start = c.perCurve ? FitStartPoints{s.start.data(), 1, s.curves} : FitStartPoints{kShared, 0, 1};
  r.settings.evaluationCap = c.evaluationCap;
  r.settings.iterationCap = c.iterationCap;
  r.cost.convolution = c.form;
  for (int32_t f = 0; f < s.frames; ++f) layout->weights.push_back(f == kLeftOut ? 0.0 : 0.5 + 0.1 * f);
  if (c.weighted) r.cost.weights = layout->weights.data();
  r.skipNonFinite = c.skipNonFinite;
  if (c.layout == 1) {
    r.curves = {s.measured.data(), s.curves, 1, s.frames, nullptr};
  } else if (c.layout == 0) {
    // Frame f of curve k at f * curves + k.
    layout->values.resize(s.measured.size());
    for (int32_t k = 0; k < s.curves; ++k)
      for (int32_t f = 0; f < s.frames; ++f) layout->values[f * s.curves + k] = s.measured[k * s.frames + f];
    r.curves = {layout->values.data(), s.curves, s.curves, 1, nullptr};
  } else {
    // Curve k's frames at offsets[k], in reverse curve order, a gap between.
    layout->values.assign(s.measured.size() + s.curves, kNaN);
    for (int32_t k = 0; k < s.curves; ++k) {
      layout->offsets.push_back(int64_t{s.curves - 1 - k} * (s.frames + 1));
      for (int32_t f = 0; f < s.frames; ++f) layout->values[layout->offsets[k] + f] = s.measured[k * s.frames + f];
    }
    r.curves = {layout->values.data(), s.curves, 1, 0, layout->offsets.data()};
  }
  r.threads = threads;
  return r;
}

Out FitWith(FitRequest r, const FitPath &path) {
  const int32_t curves = r.curves.count;
  const int32_t samples = r.model.sampleCount, frames = r.model.frameCount;
  Out o;
  o.x.assign(static_cast<size_t>(curves) * 3, -1.0);
  o.fval.assign(static_cast<size_t>(curves), -1.0);
  o.curves.assign(static_cast<size_t>(curves) * samples, -1.0);
  o.means.assign(static_cast<size_t>(curves) * frames, -1.0);
  o.exit.assign(static_cast<size_t>(curves), 99);
  o.evaluations.assign(static_cast<size_t>(curves), -1);
  o.iterations.assign(static_cast<size_t>(curves), -1);
  r.path = path;
  r.results = {o.x.data(), 1, curves, o.fval.data(), o.exit.data(), nullptr, o.evaluations.data(),
               o.iterations.data(), o.curves.data(), o.means.data()};
  FitClaim claim = {0, 0, 3};
  if (r.claim != nullptr) r.claim = &claim;
  EXPECT_EQ(FitCheckRequest(&r), FitRuleGood);
  // Whatever the workspace held before must not matter.
  std::vector<double> workspace(static_cast<size_t>(FitBatchWorkspaceTotal(&r)), 1e300);
  EXPECT_TRUE(FitBatch(&r, workspace.data(), &o.outcome));
  EXPECT_EQ(o.outcome.done, curves);
  if (r.claim != nullptr) {
    EXPECT_EQ(FitClaimDone(&claim), curves);
  }
  return o;
}

template <class T>
void ExpectSameValues(const std::vector<T> &a, const std::vector<T> &b, const char *what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t i = 0; i < a.size(); ++i) {
    double x = a[i], y = b[i];
    ASSERT_TRUE(SameBits(x, y)) << what << " element " << i << ": " << x << " vs " << y;
  }
}

void ExpectSame(const Out &a, const Out &b) {
  const struct {
    const char *name;
    std::vector<double> Out::*values;
  } reals[] = {{"x", &Out::x}, {"fval", &Out::fval}, {"model curve", &Out::curves}, {"frame means", &Out::means}};
  const struct {
    const char *name;
    std::vector<int32_t> Out::*values;
  } counts[] = {{"exitflag", &Out::exit}, {"evaluations", &Out::evaluations}, {"iterations", &Out::iterations}};
  for (const auto &r : reals) ExpectSameValues(a.*r.values, b.*r.values, r.name);
  for (const auto &c : counts) ExpectSameValues(a.*c.values, b.*c.values, c.name);
}

const FitPath kScalar = {FitPathScalar, LanePlain, 1};

struct LanePaths : ::testing::TestWithParam<LanePath> {
  void SetUp() override {
    if (!LanePathAvailable(GetParam()))
      GTEST_SKIP() << "the " << LanePathName(GetParam()) << " lane path is not available on this machine";
  }
};

TEST_P(LanePaths, EveryBatchGivesTheSingleFitsBits) {
  const LanePath lanePath = GetParam();
  const CurveSet inOrder = Curves(BATCH_TEST_CURVES / 8, false);
  const CurveSet shuffled = Curves(BATCH_TEST_CURVES / 8, true);
  FitClaim marker = {0, 0, 1};
  for (const Case &c : kCases) {
    const CurveSet &s = c.outOfOrder ? shuffled : inOrder;
    for (int32_t threads : {1, 3}) {
      Layout layout;
      FitRequest r = Request(s, c, &layout, threads);
      if (c.claim) r.claim = &marker;  // FitWith gives each run its own counter
      const Out alone = FitWith(r, kScalar);
      for (int32_t lanes : {1, FitPathMaxLanes(lanePath)}) {
        SCOPED_TRACE(::testing::Message() << c.name << ", " << threads << " threads, " << lanes << " lanes of "
                                          << LanePathName(lanePath));
        ExpectSame(alone, FitWith(r, FitPath{FitPathLanes, lanePath, lanes}));
      }
    }
  }
}

// The table holds what it says: at the cap, no finite cost, converged.
TEST_P(LanePaths, TheTableHoldsItsCases) {
  const CurveSet s = Curves(8, false);
  Layout layout;
  const Out capped = FitWith(Request(s, kCases[5], &layout, 1), FitPath{FitPathLanes, GetParam(), 2});
  Layout plainLayout;
  const Out plain = FitWith(Request(s, kCases[0], &plainLayout, 1), FitPath{FitPathLanes, GetParam(), 2});
  EXPECT_EQ(capped.exit[0], SimplexExitCap);
  EXPECT_EQ(plain.exit[0], SimplexExitConverged);
  EXPECT_EQ(plain.exit[1], SimplexExitNoValue);  // overflow: Inf at every vertex
  EXPECT_EQ(plain.exit[4], SimplexExitNoValue);  // a NaN frame that counts
  Layout weightedLayout;
  const Out weighted = FitWith(Request(s, kCases[2], &weightedLayout, 1), FitPath{FitPathLanes, GetParam(), 2});
  EXPECT_NE(weighted.exit[2], SimplexExitNoValue);  // its NaN is in the frame of weight 0
}

// Fits that never converge and have no cap: only the cancellation ends
// them, through the stop poll between polls (several threads) or before
// every cost call (one thread).
int32_t gPollsBeforeStop;
bool StopAfterSomePolls(void *context) {
  int32_t *polls = static_cast<int32_t *>(context);
  return ++*polls > gPollsBeforeStop;
}

TEST_P(LanePaths, ACancellationStopsTheRunningLanes) {
  const CurveSet s = curveset::MakeCurveSet(64, 60, 12, 5);
  const int32_t lanes = FitPathMaxLanes(GetParam());
  for (int32_t threads : {1, 4}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads");
    Case endless = kCases[0];
    endless.evaluationCap = endless.iterationCap = kNoCap;
    Layout layout;
    FitRequest r = Request(s, endless, &layout, threads);
    r.settings.coordinateTolerance = r.settings.valueTolerance = -1.0;  // never met
    r.path = FitPath{FitPathLanes, GetParam(), lanes};
    std::vector<double> best(static_cast<size_t>(s.curves) * 3, -1.0);
    std::vector<int32_t> exit(static_cast<size_t>(s.curves), 99);
    r.results.x = best.data();
    r.results.curveStride = 1;
    r.results.coordinateStride = s.curves;
    r.results.exitFlag = exit.data();
    int32_t polls = 0;
    gPollsBeforeStop = threads == 1 ? 500 : 1;
    r.stop = {StopAfterSomePolls, &polls};
    std::vector<double> workspace(static_cast<size_t>(FitBatchWorkspaceTotal(&r)));
    ParallelOutcome outcome;
    EXPECT_FALSE(FitBatch(&r, workspace.data(), &outcome));
    EXPECT_EQ(outcome.status, ParallelCancelled);
    EXPECT_EQ(outcome.done, 0);  // no fit could end on its own
    int32_t stopped = 0;
    for (int32_t k = 0; k < s.curves; ++k) {
      if (exit[k] == SimplexExitStopped) ++stopped;
      else EXPECT_EQ(exit[k], 99) << "curve " << k << " was fitted after the cancellation";
    }
    EXPECT_GE(stopped, 1);
    EXPECT_LE(stopped, threads * lanes);  // the running fits only
    if (threads == 1) {
      EXPECT_EQ(stopped, lanes);  // every lane was running
    }
  }
}

// On one thread the lanes keep the calling thread for the whole run: the
// observer still gets its turns while they fit, with done rising.
struct Progress {
  int32_t calls = 0, finals = 0;
  int64_t lastDone = 0;
  bool rising = true;
};
void Observe(int64_t done, int64_t, bool final, void *context) {
  Progress *p = static_cast<Progress *>(context);
  ++p->calls;
  if (final) ++p->finals;
  if (done < p->lastDone) p->rising = false;
  p->lastDone = done;
}

TEST_P(LanePaths, OnOneThreadTheObserverGetsItsTurns) {
  const CurveSet s = Curves(24, false);
  Layout layout;
  FitRequest r = Request(s, kCases[0], &layout, 1);
  r.path = FitPath{FitPathLanes, GetParam(), FitPathMaxLanes(GetParam())};
  std::vector<double> best(static_cast<size_t>(s.curves) * 3);
  r.results.x = best.data();
  r.results.curveStride = 1;
  r.results.coordinateStride = s.curves;
  Progress progress;
  r.observer = {Observe, &progress};
  r.pollSeconds = 1e-9;  // every turn the loop can give
  std::vector<double> workspace(static_cast<size_t>(FitBatchWorkspaceTotal(&r)));
  ParallelOutcome outcome;
  EXPECT_TRUE(FitBatch(&r, workspace.data(), &outcome));
  EXPECT_GT(progress.calls - progress.finals, 2);
  EXPECT_EQ(progress.finals, 1);
  EXPECT_TRUE(progress.rising);
  EXPECT_EQ(progress.lastDone, s.curves);
}

INSTANTIATE_TEST_SUITE_P(Paths, LanePaths, ::testing::Values(LanePlain, LaneSse2, LaneAvx2, LaneAvx512),
                         [](const ::testing::TestParamInfo<LanePath> &info) {
                           return std::string(LanePathName(info.param));
                         });

// A request with a trace runs one fit at a time: the trace is the single fit's.
TEST(LanePathChoice, ATraceRunsOneFitAtATime) {
  const CurveSet s = Curves(3, false);
  Layout layout;
  FitRequest r = Request(s, kCases[0], &layout, 1);
  r.path = FitPath{FitPathLanes, LanePlain, 2};
  EXPECT_STREQ(FitBatchPathName(&r), "plain");
  EXPECT_EQ(FitBatchLanes(&r), 2);
  SimplexObserver observer = {[](const char *, void *) {}, nullptr};
  r.trace = &observer;
  EXPECT_STREQ(FitBatchPathName(&r), "scalar");
  EXPECT_EQ(FitBatchLanes(&r), 1);
}

}  // namespace
