// The parallel library's one status vocabulary: a text of its own for every
// status, and a fallback outside the enum.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "parallel/parallel_status.h"

using namespace curvetools;

namespace {

TEST(ParallelStatusText, EveryStatusHasItsOwnText) {
  std::set<std::string> seen;
  for (int32_t s = ParallelDone; s <= ParallelCountMalformed; ++s) {
    std::string text = ParallelStatusText(static_cast<ParallelStatus>(s));
    EXPECT_NE(text, "unknown status") << s;
    EXPECT_TRUE(seen.insert(text).second) << s << ": " << text;
  }
  EXPECT_STREQ(ParallelStatusText(static_cast<ParallelStatus>(ParallelCountMalformed + 1)), "unknown status");
}

}  // namespace
