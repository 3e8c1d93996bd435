// FormatProgress as a table of lines; ProgressText as a run on a terminal
// and in a log, step by step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "parallel/progress.h"

using namespace curvetools;

namespace {

// A null noun prints as "items". The expected line includes its padding: done is right-aligned to
// the width of total after two spaces, so 5 of 10 begins with three spaces.
struct LineCase {
  const char *name;
  int32_t done, total;
  double elapsed;
  const char *noun, *line;
};

// The rate is done / elapsed, and the time left is the remainder over that rate: 41230 / 5 gives
// 8246/s, and 158770 / 8246 is about 19.25 s, shown as 0:19.
TEST(FormatProgress, Lines) {
  const LineCase table[] = {
      {"rate and time left", 41230, 200000, 5.0, "curves", "   41230/200000 curves  8246/s  0:19 left"},
      {"nothing done yet", 0, 200000, 3.0, "curves", "       0/200000 curves"},
      {"no time passed", 5, 10, 0.0, "curves", "   5/10 curves"},
      {"elapsed not a number", 5, 10, NAN, "curves", "   5/10 curves"},
      {"slow: one decimal", 3, 10, 1.25, "fits", "   3/10 fits  2.4/s  0:03 left"},
      {"an hour or more", 1, 10000, 1.0, nullptr, "      1/10000 items  1.0/s  2:46:39 left"},
      {"beyond 99:59:59", 1, 2000000000, 1.0, "voxels", "           1/2000000000 voxels  1.0/s  --:-- left"},
      {"all done", 500, 500, 2.0, "curves", "  500/500 curves  250/s  0:00 left"},
  };
  for (const LineCase &c : table) {
    char line[ProgressTextSize];
    int32_t length = FormatProgress(c.done, c.total, c.elapsed, c.noun, line, ProgressTextSize);
    EXPECT_EQ(std::string(line), c.line) << c.name;
    EXPECT_EQ(length, static_cast<int32_t>(std::string(c.line).size())) << c.name;
  }
}

TEST(FormatProgress, CutToTheBuffer) {
  char line[10];
  // Nine characters and the terminator fill the ten bytes; the return value counts what fits, not
  // the full line.
  EXPECT_EQ(FormatProgress(41230, 200000, 5.0, "curves", line, 10), 9);
  EXPECT_EQ(std::string(line), "   41230/");
  EXPECT_EQ(FormatProgress(41230, 200000, 5.0, "curves", line, 0), 0);
}

TEST(ShowProgress, OnlyAfterTheDelay) {
  EXPECT_FALSE(ShowProgress(0.0));
  // The delay itself is still too early: elapsed must exceed it.
  EXPECT_FALSE(ShowProgress(ProgressDelaySeconds));
  EXPECT_TRUE(ShowProgress(2.01));
}

// elapsed runs from the start of the work, not from the previous step, so 600 done at 60.0 is
// 10/s.
struct Step {
  double elapsed;
  int32_t done;
  bool final;
  const char *text;
};

void RunSteps(bool terminal, const Step steps[], int32_t count) {
  // One display is carried through all the steps, because each text depends on what was shown
  // before; the order of the steps matters.
  ProgressDisplay display = {};
  for (int32_t i = 0; i < count; ++i) {
    char text[ProgressTextSize];
    int32_t length = ProgressText(&display, steps[i].done, 1000, steps[i].elapsed, terminal,
                                  steps[i].final, "x", text, ProgressTextSize);
    EXPECT_EQ(std::string(text), steps[i].text) << "step " << i;
    EXPECT_EQ(length, static_cast<int32_t>(std::string(steps[i].text).size())) << "step " << i;
  }
}

TEST(ProgressText, Terminal) {
  const Step steps[] = {
      {1.0, 100, false, ""},  // too early
      {2.5, 500, false, "\r   500/1000 x  200/s  0:03 left"},
      {60.0, 600, false, "\r   600/1000 x  10/s  0:40 left "},  // blank over the longer line
      {60.1, 601, false, "\r   601/1000 x  10/s  0:40 left "},  // still as long as what is drawn
      {100.0, 1000, true, "\r  1000/1000 x  10/s  0:00 left \n"},
  };
  RunSteps(true, steps, 5);
}

TEST(ProgressText, Log) {
  // The third line comes 5.1 s after the first. The last comes only 0.4 s later, but a final step
  // does not wait for the interval.
  const Step steps[] = {
      {2.5, 500, false, "   500/1000 x  200/s  0:03 left\n"},
      {4.0, 550, false, ""},  // within ProgressLineSeconds of the last line
      {7.6, 600, false, "   600/1000 x  79/s  0:05 left\n"},
      {8.0, 1000, true, "  1000/1000 x  125/s  0:00 left\n"},
  };
  RunSteps(false, steps, 4);
}

TEST(ProgressText, ShortRunShowsNothing) {
  // Even the final step stays silent when the run ends before the delay and no line was shown.
  const Step steps[] = {{0.5, 300, false, ""}, {1.5, 1000, true, ""}};
  RunSteps(true, steps, 2);
  RunSteps(false, steps, 2);
}

}  // namespace
