// Frame means over curves with NaN samples: a frame whose mean depends on a
// NaN sample (inside it, or one that an end interpolates from or lies on)
// gets a NaN, not MissingValue; a frame whose inner samples and ends'
// neighbours are finite gets its own mean, whatever lies beyond; frames past
// the curve keep the rule of the covered part.  Every case on every path,
// one curve and several, and through IntOneFrame; then the cases side by
// side in a list long enough for the vector stream, against the plain path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/kernel/frame_mean_expect.h"
#include "tests/support/bits.h"
#include "kernel/frames.h"

using namespace curvetools;

namespace {

using testbits::kNaN;
using testbits::SameBits;

const double kInf = std::numeric_limits<double>::infinity();
using framemean::ExpectMean;
using framemean::kAnyNaN;
using framemean::kMissing;

struct NaNCase {
  const char *name;
  std::vector<double> x, y;
  double start, length, mean;
};

// x = 0 .. 5 with a NaN at 2 (the curve), and curves with a NaN at
// the first and at the last sample.  Every value below is exact.
const std::vector<double> kX6 = {0, 1, 2, 3, 4, 5}, kY6 = {1, 2, kNaN, 4, 5, 6};
const std::vector<double> kX4 = {0, 1, 2, 3};
const std::vector<double> kNaNFirst = {kNaN, 2, 3, 4}, kNaNLast = {1, 2, 3, kNaN};

const std::vector<NaNCase> &Cases() {
  static const std::vector<NaNCase> table = {
      // The three frames: the NaN used to be dropped as an end
      // outside the curve, and the clean frame lost its start.
      {"stop on the NaN sample", kX6, kY6, 0, 2, kAnyNaN},
      {"start on the NaN sample", kX6, kY6, 2, 2, kAnyNaN},
      {"start on a finite sample after the NaN", kX6, kY6, 3, 1, 4.5},
      {"NaN inside the frame", kX6, kY6, 0.5, 3, kAnyNaN},
      {"NaN as the start's left neighbour", kX6, kY6, 2.5, 1, kAnyNaN},
      {"NaN as the start's right neighbour", kX6, kY6, 1.5, 0.25, kAnyNaN},
      {"NaN as the stop's right neighbour", kX6, kY6, 0.5, 1, kAnyNaN},
      {"no inner sample, both ends next to the NaN", kX6, kY6, 2.25, 0.5, kAnyNaN},
      {"start on a finite sample, inner samples after", kX6, kY6, 3, 1.5,
       (1 * (4 + 5) * 0.5 + 0.5 * (5 + 5.5) * 0.5) / 1.5},
      {"start on a finite sample, stop on the last", kX6, kY6, 3, 2,
       (1 * (4 + 5) * 0.5 + 1 * (5 + 6) * 0.5) / 2},
      {"stop on a finite sample before the NaN", kX6, kY6, 0, 1, 1.5},
      {"no inner sample, stop on a finite sample before the NaN", kX6, kY6, 0.5, 0.5, 1.75},
      {"zero length on a finite sample after the NaN", kX6, kY6, 3, 0, kAnyNaN},
      {"no inner sample, the NaN beyond the start", kX6, kY6, 3.25, 0.5, 4.5},
      // Past the curve: the covered part's mean, with its NaN or without.
      {"past the end, no NaN", kX6, kY6, 4.5, 10, (0.5 * (5.5 + 6) * 0.5) / 0.5},
      {"past the end, start on a finite sample after the NaN", kX4, kNaNFirst, 1, 10,
       (1 * (2 + 3) * 0.5 + 1 * (3 + 4) * 0.5) / 2},
      {"past the end, NaN last sample inside", kX4, kNaNLast, 1.5, 10, kAnyNaN},
      {"past the end, start on the NaN last sample", kX4, kNaNLast, 3, 10, kMissing},
      {"past the start, no NaN", kX6, kY6, -5, 5.5, (0.5 * (1 + 1.5) * 0.5) / 0.5},
      {"past the start, NaN first sample inside", kX4, kNaNFirst, -5, 6, kAnyNaN},
      {"past the start, stop on a finite sample before the NaN", kX4, kNaNLast, -5, 7,
       (1 * (1 + 2) * 0.5 + 1 * (2 + 3) * 0.5) / 2},
      {"past both ends with a NaN", kX6, kY6, -5, 20, kAnyNaN},
      {"stop on the NaN last sample", kX4, kNaNLast, 2, 1, kAnyNaN},
      {"start on the NaN first sample", kX4, kNaNFirst, 0, 1, kAnyNaN},
      // Infinite samples are no NaN: an end that they make a NaN is still
      // dropped, as before.
      {"stop between an infinite and a finite sample", kX4, {1, kInf, 3, 4}, 0.5, 1, kInf},
  };
  return table;
}

std::vector<FramesPath> AvailablePaths() {
  std::vector<FramesPath> paths;
  for (FramesPath path : {FramesPlain, FramesAvx2, FramesAvx512})
    if (FramesPathAvailable(path)) paths.push_back(path);
  return paths;
}

TEST(FramesWithNaNSamples, EveryCaseOnEveryPath) {
  const double missing = testbits::MarkedNaN();
  for (const NaNCase &c : Cases()) {
    const int32_t n = static_cast<int32_t>(c.x.size());
    for (FramesPath path : AvailablePaths()) {
      double mean = -99;
      IntAllFramesOnPath(path, n, c.x.data(), c.y.data(), 1, &c.start, &c.length, missing, &mean);
      ExpectMean(mean, c.mean, missing, std::string(c.name) + ", path " + std::to_string(path));
    }
    int32_t cursor = 0;
    double one = -99;
    bool written =
        IntOneFrame(c.x.data(), c.y.data(), n, &cursor, c.start, c.start + c.length, missing, &one);
    ExpectMean(one, c.mean, missing, std::string(c.name) + ", IntOneFrame");
    EXPECT_EQ(written, c.mean != kMissing) << c.name;
  }
}

// Several curves on the same times, as a batch holds them (one column
// each), every frame of the cases on x = 0 .. 5 in one list: each column's
// means are its curve's alone, a NaN in one curve leaves the others' means
// finite, and a frame's mean does not depend on the other frames of the list.
TEST(FramesWithNaNSamples, SeveralCurvesOnTheSameTimes) {
  const double missing = testbits::MarkedNaN();
  const std::vector<double> clean = {1, 2, 3, 4, 5, 6}, otherNaN = {1, 2, 3, 4, kNaN, 6};
  std::vector<double> columns = kY6;
  columns.insert(columns.end(), clean.begin(), clean.end());
  columns.insert(columns.end(), otherNaN.begin(), otherNaN.end());
  std::vector<const NaNCase *> cases;
  std::vector<double> starts, lengths;
  for (const NaNCase &c : Cases())
    if (c.x == kX6) {
      cases.push_back(&c);
      starts.push_back(c.start);
      lengths.push_back(c.length);
    }
  const int32_t n = 6, curves = 3, frames = static_cast<int32_t>(cases.size());
  for (FramesPath path : AvailablePaths()) {
    std::vector<double> means(static_cast<size_t>(frames) * curves, -99);
    for (int32_t k = 0; k < curves; ++k)
      IntAllFramesOnPath(path, n, kX6.data(), columns.data() + k * n, frames, starts.data(),
                         lengths.data(), missing, means.data() + k * frames);
    for (int32_t k = 0; k < curves; ++k)
      for (int32_t i = 0; i < frames; ++i) {
        const std::string what = std::string(cases[i]->name) + ", curve " + std::to_string(k) +
                                 ", path " + std::to_string(path);
        const double got = means[k * frames + i];
        double alone = -99;
        IntAllFramesOnPath(FramesPlain, n, kX6.data(), columns.data() + k * n, 1, &starts[i],
                           &lengths[i], missing, &alone);
        EXPECT_TRUE(SameBits(got, alone)) << what;
        if (k == 0) ExpectMean(got, cases[i]->mean, missing, what);
        if (k == 1 && lengths[i] != 0) {
          EXPECT_FALSE(std::isnan(got)) << what;
        }
      }
  }
}

// The cases side by side: their curves one after another, 16 apart, twelve
// times over, each with its case's frame.  Some 300 frames in ascending
// order suit the vector stream; its bits must be the plain path's.
TEST(FramesWithNaNSamples, TheVectorStreamGivesThePlainBits) {
  const double missing = testbits::MarkedNaN();
  std::vector<double> x, y, starts, lengths;
  double offset = 0;
  for (int copy = 0; copy < 12; ++copy) {
    for (const NaNCase &c : Cases()) {
      for (size_t k = 0; k < c.x.size(); ++k) {
        x.push_back(offset + c.x[k]);
        y.push_back(c.y[k]);
      }
      // Frames past a copy's ends reach into its neighbours here; kept to a
      // few samples so that the list still suits the stream.
      const double start = c.start < 0 ? -0.5 : c.start;
      const double stop = c.start + c.length > c.x.back() ? c.x.back() + 0.5 : c.start + c.length;
      starts.push_back(offset + start);
      lengths.push_back(stop - start);
      offset += 16;
    }
  }
  const int32_t n = static_cast<int32_t>(x.size()), frames = static_cast<int32_t>(starts.size());
  std::vector<double> plain(frames), other(frames);
  IntAllFramesOnPath(FramesPlain, n, x.data(), y.data(), frames, starts.data(), lengths.data(),
                     missing, plain.data());
  int32_t nanFrames = 0;
  for (double mean : plain) nanFrames += std::isnan(mean) ? 1 : 0;
  EXPECT_GT(nanFrames, frames / 4);
  EXPECT_LT(nanFrames, frames);
  for (FramesPath path : AvailablePaths()) {
    IntAllFramesOnPath(path, n, x.data(), y.data(), frames, starts.data(), lengths.data(), missing,
                       other.data());
    for (int32_t i = 0; i < frames; ++i)
      ASSERT_TRUE(SameBits(other[i], plain[i]))
          << Cases()[i % Cases().size()].name << ", path " << path << ": " << other[i] << " vs "
          << plain[i];
  }
}

}  // namespace
