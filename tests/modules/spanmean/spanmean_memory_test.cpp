// spanmean on the embedded host with a result that no memory holds: frames
// by curves from small arrays (a Y of no rows and 2^31 - 1 columns) end the
// call with curvetools:spanmean:outOfMemory before the host is asked for
// the matrix, print nothing and leave nothing behind; a batch of the same
// shape with fewer frames still runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/support/module_test.h"

#if defined(__SANITIZE_ADDRESS__)
// The refused size passes the sanitizer's limit: it should then return a
// null pointer as malloc does, not end the program.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

using namespace moduletest::names;

TEST(SpanmeanMemory, AResultTooLargeForMemoryEndsTheCallWithItsIdentifier) {
  // 2^16 frames by 2^31 - 1 curves: 2^50 bytes of means.
  const size_t frames = size_t{1} << 16;
  ehost::Counts before = ehost::CurrentCounts();
  {
    std::vector<Array> inputs = Args(Matrix(0, 1), Matrix(0, INT32_MAX),
                                     Column(std::vector<double>(frames, 0.0)),
                                     Column(std::vector<double>(frames, 1.0)));
    ehost::CallResult result = CallBuilt("spanmean", inputs);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorId, "curvetools:spanmean:outOfMemory");
    EXPECT_EQ(result.error,
              "Out of memory for the result (one mean per frame of fstart and column of Y).");
    EXPECT_EQ(result.printed, "");
  }
  EXPECT_EQ(ehost::CurrentCounts().liveBlocks, before.liveBlocks);
  EXPECT_EQ(ehost::CurrentCounts().liveArrays, before.liveArrays);
}

TEST(SpanmeanMemory, ABatchOfNoSamplesThatFitsGivesNaNForEveryFrame) {
  std::vector<Array> inputs =
      Args(Matrix(0, 1), Matrix(0, 3), Column({0, 1}), Column({1, 1}));
  ehost::CallResult result = moduletest::CallLeavingOnlyOutputs("spanmean", inputs);
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_EQ(ehost::Rows(result.out.get()), 2u);
  ASSERT_EQ(ehost::Columns(result.out.get()), 3u);
  for (double mean : ehost::Values(result.out.get())) EXPECT_TRUE(std::isnan(mean));
}

}  // namespace
