// mincinfo's frame fields hold what the file gives and are empty where it
// gives nothing (never lengths of 1 or starts 0, 1, 2, ...); a header that
// claims more frames than memory holds the times of is refused with its
// identifier, one that claims a huge image is read as any other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/minc_claiming_file.h"
#include "tests/support/minc_test_files.h"
#include "tests/support/module_test.h"

namespace {

using moduletest::Args;
using moduletest::CallBuilt;

TEST(MincinfoFrames, FrameFieldsAreEmptyWhereTheFileGivesNone) {
  const struct {
    const char *name;
    bool starts, lengths;
    double timeStep;
    std::vector<double> wantStarts;
  } cases[] = {
      {"both", true, true, 1, {0, 10, 25, 45.5, 80}},
      {"no lengths", true, false, 1, {0, 10, 25, 45.5, 80}},
      {"start and step alone", false, false, 60, {0, 60, 120, 180, 240}},
      {"neither", false, false, 1, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    minctest::Folder folder;
    const minctest::Geometry g;  // the frame times written
    std::string path = folder.Path("image.mnc");
    ASSERT_NO_FATAL_FAILURE(minctest::WriteFrameTimes(path, MincFormat2, c.timeStep, c.starts, c.lengths));
    ehost::CallResult result = CallBuilt("mincinfo", Args(ehost::Text(path)));
    ASSERT_TRUE(result.ok) << result.error;
    const mxArray *starts = ehost::FieldValue(result.out.get(), "FrameStarts");
    const mxArray *lengths = ehost::FieldValue(result.out.get(), "FrameLengths");
    EXPECT_EQ(ehost::Values(starts), c.wantStarts);
    EXPECT_EQ(ehost::Values(lengths),
              c.lengths ? std::vector<double>(g.lengths, g.lengths + 5) : std::vector<double>{});
    if (c.wantStarts.empty()) {
      EXPECT_EQ(ehost::Dims(starts), (std::vector<size_t>{0, 0}));
    }
    if (!c.lengths) {
      EXPECT_EQ(ehost::Dims(lengths), (std::vector<size_t>{0, 0}));
    }
  }
}

TEST(MincinfoFrames, HeadersClaimingHugeSizes) {
  minctest::Folder folder;
  std::string image = folder.Path("image.mnc"), frames = folder.Path("frames.mnc");
  ASSERT_TRUE(minctest::MakeClaimingFile(image, 5, 200000, 200000));
  ehost::CallResult result = CallBuilt("mincinfo", Args(ehost::Text(image)));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(ehost::Values(ehost::FieldValue(result.out.get(), "ImageSize")),
            (std::vector<double>{200000, 200000, 5}));
  ASSERT_TRUE(minctest::MakeClaimingFile(frames, 4000000000L, 1, 2));
  result = CallBuilt("mincinfo", Args(ehost::Text(frames)));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.errorId, "curvetools:mincinfo:outOfMemory");
  EXPECT_EQ(result.error, frames + ": out of memory for the times of its 4000000000 frames");
}

}  // namespace
