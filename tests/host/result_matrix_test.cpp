// NewResultMatrix (host/result_matrix.h): a result that fits is a zeroed
// matrix of its shape; one whose bytes overflow, exceed PTRDIFF_MAX or are
// refused by malloc ends the call with the module's identifier and message,
// before the host is asked, leaving nothing behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/embedded/embedded_host.h"
#include "host/result_matrix.h"

using namespace curvetools;

#if defined(__SANITIZE_ADDRESS__)
// The refused sizes below pass the sanitizer's limit: it should then return
// a null pointer as malloc does, not end the program.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

const ModuleError kTestOutOfMemory = {"curvetools:test:outOfMemory", "Out of memory for the test."};

TEST(NewResultMatrix, AResultThatFitsIsAZeroedMatrixOfItsShape) {
  const size_t shapes[][2] = {{3, 4}, {1, 1}, {0, 5}, {7, 0}, {0, 0}};
  for (const auto &shape : shapes) {
    ehost::CallResult result = ehost::RunInCall([&] {
      mxArray *array = NewResultMatrix(shape[0], shape[1], kTestOutOfMemory);
      EXPECT_EQ(mxGetM(array), shape[0]);
      EXPECT_EQ(mxGetN(array), shape[1]);
      for (size_t i = 0; i < shape[0] * shape[1]; ++i) EXPECT_EQ(mxGetPr(array)[i], 0.0);
    });
    EXPECT_TRUE(result.ok) << shape[0] << " by " << shape[1] << ": " << result.error;
  }
}

TEST(NewResultMatrix, ASizeThatCannotBeHadEndsTheCallWithTheModulesError) {
  const size_t half = SIZE_MAX / 2 + 1;
  struct Size {
    const char *name;
    size_t rows, columns;
  };
  const Size sizes[] = {
      {"the element count overflows", half, 4},
      {"the bytes overflow", SIZE_MAX / 16, 3},
      {"the bytes pass PTRDIFF_MAX", size_t{1} << 30, size_t{1} << 30},
      {"malloc refuses the block", size_t{1} << 24, size_t{1} << 26},  // 2^53 bytes
      {"2^31 - 1 curves of 2^16 frames", size_t{1} << 16, INT32_MAX},
  };
  for (const Size &size : sizes) {
    ehost::Counts before = ehost::CurrentCounts();
    bool made = false;
    ehost::CallResult result = ehost::RunInCall([&] {
      NewResultMatrix(size.rows, size.columns, kTestOutOfMemory);
      made = true;
    });
    EXPECT_FALSE(result.ok) << size.name;
    EXPECT_FALSE(made) << size.name;
    EXPECT_EQ(result.errorId, "curvetools:test:outOfMemory") << size.name;
    EXPECT_EQ(result.error, "Out of memory for the test.") << size.name;
    EXPECT_EQ(result.printed, "") << size.name;
    EXPECT_EQ(ehost::CurrentCounts().liveBlocks, before.liveBlocks) << size.name;
    EXPECT_EQ(ehost::CurrentCounts().liveArrays, before.liveArrays) << size.name;
  }
}

TEST(ResultFits, AtTheLimit) {
  const size_t most = static_cast<size_t>(PTRDIFF_MAX) / sizeof(double);
  EXPECT_TRUE(ResultFits(0, SIZE_MAX));
  EXPECT_TRUE(ResultFits(most, 1));
  EXPECT_FALSE(ResultFits(most + 1, 1));
  EXPECT_TRUE(ResultFits(size_t{1} << 30, size_t{1} << 29));
  EXPECT_FALSE(ResultFits(size_t{1} << 30, size_t{1} << 30));
  EXPECT_FALSE(ResultFits(INT32_MAX, INT32_MAX));  // the most frames by curves
}

}  // namespace
