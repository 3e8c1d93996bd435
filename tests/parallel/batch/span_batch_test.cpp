// SpanMeanBatch against IntAllFrames on each column alone, bit by bit, at
// 1, 3 and all threads; no curves, no samples, and the missing value.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/bits.h"
#include "tests/support/curve_set.h"
#include "kernel/frames.h"
#include "parallel/batch/span_batch.h"
#include "parallel/thread_count.h"

using namespace curvetools;

namespace {

using testbits::SameBits;

TEST(SpanMeanBatch, EveryColumnIsItsCurveAlone) {
  const curveset::CurveSet s = curveset::MakeCurveSet(300, 200, 28, 77);
  // Frames past both ends as well, so that the missing value shows.
  std::vector<double> starts = s.starts, lengths = s.lengths;
  starts.insert(starts.begin(), -5.0);
  lengths.insert(lengths.begin(), 2.0);
  starts.push_back(s.times.back() + 1.0);
  lengths.push_back(3.0);
  const int32_t frames = static_cast<int32_t>(starts.size());
  const double missing = testbits::MarkedNaN();
  // The tissue columns as sample values: any curves will do.
  std::vector<double> values;
  for (int32_t k = 0; k < s.curves; ++k)
    for (int32_t i = 0; i < s.samples; ++i) values.push_back(s.measured[(k + i) % s.measured.size()]);
  std::vector<double> alone(static_cast<size_t>(frames) * s.curves);
  for (int32_t k = 0; k < s.curves; ++k)
    IntAllFrames(s.samples, s.times.data(), values.data() + k * s.samples, frames, starts.data(),
                 lengths.data(), missing, alone.data() + k * frames);
  for (int32_t threads : {1, 3, UsableCores()}) {
    std::vector<double> means(alone.size(), -1.0);
    SpanBatch batch = {s.samples, s.times.data(), values.data(), s.curves, frames,
                       starts.data(), lengths.data(), missing, means.data()};
    ParallelOutcome outcome;
    EXPECT_TRUE(SpanMeanBatch(&batch, threads, nullptr, nullptr, &outcome)) << threads;
    for (size_t i = 0; i < means.size(); ++i)
      ASSERT_TRUE(SameBits(means[i], alone[i])) << threads << " threads, element " << i;
  }
}

TEST(SpanMeanBatch, NoCurvesAndNoSamples) {
  const double starts[] = {0.0, 1.0}, lengths[] = {1.0, 1.0};
  double means[6] = {-1, -1, -1, -1, -1, -1};
  SpanBatch none = {3, nullptr, nullptr, 0, 2, starts, lengths, testbits::kNaN, means};
  ParallelOutcome outcome;
  EXPECT_TRUE(SpanMeanBatch(&none, 4, nullptr, nullptr, &outcome));
  EXPECT_EQ(means[0], -1.0);
  // No samples: every frame of every curve is missing, times and values unread.
  SpanBatch empty = {0, nullptr, nullptr, 3, 2, starts, lengths, testbits::MarkedNaN(), means};
  EXPECT_TRUE(SpanMeanBatch(&empty, 2, nullptr, nullptr, &outcome));
  for (double mean : means) EXPECT_TRUE(SameBits(mean, testbits::MarkedNaN()));
}

}  // namespace
