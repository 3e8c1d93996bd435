// LaneCosts against the scalar cost, bit for bit, lane by lane: on every
// path the processor has, at one lane, a middle count and the most, with
// and without null lanes, on a table of models that covers the frame
// plan's and the fallback's cases, in both convolution forms.
#include "kernel/lanes/lane_cost.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <limits>
#include <string>
#include <vector>

#include "kernel/convolution/conv_fit.h"
#include "kernel/convolution/conv_model.h"

using namespace curvetools;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const double kGuard = -7.25;

uint64_t Bits(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Which convolution forms a case runs in: the recursive one only on
// equally spaced times.
enum Forms { BothForms, DirectOnly };

struct LaneCase {
  const char *name;
  std::vector<double> times, input, starts, lengths, measured, weights;  // no weights: empty
  std::vector<std::vector<double>> points;  // lane l starts from points[l % size]
  Forms forms;
};

std::vector<double> Spaced(int32_t n, double first, double step) {
  std::vector<double> t(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) t[static_cast<size_t>(i)] = first + step * i;
  return t;
}

// An input curve that rises and falls, as a blood curve does.
std::vector<double> Input(const std::vector<double> &t) {
  std::vector<double> b(t.size());
  for (size_t i = 0; i < t.size(); ++i)
    b[i] = 1000.0 * (t[i] / 2.0) * exp(1.0 - t[i] / 2.0) + 50.0 * exp(-t[i] / 30.0);
  return b;
}

// Frames that lengthen with time over 0 .. end, short ones first.
void PetFrames(int32_t frames, double end, std::vector<double> *starts,
               std::vector<double> *lengths) {
  starts->clear();
  lengths->clear();
  for (int32_t f = 0; f < frames; ++f) {
    const double a = end * (f / double(frames)) * (f / double(frames));
    const double b = end * ((f + 1) / double(frames)) * ((f + 1) / double(frames));
    starts->push_back(a);
    lengths->push_back(b - a);
  }
}

// Frame values of a fit's size with a wobble, so that costs are neither 0
// nor huge.
std::vector<double> Measured(int32_t frames, double scale) {
  std::vector<double> y;
  for (int32_t f = 0; f < frames; ++f)
    y.push_back(scale * (1.0 + 0.3 * sin(1.7 * f)) / (1 + 0.05 * f));
  return y;
}

const std::vector<std::vector<double>> kTypicalPoints = {
    {0.3, 0.1, 0.05}, {0.12, 0.02, 0.0}, {0.55, 0.29, 0.09}, {1.0, 0.0, 0.0}, {0.2, 1.5, 0.01}};

// The fit's usual layout: 200 samples 0.3 apart, 28 frames that lengthen
// with time over them, values near a fit's.
LaneCase Pet(const char *name, std::vector<std::vector<double>> points) {
  LaneCase c;
  c.name = name;
  c.times = Spaced(200, 0.0, 0.3);
  c.input = Input(c.times);
  PetFrames(28, c.times.back() * 0.999, &c.starts, &c.lengths);
  c.measured = Measured(28, 40.0);
  c.points = points;
  c.forms = BothForms;
  return c;
}

// Any times and frames, the usual points and values.
LaneCase Frames(const char *name, std::vector<double> times, std::vector<double> starts,
                std::vector<double> lengths, Forms forms) {
  LaneCase c;
  c.name = name;
  c.times = times;
  c.input = Input(times);
  c.starts = starts;
  c.lengths = lengths;
  c.measured = Measured(static_cast<int32_t>(starts.size()), 30.0);
  c.points = kTypicalPoints;
  c.forms = forms;
  return c;
}

std::vector<LaneCase> Cases() {
  std::vector<LaneCase> cases;
  cases.push_back(Pet("noise", kTypicalPoints));

  LaneCase weighted = Pet("weights with weight-0 NaN frames", kTypicalPoints);
  for (int32_t f = 0; f < 28; ++f) weighted.weights.push_back(0.25 + 0.125 * (f % 5));
  weighted.weights[3] = 0.0;  // not read: its value may be a NaN
  weighted.measured[3] = kNaN;
  weighted.weights[20] = -0.0;
  weighted.measured[20] = kNaN;
  cases.push_back(weighted);

  LaneCase nanFrame = Pet("NaN measured frame", kTypicalPoints);
  nanFrame.measured[5] = kNaN;
  cases.push_back(nanFrame);

  // Frames of every shape on times 1, 1.5, ... 15.5 (absolute, not from 0).
  cases.push_back(Frames("frames in any order, overlapping, outside, zero-width, NaN bounds",
                         Spaced(30, 1.0, 0.5),
                         {10.0, 2.0, 3.1, -5.0, 15.5, 20.0, 4.0, 4.0, 1.0, 6.0, 12.25, 2.6, kNaN,
                          3.0, -1.0, 14.0, 7.75, 7.8, 5.0, -kInf, 9.0, 1.2, 1.0},
                         {3.0, 1.0, 0.2, 2.0, 1.0, 1.0, 0.0, 2.0, 14.5, -1.0, 0.5, 0.3, 1.0, kNaN,
                          30.0, 10.0, 0.05, 0.1, 0.5, 3.0, kInf, 0.0, 0.25},
                         BothForms));
  // Frames that share their ends: one's stop is the next one's start.
  cases.push_back(Frames("frames end to end", Spaced(40, 0.0, 1.0),
                         {0.0, 0.5, 1.5, 3.0, 5.0, 8.0, 12.0, 17.0, 23.0, 30.0},
                         {0.5, 1.0, 1.5, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.5}, BothForms));
  LaneCase fewer = Pet("fewer measured values than frames", kTypicalPoints);
  fewer.measured.resize(20);  // only the measured frames count
  cases.push_back(fewer);

  cases.push_back(Pet("negative p2, clamped in place",
                      {{0.3, 0.1, -0.5}, {0.2, 0.05, -1e-300}, {0.1, 0.1, -0.0}}));
  // Curves that hold Inf or NaN: the means are the scalar path's.
  cases.push_back(Pet("huge rates of either sign", {{0.3, -5000.0, 0.05},
                                                     {0.3, 1e6, 0.05},
                                                     {0.3, -1e300, 0.0},
                                                     {0.3, 0.1, 0.05},
                                                     {0.3, -2400.0, 0.01},
                                                     {kInf, 0.1, 0.0}}));
  cases.push_back(Pet("overflowing cost", {{1e300, 0.1, 0.0},
                                           {0.3, 0.1, 1e306},
                                           {1e200, -1.0, 1e200},
                                           {0.3, 0.1, 0.05}}));
  cases.push_back(Pet("NaN point",
                      {{kNaN, 0.1, 0.0}, {0.3, kNaN, 0.05}, {0.3, 0.1, kNaN}, {0.3, 0.1, 0.05}}));
  cases.push_back(Frames("two samples", {0.0, 2.0}, {0.0, 1.0, 0.5}, {2.0, 0.5, 3.0}, BothForms));
  LaneCase none = Pet("no measured values", kTypicalPoints);
  none.measured.clear();
  cases.push_back(none);

  // Uneven times for the direct form: repeats, and times out of order.
  cases.push_back(Frames("uneven times with repeats",
                         {0.0, 0.5, 0.5, 1.25, 2.0, 2.0, 2.0, 3.5, 4.0, 6.0, 7.0, 9.5},
                         {0.0, 0.5, 1.0, 2.0, 2.0, 3.0, 0.25, 5.0},
                         {0.5, 1.5, 1.0, 0.0, 1.5, 6.5, 9.0, 4.5}, DirectOnly));
  cases.push_back(Frames("times out of order", {0.0, 1.0, 3.0, 2.0, 4.0, 5.0, 7.0, 6.0},
                         {0.0, 2.5, 1.0}, {3.0, 2.0, 5.0}, DirectOnly));

  // NaN and infinite input samples: every lane's curve holds them.
  for (double bad : {kNaN, kInf}) {
    LaneCase c = Pet(isnan(bad) ? "NaN input sample" : "infinite input sample", kTypicalPoints);
    c.input[150] = bad;
    cases.push_back(c);
  }

  // Frames that end before the curve does, so the lanes leave its last
  // samples out, with a NaN input past the frames, where no mean reads
  // it; a weight-0 frame over the curve's end that must not draw it in;
  // and lanes that fall back (huge rates) on the shortened curve.
  LaneCase shortFrames = Pet("frames ending before the curve, NaN input past them",
                             {{0.3, 0.1, 0.05}, {0.3, -5000.0, 0.05}, {0.3, 1e6, 0.05},
                              {0.55, 0.29, 0.09}, {kInf, 0.1, 0.0}});
  PetFrames(28, shortFrames.times.back() * 0.7, &shortFrames.starts, &shortFrames.lengths);
  shortFrames.input[185] = kNaN;
  cases.push_back(shortFrames);
  LaneCase overEnd = shortFrames;
  overEnd.name = "and a weight-0 frame over the curve's end";
  overEnd.starts.push_back(40.0);
  overEnd.lengths.push_back(30.0);
  overEnd.measured.push_back(kNaN);
  overEnd.weights.assign(overEnd.starts.size(), 1.0);
  overEnd.weights.back() = 0.0;
  cases.push_back(overEnd);
  return cases;
}

struct Run {
  LanePath path;
  int32_t lanes;
  bool nullLanes;  // every third lane (from lane 1) null
  ConvConvolution convolution;
};

// LaneCosts of the case against the scalar cost of each lane's point.
void Check(const LaneCase &c, const Run &run) {
  ConvModel model = {c.times.data(),
                     c.input.data(),
                     static_cast<int32_t>(c.times.size()),
                     static_cast<int32_t>(c.starts.size()),
                     static_cast<int32_t>(c.measured.size()),
                     c.starts.data(),
                     c.lengths.data(),
                     nullptr};
  ConvCostOptions options;
  ConvCostDefaultOptions(&options);
  options.convolution = run.convolution;
  options.weights = c.weights.empty() ? nullptr : c.weights.data();

  const int64_t planDoubles = LanePlanDoubles(&model);
  std::vector<double> storage(static_cast<size_t>(planDoubles) + 3, kGuard);
  LanePlan plan;
  LanePlanBuild(&model, &options, storage.data(), &plan);
  for (size_t i = static_cast<size_t>(planDoubles); i < storage.size(); ++i)
    ASSERT_EQ(storage[i], kGuard) << "plan storage written past its size";

  const size_t lanes = static_cast<size_t>(run.lanes);
  std::vector<std::vector<double>> points(lanes), measured(lanes), expected(lanes);
  std::vector<double *> pointers(lanes);
  std::vector<const double *> measuredPointers(lanes);
  for (size_t l = 0; l < lanes; ++l) {
    points[l] = c.points[l % c.points.size()];
    points[l].push_back(123.0);  // a fourth coordinate, never touched
    if (l >= c.points.size() && isfinite(points[l][0])) points[l][0] *= 1.0 + 0.01 * l;
    measured[l] = c.measured;
    for (size_t i = 0; i < measured[l].size(); ++i) measured[l][i] *= 1.0 + 0.003 * (l % 7);
    const bool null = run.nullLanes && l % 3 == 1;
    pointers[l] = null ? nullptr : points[l].data();
    measuredPointers[l] = null ? nullptr : measured[l].data();
  }

  // The scalar cost of each lane, on a copy of its point.
  std::vector<double> reference(lanes);
  std::vector<double> scalarScratch(
      static_cast<size_t>(ConvCostScratchDoubles(model.sampleCount, model.frameCount)));
  for (size_t l = 0; l < lanes; ++l) {
    expected[l] = points[l];
    ConvModel laneModel = model;
    laneModel.measuredValues = measured[l].data();
    ConvOptionsCost cost = {&laneModel, scalarScratch.data(), &options};
    reference[l] = ConvModelCostWithOptions(expected[l].data(), &cost);
  }

  // Scratch one double off the vectors' alignment, with a guard after it.
  const int64_t scratchDoubles = LaneCostScratchDoubles(&model, run.lanes);
  std::vector<double> scratch(static_cast<size_t>(scratchDoubles) + 4, kGuard);
  std::vector<double> costs(lanes, kGuard);
  LaneCosts(run.path, &plan, run.lanes, pointers.data(), measuredPointers.data(),
            scratch.data() + 1, costs.data());
  for (size_t i = static_cast<size_t>(scratchDoubles) + 1; i < scratch.size(); ++i)
    ASSERT_EQ(scratch[i], kGuard) << "scratch written past its size";
  // Again on the scratch as the first call left it, the points clamped.
  std::vector<double> again(lanes, kGuard);
  LaneCosts(run.path, &plan, run.lanes, pointers.data(), measuredPointers.data(),
            scratch.data() + 1, again.data());

  for (size_t l = 0; l < lanes; ++l) {
    SCOPED_TRACE("lane " + std::to_string(l));
    if (pointers[l] == nullptr) {
      EXPECT_EQ(Bits(costs[l]), Bits(kGuard)) << "a null lane's cost was written";
      EXPECT_EQ(Bits(points[l][2]), Bits(c.points[l % c.points.size()][2]));
      continue;
    }
    EXPECT_EQ(Bits(costs[l]), Bits(reference[l]))
        << std::hexfloat << costs[l] << " against " << reference[l];
    EXPECT_EQ(Bits(again[l]), Bits(reference[l])) << "on used scratch";
    for (size_t k = 0; k < points[l].size(); ++k)
      EXPECT_EQ(Bits(points[l][k]), Bits(expected[l][k])) << "coordinate " << k;
  }
}

class LaneCostsOnPath : public ::testing::TestWithParam<LanePath> {};

TEST_P(LaneCostsOnPath, ScalarCostBitForBit) {
  const LanePath path = GetParam();
  if (!LanePathAvailable(path))
    GTEST_SKIP() << "the " << LanePathName(path) << " path cannot run on this processor";
  const int32_t most = LaneCountMax(path);
  const int32_t counts[] = {1, most / 2 + 1, most};
  for (const LaneCase &c : Cases()) {
    for (int32_t lanes : counts) {
      for (bool nullLanes : {false, true}) {
        for (ConvConvolution convolution : {ConvConvolutionDirect, ConvConvolutionRecursive}) {
          if (convolution == ConvConvolutionRecursive && c.forms == DirectOnly) continue;
          SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(lanes) + " lanes" +
                       (nullLanes ? " with null lanes" : "") +
                       (convolution == ConvConvolutionRecursive ? ", recursive" : ", direct"));
          Check(c, {path, lanes, nullLanes, convolution});
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, LaneCostsOnPath,
                         ::testing::Values(LanePlain, LaneSse2, LaneAvx2, LaneAvx512),
                         [](const ::testing::TestParamInfo<LanePath> &info) {
                           return std::string(LanePathName(info.param));
                         });

TEST(LanePaths, NamesCountsAndTheWidest) {
  EXPECT_STREQ(LanePathName(LanePlain), "plain");
  EXPECT_STREQ(LanePathName(LaneSse2), "sse2");
  EXPECT_STREQ(LanePathName(LaneAvx2), "avx2");
  EXPECT_STREQ(LanePathName(LaneAvx512), "avx512");
  EXPECT_STREQ(LanePathName(static_cast<LanePath>(9)), "unknown");
  EXPECT_TRUE(LanePathAvailable(LanePlain));
  EXPECT_TRUE(LanePathAvailable(LaneWidestPath()));
  for (LanePath path : {LanePlain, LaneSse2, LaneAvx2, LaneAvx512})
    EXPECT_GE(LaneCountMax(path), 1);
  EXPECT_GE(LaneCountMax(LaneAvx512), 16);
  EXPECT_LE(LaneCountMax(LaneAvx512), 32);
  EXPECT_GE(LaneCountMax(LaneAvx2), 8);
  EXPECT_LE(LaneCountMax(LaneAvx2), 16);
  EXPECT_GE(LaneCountMax(LaneSse2), 4);
  EXPECT_LE(LaneCountMax(LaneSse2), 8);
}

}  // namespace
