// The batch fit's request: the layouts a curve source and its results may
// have (Octave's frames x curves, NumPy's curves x frames, an offsets list
// in any order) give the bits of the plain layout; skipping a curve that
// has a non-finite frame gives what fitting it gives; two batches that
// claim from one counter fit every curve once; and the one check and the
// option rules, each value's verdict.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "tests/support/bits.h"
#include "tests/support/curve_set.h"
#include "parallel/batch/fit_batch.h"
#include "parallel/batch/fit_rules.h"

using namespace curvetools;

namespace {

using curveset::CurveSet;
using testbits::SameBits;

// The start of each curve in Plain's requests. It lives at namespace scope because a returned
// request still points at it.
const double kShared[3] = {0.3, 0.1, 0.05};

// The results FitAll collects for a comparison. The exit is kept twice, as an integer and as a
// double in exitValue, since the request has a separate target for each form.
struct Out {
  std::vector<double> x, fval, exitValue;
  std::vector<int32_t> exit, evaluations;
};

// The base request that the tests alter: contiguous curves, one shared start and default options.
// It sets no result targets, so FitAll or the test must add them, and s must outlive it.
FitRequest Plain(const CurveSet &s, int32_t threads) {
  FitRequest r;
  FitRequestDefaults(&r);
  r.model = {s.times.data(), s.input.data(), s.samples, s.frames, s.frames, s.starts.data(),
             s.lengths.data(), nullptr};
  r.n = 3;
  r.start = {kShared, 0, 1};
  r.curves = {s.measured.data(), s.curves, 1, s.frames, nullptr};
  r.threads = threads;
  return r;
}

// Runs r with results curves x 3 (curve k's coordinate j at k + j * curves);
// the slot order of the source is k, whatever its layout.
Out FitAll(FitRequest r) {
  // The request comes by value, so the result pointers set here stay in the copy and a test can
  // run its own request again with one thing changed.
  const int32_t curves = r.curves.count;
  Out o;
  // The fills are marks for slots that were not written, so a curve left out cannot pass for a
  // fitted one.
  o.x.assign(static_cast<size_t>(curves) * 3, -1.0);
  o.fval.assign(static_cast<size_t>(curves), -1.0);
  o.exitValue.assign(static_cast<size_t>(curves), -9.0);
  o.exit.assign(static_cast<size_t>(curves), 99);
  o.evaluations.assign(static_cast<size_t>(curves), -1);
  r.results.x = o.x.data();
  r.results.curveStride = 1;
  r.results.coordinateStride = curves;
  r.results.fval = o.fval.data();
  r.results.exitFlag = o.exit.data();
  r.results.exitValue = o.exitValue.data();
  r.results.evaluations = o.evaluations.data();
  EXPECT_EQ(FitCheckRequest(&r), FitRuleGood);
  // Filled with 7.0 instead of zeros, so a fit that read its workspace before writing it would not
  // find zeros there by luck.
  std::vector<double> workspace(static_cast<size_t>(FitBatchWorkspaceTotal(&r)), 7.0);
  ParallelOutcome outcome;
  EXPECT_TRUE(FitBatch(&r, workspace.data(), &outcome));
  // One call must fit all the curves, so this helper does not suit a batch that shares a claim
  // counter with another.
  EXPECT_EQ(outcome.done, curves);
  return o;
}

// x and fval can be NaN and are compared by bits; the exits are ordinary numbers, so == will do.
// With counts false the evaluations are left out, for a run that skips curves and so spends none
// on them.
void ExpectSame(const Out &a, const Out &b, const char *what, bool counts = true) {
  ASSERT_EQ(a.x.size(), b.x.size()) << what;
  for (size_t i = 0; i < a.x.size(); ++i) ASSERT_TRUE(SameBits(a.x[i], b.x[i])) << what << ", x " << i;
  for (size_t k = 0; k < a.fval.size(); ++k) {
    ASSERT_TRUE(SameBits(a.fval[k], b.fval[k])) << what << ", curve " << k;
    ASSERT_EQ(a.exit[k], b.exit[k]) << what << ", curve " << k;
    ASSERT_EQ(a.exitValue[k], b.exitValue[k]) << what << ", curve " << k;
    if (counts) {
      ASSERT_EQ(a.evaluations[k], b.evaluations[k]) << what << ", curve " << k;
    }
  }
}

// s with NaN, Inf and overflowing frames in some curves, and a NaN in a
// frame that the weights leave out.
CurveSet Spoilt(int32_t curves) {
  // The loops overlap and their order matters. In curve 35 the NaN of frame 3 is overwritten by
  // 1e300, and the last loop then puts a NaN in frame 10. Curve 3 has only the NaN in frame 10, so
  // whether it can be fitted depends on the weights.
  CurveSet s = curveset::MakeCurveSet(curves, 60, 12, 77);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int32_t k = 0; k < s.curves; k += 5) s.measured[k * s.frames + 3] = nan;
  for (int32_t k = 1; k < s.curves; k += 7) s.measured[k * s.frames + 7] = INFINITY;
  for (int32_t k = 2; k < s.curves; k += 11)
    for (int32_t f = 0; f < s.frames; ++f) s.measured[k * s.frames + f] = 1e300;
  for (int32_t k = 3; k < s.curves; k += 4) s.measured[k * s.frames + 10] = nan;  // weight 0 below
  return s;
}

TEST(FitRequest, EveryLayoutOfTheCurvesGivesThePlainBits) {
  const CurveSet s = Spoilt(BATCH_TEST_CURVES / 5);
  // The reference runs on one thread with contiguous curves. The spoilt curves are part of it, so
  // the layouts must also agree on curves that have no fit.
  const Out plain = FitAll(Plain(s, 1));
  // The transpose, frame f of curve k at f * curves + k: a C-order NumPy
  // frames x curves array, or curves x frames read with its strides.
  std::vector<double> transposed(s.measured.size());
  // The products are formed as size_t so that a large set cannot overflow 32-bit arithmetic.
  for (int32_t k = 0; k < s.curves; ++k)
    for (int32_t f = 0; f < s.frames; ++f)
      transposed[static_cast<size_t>(f) * s.curves + k] = s.measured[static_cast<size_t>(k) * s.frames + f];
  // An offsets list: the curves spread in reverse order over a wider array.
  const int64_t gap = 5;
  // The gaps hold 1e9, a finite value far from the data: a read at a wrong offset would change the
  // fit instead of passing unnoticed.
  std::vector<double> spread(static_cast<size_t>(s.curves) * (s.frames + gap), 1e9);
  std::vector<int64_t> offsets(static_cast<size_t>(s.curves));
  for (int32_t k = 0; k < s.curves; ++k) {
    // Each curve takes 12 frames plus a gap of 5, so starts are 17 apart. With 10 curves, curve 9
    // starts at 2 and curve 0 at 9 * 17 + 2 = 155, ending at 166 within the 170 elements.
    offsets[k] = int64_t{s.curves - 1 - k} * (s.frames + gap) + 2;
    for (int32_t f = 0; f < s.frames; ++f) {
      spread[offsets[k] + f] = s.measured[static_cast<size_t>(k) * s.frames + f];
    }
  }
  for (int32_t threads : {1, 3}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads");
    FitRequest numpy = Plain(s, threads);
    // The strides change places with the plain layout: the next frame is s.curves elements on, the
    // next curve 1 element on.
    numpy.curves = {transposed.data(), s.curves, s.curves, 1, nullptr};
    ExpectSame(plain, FitAll(numpy), "curves x frames");
    FitRequest listed = Plain(s, threads);
    // The curve stride is 0 because the offsets say where each curve starts; the frame stride of 1
    // still leads from frame to frame.
    listed.curves = {spread.data(), s.curves, 1, 0, offsets.data()};
    ExpectSame(plain, FitAll(listed), "offsets");
    FitRequest both = Plain(s, threads);
    std::vector<int64_t> columns(static_cast<size_t>(s.curves));
    // Curve k starts at element k of the transposed array, and its later frames follow at steps of
    // s.curves, so offsets and a wide frame stride are used together.
    for (int32_t k = 0; k < s.curves; ++k) columns[k] = k;
    both.curves = {transposed.data(), s.curves, s.curves, 0, columns.data()};
    ExpectSame(plain, FitAll(both), "offsets into curves x frames");
  }
}

TEST(FitRequest, SkippingANonFiniteCurveGivesWhatItsFitGives) {
  CurveSet s = Spoilt(BATCH_TEST_CURVES / 5);
  std::vector<double> weights(static_cast<size_t>(s.frames), 1.0);
  // Frame 10 is the one in which Spoilt puts a NaN meant to be ignored. In the weighted round such
  // a NaN alone must not get a curve skipped; in the unweighted round it counts like any other.
  weights[10] = 0;
  for (bool weighted : {false, true}) {
    SCOPED_TRACE(weighted ? "weighted" : "unweighted");
    FitRequest fitted = Plain(s, 3);
    if (weighted) fitted.cost.weights = weights.data();
    const Out all = FitAll(fitted);
    // Copied from the fitted request, so the two runs differ in this one flag.
    FitRequest skipping = fitted;
    skipping.skipNonFinite = true;
    const Out skipped = FitAll(skipping);
    // x, fval and the exitflag are the same; only the skipped fits' counts
    // (0 evaluations) tell them apart.
    ExpectSame(all, skipped, "skipNonFinite", false);
    int32_t noValue = 0;
    for (int32_t k = 0; k < s.curves; ++k) {
      // A curve that did get a value must have been fitted in both runs, so here the evaluation
      // counts must agree as well.
      if (all.exit[k] != SimplexExitNoValue) {
        EXPECT_EQ(all.evaluations[k], skipped.evaluations[k]) << k;
        continue;
      }
      ++noValue;
      EXPECT_EQ(all.exitValue[k], -1) << k;
      // x[k] is coordinate 0 of curve k. The other coordinates were already compared between the
      // two runs above.
      EXPECT_TRUE(std::isnan(all.fval[k]) && std::isnan(all.x[k])) << k;
    }
    // Makes sure that the set did hold curves without a value; otherwise the checks in the loop
    // would have proved nothing.
    EXPECT_GT(noValue, 0);
  }
}

// Two FitBatch calls run the same request at once and share its claim counter and result arrays.
// That works without a lock around the results because a curve is claimed by one taker only, so no
// slot has two writers.
TEST(FitRequest, TwoBatchesClaimingFromOneCounterFitEveryCurveOnce) {
  const CurveSet s = curveset::MakeCurveSet(BATCH_TEST_CURVES / 2, 60, 12, 9);
  const Out plain = FitAll(Plain(s, 1));
  Out shared;
  shared.x.assign(plain.x.size(), -1.0);
  shared.fval.assign(plain.fval.size(), -1.0);
  shared.exitValue.assign(plain.fval.size(), -9.0);
  shared.exit.assign(plain.fval.size(), 99);
  shared.evaluations.assign(plain.fval.size(), -1);
  FitClaim claim = {0, 0, 7};
  FitRequest r = Plain(s, 2);
  r.claim = &claim;
  // The strides are those of FitAll, so the result can be compared with plain directly. The last
  // three nulls leave the iterations, model curves and frame means unrequested.
  r.results = {shared.x.data(), 1, s.curves, shared.fval.data(), shared.exit.data(),
               shared.exitValue.data(), shared.evaluations.data(), nullptr, nullptr, nullptr};
  ASSERT_EQ(FitCheckRequest(&r), FitRuleGood);
  // Two takers at once, as an MPI rank 0's threads and its messages are.
  std::vector<double> first(static_cast<size_t>(FitBatchWorkspaceTotal(&r)));
  // Each call needs a workspace and an outcome of its own; only the claim and the results may be
  // shared.
  std::vector<double> second(first.size());
  ParallelOutcome a, b;
  std::thread other([&] { FitBatch(&r, second.data(), &b); });
  FitBatch(&r, first.data(), &a);
  // The join must come before b and the shared results are read, since the other thread writes
  // them until it ends.
  other.join();
  EXPECT_EQ(a.status, ParallelDone);
  EXPECT_EQ(b.status, ParallelDone);
  // How the curves split between the two calls depends on timing, so only the sum is fixed. A
  // curve fitted twice would push it above s.curves, and one left out would keep it below.
  EXPECT_EQ(a.done + b.done, s.curves);
  EXPECT_EQ(FitClaimDone(&claim), s.curves);
  EXPECT_GE(FitClaimNext(&claim, 0), s.curves);
  ExpectSame(plain, shared, "claimed");
}

TEST(FitRequest, TheOneCheckNamesTheFirstBrokenRule) {
  const CurveSet s = curveset::MakeCurveSet(3, 40, 9, 3);
  std::vector<double> uneven = s.times;
  uneven[5] += 1e-3;
  std::vector<double> negative(static_cast<size_t>(s.frames), 1.0);
  negative[2] = -1;
  double x[9];
  // Each row makes a valid request break one rule. The lambdas capture nothing, so that they
  // convert to a plain function pointer, and therefore get the uneven times and the negative
  // weights as arguments.
  struct Case {
    const char *name;
    void (*change)(FitRequest *, const std::vector<double> &, const std::vector<double> &);
    FitRule rule;
  };
  const Case table[] = {
      {"as it is", [](FitRequest *, const std::vector<double> &, const std::vector<double> &) {}, FitRuleGood},
      {"two parameters", [](FitRequest *r, const std::vector<double> &, const std::vector<double> &) { r->n = 2; },
       FitRuleBadCounts},
      {"negative TolX",
       [](FitRequest *r, const std::vector<double> &, const std::vector<double> &) { r->settings.coordinateTolerance = -1; },
       FitRuleBadTolerance},
      {"NaN TolFun",
       [](FitRequest *r, const std::vector<double> &, const std::vector<double> &) { r->settings.valueTolerance = NAN; },
       FitRuleBadTolerance},
      {"no evaluation",
       [](FitRequest *r, const std::vector<double> &, const std::vector<double> &) { r->settings.evaluationCap = 0; },
       FitRuleBadCount},
      {"1025 threads", [](FitRequest *r, const std::vector<double> &, const std::vector<double> &) { r->threads = 1025; },
       FitRuleBadThreads},
      {"recursive on uneven times",
       [](FitRequest *r, const std::vector<double> &t, const std::vector<double> &) {
         // Both changes are needed for this verdict: the uneven times are refused here together
         // with the recursive form, which wants equal steps.
         r->model.sampleTimes = t.data();
         r->cost.convolution = ConvConvolutionRecursive;
       },
       FitRuleNotEquallySpaced},
      {"a negative weight",
       [](FitRequest *r, const std::vector<double> &, const std::vector<double> &w) { r->cost.weights = w.data(); },
       FitRuleBadWeights},
      {"frame stride 0", [](FitRequest *r, const std::vector<double> &, const std::vector<double> &) { r->curves.frameStride = 0; },
       FitRuleBadStrides},
  };
  for (const Case &c : table) {
    // A new request for each row, so one row's change cannot leak into the next. The first row
    // changes nothing and shows that the base passes, which ties each refusal to its own change.
    FitRequest r = Plain(s, 1);
    r.results.x = x;
    c.change(&r, uneven, negative);
    EXPECT_EQ(FitCheckRequest(&r), c.rule) << c.name;
  }
}

// These rules judge single option values before they are put in a request. A NaN tolerance means
// the default here, whereas FitCheckRequest refuses a NaN already in the settings.
TEST(FitRules, EachValueHasOneVerdict) {
  const double nan = NAN, inf = INFINITY;
  struct Case {
    FitRule (*rule)(double);
    double value;
    FitRule verdict;
  };
  const Case table[] = {
      {FitCheckTolerance, -1e-300, FitRuleBadTolerance}, {FitCheckTolerance, -inf, FitRuleBadTolerance},
      {FitCheckTolerance, 0, FitRuleGood},               {FitCheckTolerance, inf, FitRuleGood},
      {FitCheckTolerance, nan, FitRuleDefault},          {FitCheckCount, 0, FitRuleBadCount},
      {FitCheckCount, 1.5, FitRuleBadCount},             {FitCheckCount, -3, FitRuleBadCount},
      {FitCheckCount, nan, FitRuleBadCount},             {FitCheckCount, 1, FitRuleGood},
      {FitCheckCount, inf, FitRuleGood},                 {FitCheckThreads, 0, FitRuleBadThreads},
      {FitCheckThreads, 1, FitRuleGood},                 {FitCheckThreads, 1024, FitRuleGood},
      {FitCheckThreads, 1025, FitRuleBadThreads},        {FitCheckThreads, 5000, FitRuleBadThreads},
      {FitCheckThreads, 2.5, FitRuleBadThreads},         {FitCheckThreads, nan, FitRuleBadThreads},
      {FitCheckThreads, inf, FitRuleBadThreads},
  };
  for (const Case &c : table) EXPECT_EQ(c.rule(c.value), c.verdict) << c.value;
  // Inf and counts too large for an int32_t both become INT32_MAX: 3e9 is above 2147483647.
  // Smaller counts such as 600 pass through unchanged.
  EXPECT_EQ(FitCountValue(inf), INT32_MAX);
  EXPECT_EQ(FitCountValue(3e9), INT32_MAX);
  EXPECT_EQ(FitCountValue(600), 600);
  // Starts as the direct form, so the check after the call shows that the accepted name really
  // changed it. Names are matched with their case, which is why Direct with a capital is refused.
  ConvConvolution form = ConvConvolutionDirect;
  EXPECT_EQ(FitCheckConvolution("recursive", &form), FitRuleGood);
  EXPECT_EQ(form, ConvConvolutionRecursive);
  EXPECT_EQ(FitCheckConvolution("Direct", &form), FitRuleBadConvolution);
  EXPECT_EQ(FitMaxThreads, 1024);
  // The wording is fixed to the letter, so a changed message must be changed here too. The 1024 in
  // this text has to agree with FitMaxThreads above.
  EXPECT_STREQ(FitRuleText(FitRuleBadThreads), "a whole number from 1 to 1024");
  EXPECT_STREQ(FitRuleText(FitRuleBadTolerance), "a number >= 0 (NaN: the default)");
  EXPECT_STREQ(FitRuleText(FitRuleBadCount), "a whole number >= 1, or Inf for no cap");
  EXPECT_STREQ(FitRuleText(FitRuleBadConvolution), "'direct' or 'recursive'");
}

}  // namespace
