// curvetools_version on the embedded host: the first line of the source
// tree's VERSION file as a 1-by-n char row (read here, not taken from the
// definition the module is built with), and the one rejected form (any
// input, or more than one output) with its identifier after the usage
// text, leaving nothing behind.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/module_test.h"

namespace {

using moduletest::CallBuilt;

const char kUsage[] = "\nUsage:\nversion = curvetools_version ()\n";

std::string VersionFileLine() {
  std::ifstream file(CURVETOOLS_VERSION_FILE);
  std::string line;
  std::getline(file, line);
  return line;
}

TEST(CurvetoolsVersion, GivesTheVersionText) {
  const std::string expected = VersionFileLine();
  ASSERT_FALSE(expected.empty()) << CURVETOOLS_VERSION_FILE;
  for (int outputCount : {0, 1}) {
    ehost::CallResult result = CallBuilt("curvetools_version", {}, outputCount);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_TRUE(mxIsChar(result.out.get()));
    EXPECT_EQ(ehost::Rows(result.out.get()), 1u);
    std::string text(ehost::Columns(result.out.get()) + 1, '\0');
    EXPECT_EQ(mxGetString(result.out.get(), text.data(), text.size()), 0);
    EXPECT_EQ(text.c_str(), expected);
    EXPECT_EQ(result.printed, "");
  }
}

TEST(CurvetoolsVersion, RejectsArguments) {
  struct Case {
    const char *name;
    int inputs;
    int outputs;
  };
  for (const Case &c : std::vector<Case>{{"one input", 1, 1}, {"two outputs", 0, 2}}) {
    ehost::Counts before = ehost::CurrentCounts();
    {
      std::vector<ehost::Array> inputs;
      for (int k = 0; k < c.inputs; ++k) inputs.push_back(ehost::Scalar(1));
      ehost::CallResult result = CallBuilt("curvetools_version", inputs, c.outputs);
      EXPECT_FALSE(result.ok) << c.name;
      EXPECT_EQ(result.errorId, "curvetools:curvetools_version:wrongArgumentCount") << c.name;
      EXPECT_EQ(result.error, "Incorrect number of arguments.") << c.name;
      EXPECT_EQ(result.printed, kUsage) << c.name;
      EXPECT_EQ(result.out, nullptr) << c.name;
    }
    EXPECT_EQ(ehost::CurrentCounts().liveArrays, before.liveArrays) << c.name;
  }
}

}  // namespace
