// The edges of the AVX-512 path's sums, where a frame's terms are padded
// with +0.0 to a fixed count: frames of every length from no inner sample
// to past the padded count, frames that end within that count of the
// curve's last sample, a last group of fewer than eight frames, and a
// lead of -0.0.  Every path must give the plain path's bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "tests/support/bits.h"
#include "kernel/frames.h"

using namespace curvetools;

namespace {

using testbits::SameBits;

TEST(IntAllFramesOnPath, PaddedSumsAtTheirEdges) {
  const double missing = testbits::MarkedNaN();
  const int32_t n = 400;
  std::vector<double> x(n), y(n);
  for (int32_t k = 0; k < n; ++k) {
    x[k] = k + (k % 3) * 0.25;  // uneven steps
    y[k] = (k % 7) - 3.0;
  }
  // Two tiny negative samples: a frame starting just before the second has
  // a lead that rounds to -0.
  y[101] = y[102] = -1e-320;
  std::vector<double> starts, lengths;
  // Frames of 0 .. 40 inner samples, one after another, from between two
  // samples to between two others.
  double start = 0.5;
  for (int32_t inner = 0; inner <= 40; ++inner) {
    starts.push_back(start);
    lengths.push_back(inner + 0.5);
    start += inner + 1.5;
    if (start > x[n - 1] - 60) start = 0.5 + inner;  // wrap: frames out of order too
  }
  // Frames ending 1 .. 20 samples before the curve's end, and past it.
  for (int32_t before = 20; before >= -2; --before) {
    starts.push_back(x[n - 1] - before - 6.5);
    lengths.push_back(6.0);
  }
  starts.push_back(x[102] - 1e-5);  // the lead of -0
  lengths.push_back(3.0);
  // 41 + 23 + 1 = 65 frames: enough for the long-list path, and a last
  // group of one.
  const int32_t frames = static_cast<int32_t>(starts.size());
  ASSERT_EQ(frames % 8, 1);
  std::vector<double> plain(frames), other(frames);
  IntAllFramesOnPath(FramesPlain, n, x.data(), y.data(), frames, starts.data(), lengths.data(),
                     missing, plain.data());
  for (FramesPath path : {FramesAvx2, FramesAvx512}) {
    if (!FramesPathAvailable(path)) {
      std::printf("path %d not on this processor: not run\n", static_cast<int>(path));
      continue;
    }
    IntAllFramesOnPath(path, n, x.data(), y.data(), frames, starts.data(), lengths.data(),
                       missing, other.data());
    for (int32_t i = 0; i < frames; ++i)
      EXPECT_TRUE(SameBits(other[i], plain[i]))
          << "path " << path << ", frame " << i << " [" << starts[i] << ", "
          << starts[i] + lengths[i] << "]: " << other[i] << " vs " << plain[i];
  }
}

}  // namespace
