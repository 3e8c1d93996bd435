// MincStatusText: one short text for each status, none shared, and a
// fixed text for a value outside the enum.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "mincio/minc_status.h"

using namespace curvetools;

namespace {

TEST(MincStatus, EveryStatusHasItsOwnText) {
  std::set<std::string> seen;
  // The loop relies on the statuses being consecutive, with MincOk first and MincStatusCount one
  // past the last.
  for (int status = MincOk; status < MincStatusCount; status++) {
    std::string text = MincStatusText((MincStatus)status);
    EXPECT_FALSE(text.empty()) << status;
    EXPECT_EQ(text.find('\n'), std::string::npos) << status;
    // The insertion reports false when an earlier status already gave the same text.
    EXPECT_TRUE(seen.insert(text).second) << status << ": " << text;
  }
  EXPECT_STREQ(MincStatusText(MincMissing), "no such file");
  EXPECT_STREQ(MincStatusText(MincBusy), "in use by another program (locked)");
  EXPECT_STREQ(MincStatusText(MincStatusCount), "unknown status");
  EXPECT_STREQ(MincStatusText((MincStatus)-1), "unknown status");
}

// The newline and the carriage return inside the argument each become one space, and the status
// passed in comes back, so a caller can return the call's result directly.
TEST(MincStatus, MincFailKeepsTheMessageOnOneLine) {
  MincMessage message = {};
  EXPECT_EQ(MincFail(&message, MincMissing, "%s: no such file", "a\nb\rc"), MincMissing);
  EXPECT_STREQ(message.text, "a b c: no such file");
}

}  // namespace
