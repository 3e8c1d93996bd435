// ParseThreadCount, ResolveThreadCount with CURVETOOLS_THREADS set, unset and
// malformed, and UsableCores following the affinity mask.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE  // sched_setaffinity
#endif
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>

#include "parallel/thread_count.h"
#include "tests/support/threads_variable.h"

using namespace curvetools;

namespace {

struct ParseCase {
  const char *text;
  ParallelStatus status;
  int32_t count;  // -7: left untouched
};

// Only plain decimal digits are accepted, leading zeros included. Counts above 1024 are clamped,
// even those too long for an integer, while zero, signs, spaces and trailing text are malformed.
TEST(ParseThreadCount, Cases) {
  const ParseCase table[] = {
      {"8", ParallelDone, 8},         {"1", ParallelDone, 1},
      {"007", ParallelDone, 7},       {"1024", ParallelDone, 1024},
      {"1025", ParallelDone, 1024},   {"99999999999999999999", ParallelDone, 1024},
      {nullptr, ParallelCountUnset, -7},    {"", ParallelCountUnset, -7},
      {"0", ParallelCountMalformed, -7},    {"-1", ParallelCountMalformed, -7},
      {"+8", ParallelCountMalformed, -7},   {" 8", ParallelCountMalformed, -7},
      {"8 ", ParallelCountMalformed, -7},   {"4x", ParallelCountMalformed, -7},
      {"2.5", ParallelCountMalformed, -7},  {"many", ParallelCountMalformed, -7},
  };
  for (const ParseCase &c : table) {
    // Reset for each case, so that a refused text is seen to leave the caller's count alone.
    int32_t count = -7;
    // Streaming a null char pointer is undefined, hence the substitute label.
    EXPECT_EQ(ParseThreadCount(c.text, &count), c.status) << (c.text ? c.text : "NULL");
    EXPECT_EQ(count, c.count) << (c.text ? c.text : "NULL");
  }
}

// Each test sets CURVETOOLS_THREADS as it needs; the user's value comes back after.
class ThreadCountEnvironment : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test and destroys it even after a fatal assertion, so
  // saved spans the whole test body.
  moduletest::ThreadsVariable saved{nullptr};
};

TEST_F(ThreadCountEnvironment, Unset) {
  unsetenv("CURVETOOLS_THREADS");
  int32_t count = -7;
  EXPECT_EQ(ThreadCountFromEnvironment(&count), ParallelCountUnset);
  // Zero and negative requests both mean no request; a positive one is taken as it is, up to
  // MaxThreads.
  EXPECT_EQ(ResolveThreadCount(0), UsableCores());
  EXPECT_EQ(ResolveThreadCount(-3), UsableCores());
  EXPECT_EQ(ResolveThreadCount(3), 3);
  EXPECT_EQ(ResolveThreadCount(5000), MaxThreads);
}

TEST_F(ThreadCountEnvironment, SetToACount) {
  setenv("CURVETOOLS_THREADS", "6", 1);
  int32_t count = -7;
  EXPECT_EQ(ThreadCountFromEnvironment(&count), ParallelDone);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(ResolveThreadCount(0), 6);
  EXPECT_EQ(ResolveThreadCount(2), 2);  // a request wins over the environment
}

// The status tells a caller that the value was bad, while ResolveThreadCount falls back to the
// cores as if it were unset. "3 threads" does not count as 3.
TEST_F(ThreadCountEnvironment, MalformedIsIgnoredButVisible) {
  for (const char *bad : {"abc", "0", "-4", "3 threads"}) {
    setenv("CURVETOOLS_THREADS", bad, 1);
    int32_t count = -7;
    EXPECT_EQ(ThreadCountFromEnvironment(&count), ParallelCountMalformed) << bad;
    EXPECT_EQ(ResolveThreadCount(0), UsableCores()) << bad;
  }
}

TEST(UsableCores, FollowsTheAffinityMask) {
  int32_t cores = UsableCores();
  EXPECT_GE(cores, 1);
  EXPECT_LE(cores, MaxThreads);
  // Pinned to one CPU, this thread may use one core.
  cpu_set_t saved, one;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  // CPU 0 may lie outside the mask, so take the first allowed one: a mask of 2 and 3 gives 2.
  int cpu = 0;
  while (!CPU_ISSET(cpu, &saved)) ++cpu;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  // The checks while pinned are EXPECT, so a failure still reaches the restore below.
  EXPECT_EQ(UsableCores(), 1);
  // An explicit request may exceed the usable cores.
  EXPECT_EQ(ResolveThreadCount(4), 4);
  // Without this, later tests on this thread would stay pinned to one CPU.
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
  EXPECT_EQ(UsableCores(), cores);
}

}  // namespace
