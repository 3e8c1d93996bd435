// convfit on the embedded host: the argument rules with their usage text
// and messages, refused memory, the shape of the result, repeatability, and
// a fit that recovers the parameters that made noise-free data.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <functional>
#include <vector>

#include "tests/modules/convfit/convfit_usage.h"
#include "tests/support/module_test.h"

namespace {

using namespace moduletest::names;

// Noise-free frame values of the model with parameters p, worked out here
// without the module: the sum m[i] = p0 * h * sum_j b[j] exp(-p1 t[i-j]) +
// p2 b[i] on absolute times t, and for frames that begin and end on sample
// times the trapezoid area over the frame divided by its length.
struct FitData {
  std::vector<double> times, input, starts, lengths, measured;
};

FitData MakeFitData(const double p[3], double firstTime) {
  FitData d;
  const int n = 120;
  const double h = 0.5;
  for (int i = 0; i < n; ++i) {
    double t = firstTime + h * i;
    double s = h * i;  // time since the first sample
    d.times.push_back(t);
    d.input.push_back(2000.0 * s * exp(-s / 2.0));  // values in the thousands
  }
  std::vector<double> model(n);
  for (int i = 0; i < n; ++i) {
    double sum = 0.0;
    for (int j = 0; j <= i; ++j) sum += d.input[j] * exp(-p[1] * d.times[i - j]);
    model[i] = p[0] * h * sum + p[2] * d.input[i];
  }
  // Frame edges as sample indices: short frames early, long ones late.
  const int edges[] = {0, 2, 4, 6, 8, 12, 16, 20, 30, 40, 60, 80, 100, 119};
  for (size_t f = 0; f + 1 < sizeof(edges) / sizeof(edges[0]); ++f) {
    int a = edges[f], b = edges[f + 1];
    double area = 0.0;
    for (int i = a; i < b; ++i) area += h * (model[i] + model[i + 1]) * 0.5;
    d.starts.push_back(d.times[a]);
    d.lengths.push_back(d.times[b] - d.times[a]);
    d.measured.push_back(area / (d.times[b] - d.times[a]));
  }
  return d;
}

std::vector<Array> FitArgs(const FitData &d, Array start) {
  return Args(std::move(start), Row(d.input), Row(d.times), Row(d.measured), Row(d.starts),
              Row(d.lengths));
}

// A small valid call: three samples, one frame.
std::vector<Array> SmallArgs(Array start) {
  return Args(std::move(start), Row({1, 2, 3}), Row({0, 1, 2}), Row({8.5}), Row({0}), Row({2}));
}

struct FitCase {
  const char *name;
  double truth[3];
  double start[3];
  double firstTime;
};

TEST(Convfit, RecoversTheParametersOfNoiseFreeData) {
  const std::vector<FitCase> table = {
      {"times from 0", {0.4, 0.15, 0.05}, {0.3, 0.1, 0.1}, 0.0},
      {"times from 0, slower kernel", {0.25, 0.05, 0.2}, {0.3, 0.1, 0.1}, 0.0},
      // The kernel uses the absolute times, so the data carry exp(-p1 * 3).
      {"times from 3", {0.4, 0.15, 0.05}, {0.3, 0.1, 0.1}, 3.0},
  };
  for (const FitCase &c : table) {
    FitData d = MakeFitData(c.truth, c.firstTime);
    ehost::Counts before = ehost::CurrentCounts();
    {
      std::vector<Array> inputs = FitArgs(d, Row({c.start[0], c.start[1], c.start[2]}));
      ehost::CallResult result = CallBuilt("convfit", inputs);
      ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
      EXPECT_EQ(result.printed, "") << c.name;  // no trace in any call
      ASSERT_EQ(ehost::Rows(result.out.get()), 1u) << c.name;
      ASSERT_EQ(ehost::Columns(result.out.get()), 3u) << c.name;
      std::vector<double> p = ehost::Values(result.out.get());
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(p[i], c.truth[i], 0.01 * c.truth[i]) << c.name << ", p" << i;
    }
    EXPECT_EQ(ehost::CurrentCounts().liveBlocks, before.liveBlocks) << c.name;
    EXPECT_EQ(ehost::CurrentCounts().liveArrays, before.liveArrays) << c.name;
  }
}

TEST(Convfit, TwoCallsInARowGiveTheSameBits) {
  const double truth[3] = {0.4, 0.15, 0.05};
  FitData d = MakeFitData(truth, 0.0);
  std::vector<double> first, second;
  for (std::vector<double> *out : {&first, &second}) {
    std::vector<Array> inputs = FitArgs(d, Row({0.3, 0.1, 0.1}));
    ehost::CallResult result = CallBuilt("convfit", inputs);
    ASSERT_TRUE(result.ok) << result.error;
    *out = ehost::Values(result.out.get());
  }
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(memcmp(first.data(), second.data(), 3 * sizeof(double)), 0);
}

TEST(Convfit, ThirdElementIsNeverNegative) {
  // Data made with p2 = 0 pull the fit toward negative p2, and the start
  // point is negative there itself.
  const double truth[3] = {0.4, 0.15, 0.0};
  FitData d = MakeFitData(truth, 0.0);
  std::vector<Array> inputs = FitArgs(d, Row({0.3, 0.1, -0.2}));
  ehost::CallResult result = CallBuilt("convfit", inputs);
  ASSERT_TRUE(result.ok) << result.error;
  std::vector<double> p = ehost::Values(result.out.get());
  ASSERT_EQ(p.size(), 3u);
  EXPECT_GE(p[2], 0.0);
  EXPECT_FALSE(signbit(p[2]));
}

struct ShapeCase {
  const char *name;
  std::function<std::vector<Array>()> inputs;
  int outputCount;
  size_t columns;
  bool sameStart;  // the small call's data and start point, in another shape
};

TEST(Convfit, ResultIsAlwaysARowInSlotZero) {
  const std::vector<ShapeCase> table = {
      {"row start point",
       [] {
         return SmallArgs(Row({2, 0.5, 1}));
       },
       1, 3, true},
      {"column start point",
       [] {
         return SmallArgs(Column({2, 0.5, 1}));
       },
       1, 3, true},
      {"no output requested",
       [] {
         return SmallArgs(Row({2, 0.5, 1}));
       },
       0, 3, true},
      {"column data",
       [] {
         return Args(Row({2, 0.5, 1}), Column({1, 2, 3}), Column({0, 1, 2}), Column({8.5}),
                     Column({0}), Column({2}));
       },
       1, 3, true},
      // A matrix: its longer side, 3, is n, and its first three values in
      // memory order are the start point.
      {"2-by-3 start point",
       [] {
         return SmallArgs(Matrix(2, 3, {2, 0.5, 1, 9, 9, 9}));
       },
       1, 3, true},
      {"four coordinates",
       [] {
         return SmallArgs(Row({2, 0.5, 1, 7}));
       },
       1, 4, false},
      // Frame means live in the fit's workspace: no cap on the frames.
      {"20000 frames",
       [] {
         return Args(Row({2, 0.5, 1}), Row({1, 2, 3}), Row({0, 1, 2}), Row({8.5}), Matrix(1, 20000),
                     Matrix(1, 20000, std::vector<double>(20000, 2.0)));
       },
       1, 3, false},
      {"no measured values",
       [] {
         return Args(Row({2, 0.5, 1}), Row({1, 2, 3}), Row({0, 1, 2}), Matrix(0, 0), Row({0}),
                     Row({2}));
       },
       1, 3, false},
      {"no frames",
       [] {
         return Args(Row({2, 0.5, 1}), Row({1, 2, 3}), Row({0, 1, 2}), Matrix(0, 0), Matrix(0, 0),
                     Matrix(0, 0));
       },
       1, 3, false},
      {"more input samples than times",
       [] {
         return Args(Row({2, 0.5, 1}), Row({1, 2, 3, 4}), Row({0, 1}), Row({8.5}), Row({0}),
                     Row({2, 5}));
       },
       1, 3, false},
  };
  std::vector<double> reference;
  for (const ShapeCase &c : table) {
    ehost::Counts before = ehost::CurrentCounts();
    {
      std::vector<Array> inputs = c.inputs();
      ehost::CallResult result = CallBuilt("convfit", inputs, c.outputCount);
      ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
      EXPECT_EQ(result.printed, "") << c.name;
      ASSERT_NE(result.out, nullptr) << c.name;
      EXPECT_EQ(ehost::Rows(result.out.get()), 1u) << c.name;
      EXPECT_EQ(ehost::Columns(result.out.get()), c.columns) << c.name;
      std::vector<double> p = ehost::Values(result.out.get());
      EXPECT_GE(p[2], 0.0) << c.name;
      // The same data and start give the same point whatever the shapes.
      if (c.sameStart) {
        if (reference.empty()) reference = p;
        EXPECT_EQ(p, reference) << c.name;
      }
    }
    EXPECT_EQ(ehost::CurrentCounts().liveBlocks, before.liveBlocks) << c.name;
    EXPECT_EQ(ehost::CurrentCounts().liveArrays, before.liveArrays) << c.name;
  }
}

using moduletest::ErrorCase;

TEST(Convfit, RejectedCallsPrintTheUsageAndTheirMessage) {
  auto start = [] { return Row({2, 0.5, 1}); };
  const std::vector<ErrorCase> table = {
      {"no inputs", [] { return std::vector<Array>(); }, "Incorrect number of arguments."},
      {"five inputs",
       [&] {
         return Args(start(), Row({1, 2, 3}), Row({0, 1, 2}), Row({8.5}), Row({0}));
       },
       "Incorrect number of arguments."},
      {"eight inputs",
       [&] {
         return Args(start(), Row({1, 2, 3}), Row({0, 1, 2}), Row({8.5}), Row({0}), Row({2}),
                     Matrix(0, 0), Row({0}));
       },
       "Incorrect number of arguments."},
      // A seventh input is the options: a struct or [].
      {"seven inputs, the seventh a number",
       [&] {
         return Args(start(), Row({1, 2, 3}), Row({0, 1, 2}), Row({8.5}), Row({0}), Row({2}),
                     Row({0}));
       },
       "Options (input 7) must be a 1-by-1 struct, as optimset makes it, or []."},
      {"two-element start point",
       [] {
         return SmallArgs(Row({2, 0.5}));
       },
       "Start point must hold at least three values (p0, p1, p2)."},
      // An empty array holds no values, whatever its other side says.
      {"0-by-3 start point", [] { return SmallArgs(Matrix(0, 3)); },
       "Start point must hold at least three values (p0, p1, p2)."},
      {"one sample time",
       [&] { return Args(start(), Row({1}), Row({0}), Row({8.5}), Row({0}), Row({2})); },
       "Sample times must hold at least two values."},
      {"3-by-0 sample times",
       [&] {
         return Args(start(), Row({1, 2, 3}), Matrix(3, 0), Row({8.5}), Row({0}), Row({2}));
       },
       "Sample times must hold at least two values."},
      {"fewer input samples than times",
       [&] {
         return Args(start(), Row({1, 2}), Row({0, 1, 2}), Row({8.5}), Row({0}), Row({2}));
       },
       "Input samples must hold one value for each sample time."},
      {"fewer frame lengths than starts",
       [&] {
         return Args(start(), Row({1, 2, 3}), Row({0, 1, 2}), Row({8.5}), Row({0, 1}), Row({2}));
       },
       "Frame lengths must hold one value for each frame start."},
      {"empty frame lengths",
       [&] {
         return Args(start(), Row({1, 2, 3}), Row({0, 1, 2}), Row({8.5}), Row({0}), Matrix(1, 0));
       },
       "Frame lengths must hold one value for each frame start."},
      {"more measured values than frames",
       [&] {
         return Args(start(), Row({1, 2, 3}), Row({0, 1, 2}), Row({8.5, 1}), Row({0}), Row({2}));
       },
       "Measured values must not outnumber the frames."},
  };
  moduletest::ExpectRejected("convfit", table, kUsage);
}

TEST(Convfit, ArgumentsThatAreNotRealDoubleArraysAreRejectedUnread) {
  const auto kinds = moduletest::NotRealDoubleKinds(1, 3);
  const char *messages[6] = {
      "Start point must be a real double array.",  "Input samples must be a real double array.",
      "Sample times must be a real double array.", "Measured values must be a real double array.",
      "Frame starts must be a real double array.", "Frame lengths must be a real double array.",
  };
  for (size_t kind = 0; kind < kinds.size(); ++kind) {
    for (int position = 0; position < 6; ++position) {
      std::vector<Array> inputs = SmallArgs(Row({2, 0.5, 1}));
      inputs[position] = kinds[kind]();
      ehost::CallResult result = CallBuilt("convfit", inputs);
      EXPECT_FALSE(result.ok) << "kind " << kind << " at " << position;
      EXPECT_EQ(result.error, messages[position]) << "kind " << kind << " at " << position;
      EXPECT_EQ(result.printed, kUsage) << "kind " << kind << " at " << position;
    }
  }
}

TEST(Convfit, RefusedMemoryEndsTheCallWithoutUsage) {
  // Every allocation of a call in turn: the table and its rows, the scratch
  // vectors of the first evaluations, the best-point vector, the engine's
  // trial vectors, and scratch vectors deep into the fit.
  std::vector<long> limits;
  for (long k = 0; k <= 30; ++k) limits.push_back(k);
  limits.push_back(101);
  limits.push_back(400);
  for (long successes : limits) {
    ehost::Counts before = ehost::CurrentCounts();
    {
      std::vector<Array> inputs = SmallArgs(Row({2, 0.5, 1}));
      ehost::LimitAllocations(successes);
      ehost::CallResult result = CallBuilt("convfit", inputs);
      ehost::LimitAllocations(-1);
      if (result.ok) continue;
      EXPECT_EQ(result.error, "Out of memory!") << successes;
      EXPECT_EQ(result.printed, "") << successes;
      EXPECT_EQ(result.out, nullptr) << successes;
    }
    EXPECT_EQ(ehost::CurrentCounts().liveBlocks, before.liveBlocks) << successes;
    EXPECT_EQ(ehost::CurrentCounts().liveArrays, before.liveArrays) << successes;
  }
}

}  // namespace
