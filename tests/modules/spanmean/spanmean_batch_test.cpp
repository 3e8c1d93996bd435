// spanmean with a y of several columns, on the embedded host: every column
// of the result equals, bit for bit, the call on that column alone, at 1, 3
// and all threads (CURVETOOLS_THREADS); the shapes a batch takes and
// refuses; a malformed thread count; memory after each call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/bits.h"
#include "tests/support/curve_set.h"
#include "tests/support/module_test.h"
#include "tests/support/threads_variable.h"

namespace {

using namespace moduletest::names;
using testbits::SameBits;

const char kUsage[] = "\nUsage:\nintegrals = spanmean (ts, y, fstart, flengths)\n";

// Runs each curve through its own call first, then all curves in one call per thread setting, and
// compares the two sets of means by bits. A batch that rounded differently, mixed up columns or
// depended on the thread count would differ from the single calls.
TEST(SpanmeanBatch, EveryColumnIsItsCurveAlone) {
  const curveset::CurveSet s = curveset::MakeCurveSet(500, 200, 28, 91);
  // Curves of 200 samples: the tissue columns, repeated and shifted.
  std::vector<double> y;
  // Appends curve after curve, so y is column-major as Matrix expects: sample i of curve k lands
  // at k * samples + i. The modulo wraps shifted curves around the end of the measured values.
  for (int32_t k = 0; k < s.curves; ++k)
    for (int32_t i = 0; i < s.samples; ++i) y.push_back(s.measured[(7 * k + i) % s.measured.size()]);
  std::vector<double> starts = s.starts, lengths = s.lengths;
  // The frame starts at the last sample time, so no part of it lies between two samples.
  starts.push_back(s.times.back());  // a frame outside the curve: the host's NaN
  lengths.push_back(1.0);
  const size_t frames = starts.size();

  // Holds the single-call means curve after curve, the order in which the batch result stores its
  // columns, so one index serves both.
  std::vector<double> alone;
  for (int32_t k = 0; k < s.curves; ++k) {
    std::vector<double> column(y.begin() + k * s.samples, y.begin() + (k + 1) * s.samples);
    std::vector<Array> inputs = Args(Column(s.times), Column(column), Row(starts), Row(lengths));
    ehost::CallResult result = CallBuilt("spanmean", inputs);
    ASSERT_TRUE(result.ok) << result.error;
    std::vector<double> means = ehost::Values(result.out.get());
    alone.insert(alone.end(), means.begin(), means.end());
  }
  // The cast gives the list one element type; a bare nullptr beside string literals would not
  // compile in this loop.
  for (const char *threads : {"1", "3", static_cast<const char *>(nullptr)}) {
    SCOPED_TRACE(threads != nullptr ? threads : "all cores");
    moduletest::ThreadsVariable variable(threads);
    // Counted before the inner block, whose end destroys the inputs and the result. What is still
    // live afterwards was left behind by the call.
    ehost::Counts before = ehost::CurrentCounts();
    {
      std::vector<Array> inputs =
          Args(Column(s.times), Matrix(s.samples, s.curves, y), Row(starts), Column(lengths));
      ehost::CallResult result = CallBuilt("spanmean", inputs);
      ASSERT_TRUE(result.ok) << result.error;
      EXPECT_EQ(result.printed, "");
      // The shape is asserted, not just expected, because the loop below uses the batch's element
      // count to index the single-call means.
      ASSERT_EQ(ehost::Rows(result.out.get()), frames);
      ASSERT_EQ(ehost::Columns(result.out.get()), static_cast<size_t>(s.curves));
      std::vector<double> means = ehost::Values(result.out.get());
      for (size_t i = 0; i < means.size(); ++i)
        ASSERT_TRUE(SameBits(means[i], alone[i])) << "curve " << i / frames << ", frame " << i % frames;
    }
    EXPECT_EQ(ehost::CurrentCounts().liveBlocks, before.liveBlocks);
    EXPECT_EQ(ehost::CurrentCounts().liveArrays, before.liveArrays);
  }
}

// Inputs are a function, so each case builds its arrays only when its turn comes.
struct ShapeCase {
  const char *name;
  std::function<std::vector<Array>()> inputs;
  size_t rows, columns;
  std::vector<double> means;  // column-major; NaN matches any NaN
};

TEST(SpanmeanBatch, Shapes) {
  auto ts = [] { return Column({0, 1, 2}); };
  const double nan = testbits::kNaN;
  // In the first case, the frame from 0 to 2 over 3, 8, 15 has area 5.5 + 11.5 = 17, and 17 / 2
  // gives 8.5; the frame starting at 2 lies past the curve. With a single sample time, a row y
  // counts as three curves.
  const std::vector<ShapeCase> table = {
      {"two curves", [&] { return Args(ts(), Matrix(3, 2, {3, 8, 15, 1, 1, 1}), Row({0, 2}), Row({2, 1})); },
       2, 2, {8.5, nan, 1, nan}},
      {"no curves", [&] { return Args(ts(), Matrix(3, 0), Row({0, 2}), Row({2, 1})); }, 2, 0, {}},
      {"one sample, three curves", [] { return Args(Scalar(1), Row({4, 5, 6}), Scalar(0), Scalar(2)); },
       1, 3, {nan, nan, nan}},
      {"no samples, two curves", [] { return Args(Matrix(0, 1), Matrix(0, 2), Scalar(0), Scalar(2)); },
       1, 2, {nan, nan}},
  };
  for (const ShapeCase &c : table) {
    std::vector<Array> inputs = c.inputs();
    ehost::CallResult result = CallBuilt("spanmean", inputs);
    ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
    EXPECT_EQ(ehost::Rows(result.out.get()), c.rows) << c.name;
    EXPECT_EQ(ehost::Columns(result.out.get()), c.columns) << c.name;
    std::vector<double> means = ehost::Values(result.out.get());
    ASSERT_EQ(means.size(), c.means.size()) << c.name;
    // NaNs match whatever their payload, since only a NaN differs from itself.
    for (size_t i = 0; i < means.size(); ++i)
      EXPECT_TRUE(SameBits(means[i], c.means[i]) || (means[i] != means[i] && c.means[i] != c.means[i]))
          << c.name << ", element " << i << ": " << means[i];
  }
}

TEST(SpanmeanBatch, RefusedShapesAndThreadCounts) {
  // The 4 by 3 matrix has as many columns as there are times, yet is refused: only rows are
  // matched to times. A plain row gets the single-curve message instead.
  moduletest::ExpectRejected(
      "spanmean",
      {{"y of the wrong row count", [] { return Args(Column({0, 1, 2}), Matrix(2, 4), Scalar(0), Scalar(1)); },
        "Y must have one row per sample time (a column, or one column per curve)."},
       {"y transposed", [] { return Args(Column({0, 1, 2}), Matrix(4, 3), Scalar(0), Scalar(1)); },
        "Y must have one row per sample time (a column, or one column per curve)."},
       {"y a row", [] { return Args(Column({0, 1, 2}), Row({3, 8, 15}), Scalar(0), Scalar(1)); },
        "Y must be a column vector."}},
      kUsage);
  for (const char *bad : {"0", "eight", "-2", " 4"}) {
    moduletest::ThreadsVariable variable(bad);
    // Two columns are needed here, as a single curve would succeed despite the bad value.
    ehost::CallResult result =
        CallBuilt("spanmean", Args(Column({0, 1}), Matrix(2, 2), Scalar(0), Scalar(1)));
    EXPECT_FALSE(result.ok) << bad;
    EXPECT_EQ(result.errorId, "curvetools:spanmean:badThreadsVariable") << bad;
    // One curve runs on the calling thread and never reads the variable.
    EXPECT_TRUE(CallBuilt("spanmean", Args(Column({0, 1}), Column({1, 2}), Scalar(0), Scalar(1))).ok);
  }
}

}  // namespace
