// A display with its own delay shows from that delay on, not from
// ProgressDelaySeconds; the spacing of log lines stays as it was.
#include <gtest/gtest.h>

#include <string>

#include "parallel/progress.h"

using namespace curvetools;

namespace {

struct DelayCase {
  double delay;
  double elapsed;
  bool shows;
};

TEST(ProgressOwnDelay, ShowsFromThatDelayOn) {
  const DelayCase cases[] = {
      {0.0, 0.0, false},   // nothing has run yet
      {0.0, 0.001, true},  // at once
      {5.0, 2.5, false},   // later than the usual delay
      {5.0, 5.0, false},
      {5.0, 5.01, true},
      {60.0, 59.0, false},
  };
  for (const DelayCase &c : cases) {
    ProgressDisplay display = {};
    display.ownDelay = true;
    display.delaySeconds = c.delay;
    char text[ProgressTextSize];
    int32_t length = ProgressText(&display, 1, 10, c.elapsed, false, false, "x", text, ProgressTextSize);
    EXPECT_EQ(length > 0, c.shows) << "delay " << c.delay << ", elapsed " << c.elapsed << ": " << text;
  }
}

TEST(ProgressOwnDelay, LogLinesKeepTheirSpacing) {
  ProgressDisplay display = {};
  display.ownDelay = true;
  display.delaySeconds = 0;
  char text[ProgressTextSize];
  EXPECT_EQ(std::string(text, ProgressText(&display, 1, 10, 0.5, false, false, "x", text, ProgressTextSize)),
            "   1/10 x  2.0/s  0:05 left\n");
  EXPECT_EQ(ProgressText(&display, 2, 10, 0.5 + ProgressLineSeconds - 0.1, false, false, "x", text,
                         ProgressTextSize),
            0);
  EXPECT_EQ(std::string(text, ProgressText(&display, 10, 10, 6.0, false, true, "x", text, ProgressTextSize)),
            "  10/10 x  1.7/s  0:00 left\n");
}

}  // namespace
