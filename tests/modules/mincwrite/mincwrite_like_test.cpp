// mincwrite 'Like' copies only the frame times its template holds: from a
// template without time-width the new file has none either, and without
// frame starts none are made up; an info from mincinfo with empty frame
// fields writes the same file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mincio/minc_info.h"
#include "tests/support/minc_test_files.h"
#include "tests/support/module_test.h"

using namespace curvetools;

namespace {

using moduletest::Args;
using moduletest::CallBuilt;

using Header = minctest::FileHeader;

TEST(MincwriteLike, CopiesOnlyTheFrameTimesTheTemplateHolds) {
  const struct {
    const char *name;
    bool starts, lengths;
    double timeStep;
  } cases[] = {
      {"both", true, true, 1},
      {"no lengths", true, false, 1},
      {"start and step alone", false, false, 60},
      {"neither", false, false, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    minctest::Folder folder;
    std::string model = folder.Path("template.mnc"), like = folder.Path("like.mnc"),
                byInfo = folder.Path("info.mnc");
    std::vector<double> values = minctest::TestValues(120);
    ASSERT_NO_FATAL_FAILURE(minctest::WriteFrameTimes(model, MincFormat2, c.timeStep, c.starts, c.lengths));
    Header original(model);

    ehost::CallResult result = CallBuilt(
        "mincwrite", Args(ehost::Text(like), ehost::DoubleArray({4, 3, 2, 5}, values),
                          ehost::Text("Like"), ehost::Text(model)));
    ASSERT_TRUE(result.ok) << result.error;
    Header copied(like);
    EXPECT_EQ(copied.Starts(), original.Starts());
    EXPECT_EQ(copied.Lengths(), original.Lengths());
    EXPECT_EQ(copied.Lengths().empty(), !c.lengths);

    ehost::CallResult info = CallBuilt("mincinfo", Args(ehost::Text(model)));
    ASSERT_TRUE(info.ok) << info.error;
    result = CallBuilt("mincwrite", Args(ehost::Text(byInfo), ehost::DoubleArray({4, 3, 2, 5}, values),
                                         std::move(info.out)));
    ASSERT_TRUE(result.ok) << result.error;
    Header written(byInfo);
    EXPECT_EQ(written.Starts(), original.Starts());
    EXPECT_EQ(written.Lengths(), original.Lengths());
  }
}

}  // namespace
