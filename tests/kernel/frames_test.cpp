// IntOneFrame and IntAllFrames: the frame cases (ends dropped, zero width,
// frames out of order, NaN bounds), the cursor and its moves back, frames with many samples,
// and bit-for-bit agreement with the trapezoid rule over an explicit point
// list built by linear searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/kernel/frame_mean_expect.h"
#include "tests/support/bits.h"
#include "kernel/frames.h"
#include "kernel/lookup.h"
#include "kernel/trapezoid.h"

using namespace curvetools;

namespace {

using testbits::kNaN;
using testbits::SameBits;
using testbits::MarkedNaN;

// The missing mark the tests pass to the frame routines.
double MissingValue = kNaN;

using framemean::ExpectMean;
using framemean::kAnyNaN;
using framemean::kMissing;

struct FramesCase {
  const char *name;
  std::vector<double> x, y, starts, lengths, means;
};

TEST(IntAllFrames, Cases) {
  MissingValue = MarkedNaN();
  const std::vector<double> x4 = {0, 1, 2, 3}, y4 = {0, 2, 0, 0};
  const std::vector<FramesCase> table = {
      {"inner sample and both ends", {0, 1, 2}, {3, 8, 15}, {0}, {2}, {8.5}},
      {"start before the curve is dropped", {0, 2}, {0, 4}, {-2}, {4}, {2}},
      {"stop after the curve is dropped", {0, 2}, {0, 4}, {1}, {5}, {3}},
      {"stop on the first sample is outside", {0, 2}, {0, 4}, {-2}, {2}, {kMissing}},
      {"frame over the whole curve", x4, y4, {-1}, {10}, {2.0 / 3.0}},
      {"start on the last sample is outside", x4, y4, {3}, {1}, {kMissing}},
      {"zero length inside gives NaN", x4, y4, {1.5}, {0}, {kAnyNaN}},
      {"sample on an end is not an inner point", x4, y4, {0}, {2}, {1}},
      {"ascending list", x4, y4, {0, 1, 2}, {1, 1, 1}, {1, 1, 0}},
      {"frame behind the cursor moves it back", x4, y4, {2, 0}, {1, 2}, {0, 1}},
      // Regression: the later frame used to skip the samples 2 and 3 that
      // the earlier frame had passed, and gave 8.5.
      {"frames out of order each see their samples",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       {0, 1, 4, 9, 16, 25, 36, 49, 64, 81, 100},
       {6, 1, 4.5, 0.5},
       {3, 3, 1, 1},
       {171.5 / 3.0, 21.5 / 3.0, (0.5 * (20.5 + 25) * 0.5 + 0.5 * (25 + 30.5) * 0.5) / 1.0,
        (0.5 * (0.5 + 1) * 0.5 + 0.5 * (1 + 2.5) * 0.5) / 1.0}},
      {"stop before start, no inner samples", x4, y4, {2.5}, {-1.5}, {1}},
      {"one sample inside gives NaN", {5}, {7}, {4}, {2}, {kAnyNaN}},
      {"one sample, start on it", {5}, {7}, {5}, {1}, {kMissing}},
      {"one sample, frame before it", {5}, {7}, {3}, {1}, {kMissing}},
      {"NaN start", x4, y4, {kNaN}, {1}, {kAnyNaN}},
      {"NaN length", x4, y4, {1}, {kNaN}, {kAnyNaN}},
      {"NaN length, start at the end", x4, y4, {3}, {kNaN}, {kMissing}},
      {"outside frames between inside ones", x4, y4, {-3, 0.5, 5, 1}, {1, 1, 1, 1},
       {kMissing, (0.5 * (1 + 2) * 0.5 + 0.5 * (2 + 1) * 0.5) / 1.0, kMissing, 1}},
      {"non-round values", {0.25, 1.5, 2.385, 4.0}, {1.5, -2.25, 3.0, 0.5}, {1.0}, {2.0},
       [] {
         // Points 1.0, 1.5, 2.385, 3.0 with interpolated ends.
         double s0 = (-2.25 - 1.5) / (1.5 - 0.25), v0 = s0 * (1.0 - 0.25) + 1.5;
         double s1 = (0.5 - 3.0) / (4.0 - 2.385), v1 = s1 * (3.0 - 2.385) + 3.0;
         double area = 0.0;
         area = area + (1.5 - 1.0) * (v0 + -2.25) * 0.5;
         area = area + (2.385 - 1.5) * (-2.25 + 3.0) * 0.5;
         area = area + (3.0 - 2.385) * (3.0 + v1) * 0.5;
         return std::vector<double>{area / (3.0 - 1.0)};
       }()},
  };
  for (const FramesCase &c : table) {
    std::vector<double> results(c.starts.size(), -99);
    IntAllFrames(static_cast<int32_t>(c.x.size()), c.x.data(), c.y.data(),
                 static_cast<int32_t>(c.starts.size()), c.starts.data(), c.lengths.data(),
                 MissingValue, results.data());
    for (size_t i = 0; i < results.size(); ++i)
      ExpectMean(results[i], c.means[i], MissingValue, std::string(c.name) + ", frame " + std::to_string(i));
  }
}

TEST(IntAllFrames, NoFramesWritesNothing) {
  const double x[] = {0, 1}, y[] = {1, 1}, starts[] = {0}, lengths[] = {1};
  double result = -99;
  IntAllFrames(2, x, y, 0, starts, lengths, MissingValue, &result);
  IntAllFrames(2, x, y, -1, starts, lengths, MissingValue, &result);
  EXPECT_EQ(result, -99);
}

TEST(IntAllFrames, CurveWithoutSamplesGivesMissingValueUnread) {
  MissingValue = MarkedNaN();
  const double starts[] = {0, kNaN, -1}, lengths[] = {1, 1, kNaN};
  double results[] = {-99, -99, -99};
  IntAllFrames(0, nullptr, nullptr, 3, starts, lengths, MissingValue, results);
  for (double r : results) EXPECT_TRUE(SameBits(r, MissingValue));
}

// Frames of any number of samples are computed; nothing is printed.
TEST(IntAllFrames, FramesWithManySamples) {
  const int32_t n = 3000;
  std::vector<double> x(n), ones(n, 1.0);
  for (int32_t k = 0; k < n; ++k) x[k] = k;
  struct Row {
    const char *name;
    const std::vector<double> &y;
    double start, length, mean;
  };
  const Row rows[] = {
      {"1021 inner samples", ones, 0.5, 1021, 1},
      {"1022 inner samples", ones, 0.5, 1022, 1},
      {"2000 inner samples", ones, 0.5, 2000, 1},
      {"the whole curve", ones, -5, 4000, 1},
      // y = x: the mean over [0.5, 2000.5] is its midpoint, exactly.
      {"rising curve", x, 0.5, 2000, 1000.5},
  };
  for (const Row &row : rows) {
    double result = -99;
    testing::internal::CaptureStdout();
    IntAllFrames(n, x.data(), row.y.data(), 1, &row.start, &row.length, MissingValue, &result);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << row.name;
    EXPECT_EQ(result, row.mean) << row.name;
  }
}

TEST(IntOneFrame, CursorAndReturnedValue) {
  MissingValue = MarkedNaN();
  const double x[] = {0, 1, 2, 3}, y[] = {0, 2, 0, 0};
  struct Step {
    const char *name;
    double start, stop;
    bool written;
    int32_t cursor;  // after the frame
  };
  // One cursor through all the steps, in order.
  const Step steps[] = {
      {"start before the curve", -1, 0.5, true, 0},
      {"start on a sample moves past it", 1, 2.5, true, 2},
      {"outside frame leaves it", -5, -1, false, 2},
      {"frame behind it moves it back", 0.5, 1, true, 1},
      {"NaN start leaves it", kNaN, 2, true, 1},
      {"start after the last sample", 3, 4, false, 1},
      {"start just before the last sample", 2.9, 4, true, 3},
  };
  int32_t cursor = 0;
  for (const Step &step : steps) {
    double result = -99;
    bool written = IntOneFrame(x, y, 4, &cursor, step.start, step.stop, MissingValue, &result);
    EXPECT_EQ(written, step.written) << step.name;
    EXPECT_EQ(cursor, step.cursor) << step.name;
    if (!step.written) {
      EXPECT_TRUE(SameBits(result, MissingValue)) << step.name;
    }
  }
}

// The frame mean as first described: lookups that search from the first
// sample, the points gathered into lists (here without a size limit), then
// TrapezoidIntegral over them.
void ReferenceLookup(const double x[], const double y[], int32_t n, double q, double *out) {
  if (q < x[0] || q > x[n - 1]) {
    *out = MissingValue;
    return;
  }
  int32_t j = 0;
  while (q > x[j + 1]) j = j + 1;
  double s = (y[j + 1] - y[j]) / (x[j + 1] - x[j]);
  *out = s * (q - x[j]) + y[j];
}

bool ReferenceOneFrame(const double x[], const double y[], int32_t n, int32_t *cursor,
                       double start, double stop, double *result) {
  if (stop <= x[0] || start >= x[n - 1]) {
    *result = MissingValue;
    return false;
  }
  // A start before a sample already passed restarts the scan.
  if (*cursor > 0 && start < x[*cursor - 1]) *cursor = 0;
  while (start >= x[*cursor]) *cursor = *cursor + 1;
  int32_t last;
  if (stop > x[n - 1]) {
    last = n - 1;
  } else {
    last = *cursor;
    while (x[last] < stop) last = last + 1;
    last = last - 1;
  }
  int32_t points = last - *cursor + 3;
  std::vector<double> px(points + 1), py(points + 1);  // slot 0 unused
  px[1] = start;
  for (int32_t k = *cursor, slot = 2; k <= last; ++k, ++slot) {
    px[slot] = x[k];
    py[slot] = y[k];
  }
  px[points] = stop;
  ReferenceLookup(x, y, n, start, &py[1]);
  ReferenceLookup(x, y, n, stop, &py[points]);
  int32_t lastSlot = std::isnan(py[points]) ? points - 1 : points;
  int32_t firstSlot = std::isnan(py[1]) ? 2 : 1;
  TrapezoidIntegral(lastSlot - firstSlot + 1, &px[firstSlot], &py[firstSlot], result);
  *result = *result / (px[lastSlot] - px[firstSlot]);
  return true;
}

// Random ascending curves with repeated abscissae; frames that start on
// samples, between them and outside the curve, of zero, negative, NaN and
// long lengths, in ascending and in random order.  Every result, returned
// value and cursor must be the reference's to the bit.
TEST(IntOneFrame, MatchesTheTrapezoidRuleOverThePointListBitForBit) {
  MissingValue = MarkedNaN();
  std::mt19937_64 random(2385);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int32_t sizes[] = {2, 3, 8, 40, 3000};
  for (int32_t n : sizes) {
    for (int round = 0; round < 12; ++round) {
      std::vector<double> x(n), y(n);
      double t = unit(random) * 10 - 5;
      for (int32_t k = 0; k < n; ++k) {
        if (k > 0 && unit(random) >= 0.15) t += unit(random) * 2;
        x[k] = t;
        y[k] = unit(random) * 20 - 10;
      }
      const double span = x[n - 1] - x[0];
      const int frames = 700;  // several batches of IntAllFrames
      std::vector<double> starts(frames), lengths(frames);
      for (int i = 0; i < frames; ++i) {
        double pick = unit(random);
        if (pick < 0.3)
          starts[i] = x[static_cast<size_t>(unit(random) * n) % n];
        else
          starts[i] = x[0] - 0.1 * span + unit(random) * 1.2 * span;
        pick = unit(random);
        if (pick < 0.1)
          lengths[i] = 0;
        else if (pick < 0.2)
          lengths[i] = -unit(random) * 0.1 * span;
        else if (pick < 0.23)
          lengths[i] = kNaN;
        else if (pick < 0.3)
          lengths[i] = unit(random) * span;
        else
          lengths[i] = unit(random) * 0.05 * span;
      }
      if (round % 2 == 0) std::sort(starts.begin(), starts.end());
      for (int i = 0; i < frames; ++i)
        if (unit(random) < 0.03) starts[i] = kNaN;

      int32_t cursor = 0, referenceCursor = 0;
      for (int i = 0; i < frames; ++i) {
        double stop = starts[i] + lengths[i];
        double got = -99, expected = -99;
        bool written =
            IntOneFrame(x.data(), y.data(), n, &cursor, starts[i], stop, MissingValue, &got);
        bool referenceWritten = ReferenceOneFrame(x.data(), y.data(), n, &referenceCursor,
                                                  starts[i], stop, &expected);
        ASSERT_EQ(written, referenceWritten) << "n " << n << " round " << round << " frame " << i;
        ASSERT_EQ(cursor, referenceCursor) << "n " << n << " round " << round << " frame " << i;
        ASSERT_TRUE(SameBits(got, expected))
            << "n " << n << " round " << round << " frame " << i << " [" << starts[i] << ", "
            << stop << "]: " << got << " vs " << expected;
      }

      // IntAllFrames is that loop from a cursor of 0.
      std::vector<double> all(frames), one(frames);
      IntAllFrames(n, x.data(), y.data(), frames, starts.data(), lengths.data(), MissingValue,
                   all.data());
      int32_t fresh = 0;
      for (int i = 0; i < frames; ++i)
        ReferenceOneFrame(x.data(), y.data(), n, &fresh, starts[i], starts[i] + lengths[i], &one[i]);
      for (int i = 0; i < frames; ++i)
        ASSERT_TRUE(SameBits(all[i], one[i])) << "n " << n << " round " << round << " frame " << i;
    }
  }
}

// Every path gives the plain path's bits, on frame lists that suit the
// vector stream (ascending, back to back or with gaps) and on those that
// make it fall back (overlapping, out of order, long frames, frames past
// the curve's ends), with NaN and infinite values among the samples, and
// frames whose ends lie on sample times next to NaN samples.
TEST(IntAllFramesOnPath, EveryPathGivesThePlainBits) {
  MissingValue = MarkedNaN();
  std::mt19937_64 random(977);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int32_t n = 4000;
  std::vector<double> x(n), y(n);
  double t = 0;
  for (int32_t k = 0; k < n; ++k) {
    t += 0.5 + unit(random);
    x[k] = t;
    y[k] = unit(random) - 0.5;
  }
  std::vector<double> odd = y;
  odd[1200] = kNaN;
  odd[2500] = std::numeric_limits<double>::infinity();
  odd[2600] = -0.0;
  // NaN samples here and there, in runs, and at both ends of the curve.
  std::vector<double> holes = y;
  for (int32_t k = 0; k < n; k += 23 + k % 17) holes[k] = kNaN;
  for (int32_t k = 3000; k < 3010; ++k) holes[k] = kNaN;
  holes[n - 1] = kNaN;
  struct Layout {
    const char *name;
    double meanSamples, gapShare, backShare;  // frame length, gaps, steps back
    bool onSamples = false;  // frames start and stop on sample times
  };
  const Layout layouts[] = {
      {"back to back", 10, 0, 0},   {"with gaps", 10, 0.5, 0},   {"short frames", 1.5, 0.3, 0},
      {"overlapping", 10, 0, 0.5},  {"long frames", 400, 0.2, 0}, {"out of order", 8, 0.3, 0.1},
      {"on samples", 6, 0.3, 0, true},
  };
  for (const Layout &layout : layouts) {
    for (const std::vector<double> *values : {&y, &odd, &holes}) {
      std::vector<double> starts, lengths;
      double start = x[0] - 20;  // the first frames start before the curve
      while (start < x[n - 1] + 20) {
        double length = layout.meanSamples * 2 * unit(random);
        if (layout.onSamples && start >= x[0] && start + length <= x[n - 1]) {
          // The first sample at or after each end.
          start = *std::lower_bound(x.begin(), x.end(), start);
          length = *std::lower_bound(x.begin(), x.end(), start + length) - start;
        }
        starts.push_back(start);
        lengths.push_back(unit(random) < 0.02 ? 0.0 : length);
        double step = length;
        if (unit(random) < layout.gapShare) step += layout.meanSamples * unit(random);
        if (unit(random) < layout.backShare) step = -step * unit(random);
        start += step;
      }
      const int32_t frames = static_cast<int32_t>(starts.size());
      std::vector<double> plain(frames), other(frames);
      IntAllFramesOnPath(FramesPlain, n, x.data(), values->data(), frames, starts.data(),
                         lengths.data(), MissingValue, plain.data());
      for (FramesPath path : {FramesAvx2, FramesAvx512}) {
        if (!FramesPathAvailable(path)) continue;
        IntAllFramesOnPath(path, n, x.data(), values->data(), frames, starts.data(),
                           lengths.data(), MissingValue, other.data());
        for (int32_t i = 0; i < frames; ++i)
          ASSERT_TRUE(SameBits(other[i], plain[i]))
              << layout.name << ", path " << path << ", frame " << i << ": " << other[i]
              << " vs " << plain[i];
      }
    }
  }
}

}  // namespace
