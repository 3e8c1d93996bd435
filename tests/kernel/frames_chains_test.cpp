// IntAllFrames in batches whose second half is scanned beside the first,
// from a state guessed for it and then checked: layouts where the guess
// holds and layouts where it does not (abscissae that step back, frames
// out of order, a NaN bound, a frame outside the curve or one of no length
// where the halves meet, frames past the curve's end within a batch), in
// several batches of frames.  Every path must give, bit for bit, what
// IntOneFrame gives frame after frame with one shared cursor.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "tests/support/bits.h"
#include "kernel/frames.h"

using namespace curvetools;

namespace {

using testbits::kNaN;
using testbits::SameBits;

// A batch holds 1024 frames; its second half starts at frame 512.
const int32_t kFrames = 2600;  // two whole batches and a part of 552 (halves meet at 275)
const int32_t kJoins[] = {511, 1535, 2323};

struct Curve {
  std::vector<double> x, y, starts, lengths;
};

// Samples with steps of 0.5 .. 1.5 and frames of about ten samples with
// gaps of up to five, in order, over the whole curve.
Curve Regular(std::mt19937_64 &random) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Curve c;
  const int32_t n = 34000;
  double t = 0;
  for (int32_t k = 0; k < n; ++k) {
    t += 0.5 + unit(random);
    c.x.push_back(t);
    c.y.push_back(unit(random) - 0.5);
  }
  double start = c.x[0] + 0.3;
  for (int32_t i = 0; i < kFrames; ++i) {
    const double length = 2 + 16 * unit(random);
    c.starts.push_back(start);
    c.lengths.push_back(length);
    start += length + 5 * unit(random);
  }
  return c;
}

struct ChainCase {
  const char *name;
  std::function<void(Curve &, std::mt19937_64 &)> change;  // of the regular layout
};

const ChainCase kCases[] = {
    {"ascending frames with gaps", [](Curve &, std::mt19937_64 &) {}},
    {"abscissae that step back here and there",
     [](Curve &c, std::mt19937_64 &) {
       for (size_t k = 40; k < c.x.size(); k += 97) c.x[k] -= 2.5;
     }},
    // The walk stops at the high sample for good (no later start passes it);
    // a search by value for the second half's start goes past it.
    {"a sample far above the others before the halves meet",
     [](Curve &c, std::mt19937_64 &) { c.x[12 * kJoins[0] - 30] = 1e9; }},
    // The first half's last frame then lies on both runs of samples: the
    // walk finds it on the first, a search by value may find the second.
    {"abscissae that fall back by a third of the curve",
     [](Curve &c, std::mt19937_64 &) {
       const double fall = (c.x.back() - c.x.front()) * 0.35;
       for (size_t k = c.x.size() / 3; k < c.x.size(); ++k) c.x[k] -= fall;
     }},
    {"NaN abscissae near where the halves meet",
     [](Curve &c, std::mt19937_64 &) {
       for (int32_t join : kJoins)
         for (int32_t back = 0; back < 40; back += 7) c.x[12 * join - back] = kNaN;
     }},
    {"frames out of order",
     [](Curve &c, std::mt19937_64 &random) {
       std::uniform_int_distribution<size_t> pick(0, c.starts.size() - 1);
       for (int i = 0; i < 300; ++i) std::swap(c.starts[pick(random)], c.starts[pick(random)]);
     }},
    {"NaN bounds where the halves meet",
     [](Curve &c, std::mt19937_64 &) {
       c.starts[kJoins[0]] = kNaN;
       c.lengths[kJoins[1]] = kNaN;
       c.starts[kJoins[2] + 1] = kNaN;
     }},
    {"frames outside the curve where the halves meet",
     [](Curve &c, std::mt19937_64 &) {
       c.starts[kJoins[0]] = c.x[0] - 50;
       c.starts[kJoins[1]] = c.x.back() + 1;
       c.lengths[kJoins[2]] = -(c.starts[kJoins[2]] - c.x[0]) - 1;
     }},
    {"frames of no length where the halves meet",
     [](Curve &c, std::mt19937_64 &) {
       for (int32_t join : kJoins) c.lengths[join] = 0;
       c.starts[kJoins[1]] = c.x[15000];  // on a sample
     }},
    {"frames past the curve's end within a batch",
     [](Curve &c, std::mt19937_64 &) { c.x.resize(12000), c.y.resize(12000); }},
    {"repeated abscissae, frames on samples",
     [](Curve &c, std::mt19937_64 &) {
       for (size_t k = 1; k < c.x.size(); k += 5) c.x[k] = c.x[k - 1];
       for (size_t i = 0; i < c.starts.size(); i += 3) c.starts[i] = c.x[8 * i + 1];
     }},
};

TEST(IntAllFramesOnPath, ChainsGiveTheFrameAfterFrameBits) {
  const double missing = testbits::MarkedNaN();
  for (const ChainCase &c : kCases) {
    std::mt19937_64 random(4099);
    Curve curve = Regular(random);
    c.change(curve, random);
    const int32_t n = static_cast<int32_t>(curve.x.size());
    std::vector<double> expected(kFrames), got(kFrames);
    int32_t cursor = 0;
    for (int32_t i = 0; i < kFrames; ++i)
      IntOneFrame(curve.x.data(), curve.y.data(), n, &cursor, curve.starts[i],
                  curve.starts[i] + curve.lengths[i], missing, &expected[i]);
    for (FramesPath path : {FramesPlain, FramesAvx2, FramesAvx512}) {
      if (!FramesPathAvailable(path)) {
        std::printf("path %d not on this processor: not run\n", static_cast<int>(path));
        continue;
      }
      IntAllFramesOnPath(path, n, curve.x.data(), curve.y.data(), kFrames, curve.starts.data(),
                         curve.lengths.data(), missing, got.data());
      for (int32_t i = 0; i < kFrames; ++i)
        ASSERT_TRUE(SameBits(got[i], expected[i]))
            << c.name << ", path " << path << ", frame " << i << " [" << curve.starts[i] << ", "
            << curve.starts[i] + curve.lengths[i] << "]: " << got[i] << " vs " << expected[i];
    }
  }
}

}  // namespace
