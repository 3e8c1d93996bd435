// mincread on the embedded host: the whole image in the file's order as an
// N-d double array, from a file name or an info struct; every frame alone
// and a list of frames equal to their part of the whole; blocks; short
// files in real values; refused calls with their identifiers, leaving
// nothing behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/minc_test_files.h"
#include "tests/support/module_test.h"

namespace {

using namespace moduletest::names;

// Goes with the argument errors in RejectsWrongCalls; the file errors there expect no printed
// text.
const char kUsage[] =
    "\nUsage:\nvol = mincread (file)\nvol = mincread (info)\nvol = mincread (..., 'Frames', k)\n"
    "vol = mincread (..., 'Start', s, 'Count', c)\n";

// values[x + 4 (y + 3 (z + 2 t))] of the 4 x 3 x 2 x 5 test image.
double At(const std::vector<double> &values, int x, int y, int z, int t) {
  // Indices count from 0, unlike the options of mincread, which count from 1. The last voxel,
  // At(values, 3, 2, 1, 4), is 3 + 4 * (2 + 3 * (1 + 2 * 4)) = 119.
  return values[x + 4 * (y + 3 * (z + 2 * t))];
}

TEST(Mincread, GivesTheWholeImageInTheFilesOrder) {
  minctest::Folder folder;
  std::string path = folder.Path("dynamic.mnc");
  std::vector<double> values = minctest::TestValues(120);
  minctest::WriteFile(path, values);
  for (bool byInfo : {false, true}) {
    // The struct has Filename as its only field, which shows that mincread needs nothing else from
    // an info struct.
    Array file = byInfo ? ehost::Struct({{"Filename", ehost::Text(path)}}) : ehost::Text(path);
    ehost::CallResult result = CallBuilt("mincread", Args(std::move(file)));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(mxIsDouble(result.out.get()));
    EXPECT_EQ(ehost::Dims(result.out.get()), (std::vector<size_t>{4, 3, 2, 5}));
    // Compared exactly, with no tolerance, so WriteFile's default storage must keep the test
    // values without rounding.
    EXPECT_EQ(ehost::Values(result.out.get()), values);
    EXPECT_EQ(result.printed, "");
  }
}

TEST(Mincread, FramesEqualTheirPartOfTheWhole) {
  minctest::Folder folder;
  std::string path = folder.Path("dynamic.mnc");
  std::vector<double> values = minctest::TestValues(120);
  minctest::WriteFile(path, values);
  // Frame numbers start at 1 and each frame has 4 * 3 * 2 = 24 values, so frame 3 is values[48] to
  // values[71].
  for (int k = 1; k <= 5; k++) {
    ehost::CallResult result =
        CallBuilt("mincread", Args(ehost::Text(path), ehost::Text("Frames"), ehost::Scalar(k)));
    ASSERT_TRUE(result.ok) << result.error;
    // The host drops the trailing 1 of the one frame.
    EXPECT_EQ(ehost::Dims(result.out.get()), (std::vector<size_t>{4, 3, 2})) << k;
    EXPECT_EQ(ehost::Values(result.out.get()),
              std::vector<double>(values.begin() + 24 * (k - 1), values.begin() + 24 * k))
        << k;
  }
  // The option name is in lower case here and must be accepted like 'Frames'. The list is out of
  // order and names frame 4 twice; the result has to follow it as given, without sorting or
  // dropping the repeat.
  ehost::CallResult listed =
      CallBuilt("mincread", Args(ehost::Text(path), ehost::Text("frames"), ehost::Row({4, 1, 4})));
  ASSERT_TRUE(listed.ok) << listed.error;
  std::vector<double> expected;
  // The same list counted from 0. It gives 72 values: 72 to 95, then 0 to 23, then 72 to 95 again.
  for (int k : {3, 0, 3})
    expected.insert(expected.end(), values.begin() + 24 * k, values.begin() + 24 * (k + 1));
  EXPECT_EQ(ehost::Values(listed.out.get()), expected);
}

TEST(Mincread, BlocksEqualTheirPartOfTheWhole) {
  minctest::Folder folder;
  std::string path = folder.Path("dynamic.mnc");
  std::vector<double> values = minctest::TestValues(120);
  minctest::WriteFile(path, values);
  // An empty start or count means that the option is left out of the call, not that an empty
  // vector is passed.
  const struct {
    const char *name;
    std::vector<double> start, count;
  } cases[] = {
      {"one voxel, last of each", {4, 3, 2, 5}, {1, 1, 1, 1}},
      {"a slab inside", {2, 1, 2, 3}, {2, 3, 1, 2}},
      {"start only: to the end", {3, 2, 1, 4}, {}},
      {"count only: from the first", {}, {1, 2, 2, 1}},
      {"nothing along x", {2, 1, 1, 1}, {0, 3, 2, 5}},
  };
  for (const auto &c : cases) {
    std::vector<Array> inputs = Args(ehost::Text(path));
    // The comma joins name and value into one statement, so the if covers both and the options
    // stay in pairs.
    if (!c.start.empty())
      inputs.push_back(ehost::Text("Start")), inputs.push_back(ehost::Row(c.start));
    if (!c.count.empty())
      inputs.push_back(ehost::Text("Count")), inputs.push_back(ehost::Row(c.count));
    ehost::CallResult result = CallBuilt("mincread", inputs);
    ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
    int first[4], count[4];
    const int sizes[4] = {4, 3, 2, 5};
    for (int d = 0; d < 4; d++) {
      // Works out the block from the rules for a missing option: no Start begins at the first
      // voxel, no Count runs to the end. "start only" {3, 2, 1, 4} gives first = {2, 1, 0, 3} and
      // count = {2, 2, 2, 2}, so 16 values.
      first[d] = c.start.empty() ? 0 : (int)c.start[d] - 1;
      count[d] = c.count.empty() ? sizes[d] - first[d] : (int)c.count[d];
    }
    // x runs innermost and t outermost, which is the order of the file. "a slab inside" begins
    // with At(values, 1, 0, 1, 2), which is values[61]. A count of 0 along x leaves the vector
    // empty, and the call must still succeed.
    std::vector<double> expected;
    for (int t = 0; t < count[3]; t++)
      for (int z = 0; z < count[2]; z++)
        for (int y = 0; y < count[1]; y++)
          for (int x = 0; x < count[0]; x++)
            expected.push_back(At(values, first[0] + x, first[1] + y, first[2] + z, first[3] + t));
    EXPECT_EQ(ehost::Values(result.out.get()), expected) << c.name;
    // Only the first size is compared, because the host may drop trailing sizes of 1. For the
    // empty block it checks that the 0 along x is kept.
    EXPECT_EQ(ehost::Dims(result.out.get())[0], (size_t)count[0]) << c.name;
  }
}

TEST(Mincread, ShortFilesReadInRealValues) {
  minctest::Folder folder;
  std::string path = folder.Path("short.mnc");
  // 16-bit storage cannot hold every double exactly, so the result is not compared with TestValues
  // but with what the library reads from the same file.
  minctest::WriteFile(path, minctest::TestValues(120), 4, MincStoreShort, MincFormat1);
  ehost::CallResult result = CallBuilt("mincread", Args(ehost::Text(path)));
  ASSERT_TRUE(result.ok) << result.error;
  // The library's reader is the reference here; against mincextract it is
  // tested in the library's own tests and in Octave.
  EXPECT_EQ(ehost::Values(result.out.get()), minctest::ReadFile(path));
}

TEST(Mincread, ReadsAThreeDimensionalImageWithoutTime) {
  minctest::Folder folder;
  std::string path = folder.Path("static.mnc");
  std::vector<double> values = minctest::TestValues(24);
  // The 3 leaves out time, so 24 values fill the file and the result has the file's three
  // dimensions, with none added for time.
  minctest::WriteFile(path, values, 3);
  ehost::CallResult result = CallBuilt("mincread", Args(ehost::Text(path)));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(ehost::Dims(result.out.get()), (std::vector<size_t>{4, 3, 2}));
  EXPECT_EQ(ehost::Values(result.out.get()), values);
}

// Arguments that cannot be used, including frames and blocks the image does not have, print the
// usage text; files that cannot be read do not. The still image is there for the one case that
// needs a file without time.
TEST(Mincread, RejectsWrongCalls) {
  minctest::Folder folder;
  std::string dynamic = folder.Path("dynamic.mnc"), still = folder.Path("static.mnc");
  std::string text = folder.Path("notes.mnc");
  minctest::WriteFile(dynamic, minctest::TestValues(120));
  minctest::WriteFile(still, minctest::TestValues(24), 3);
  { std::ofstream(text) << "not an image\n"; }
  using ehost::Row;
  using ehost::Scalar;
  using ehost::Text;
  // Each case builds its arguments in a lambda. Those that need a path capture by value and so
  // carry their own copy of it.
  std::vector<moduletest::ErrorCase> usageCases = {
      {"no input", [] { return Args(); }, "Incorrect number of arguments."},
      {"a number for the file", [] { return Args(Scalar(1)); },
       "FILE must be a file name (one row of characters) or an info struct with a Filename."},
      {"a struct without Filename",
       [] {
         // The struct is a valid one with a text field, so only the missing name Filename can be
         // the reason for the refusal.
         return Args(ehost::Struct({{"Name", Text("x")}}));
       },
       "FILE must be a file name (one row of characters) or an info struct with a Filename."},
      {"an option without value", [=] { return Args(Text(dynamic), Text("Frames")); },
       "Options must come in name, value pairs."},
      {"an unknown option", [=] { return Args(Text(dynamic), Text("Slab"), Scalar(1)); },
       "Unknown option: the options are 'Frames', 'Start' and 'Count'."},
      {"a fractional frame", [=] { return Args(Text(dynamic), Text("Frames"), Scalar(1.5)); },
       "'Frames' must be a real double vector of whole frame numbers from 1."},
      {"frames as text", [=] { return Args(Text(dynamic), Text("Frames"), Text("1")); },
       "'Frames' must be a real double vector of whole frame numbers from 1."},
      {"frames and a block",
       [=] {
         // Each option would be accepted alone, frame 1 and a start at the first voxel, so it is
         // the combination that is refused.
         return Args(Text(dynamic), Text("Frames"), Scalar(1), Text("Start"), Row({1, 1, 1, 1}));
       },
       "'Frames' cannot be given with 'Start' or 'Count'."},
      {"frame 0", [=] { return Args(Text(dynamic), Text("Frames"), Scalar(0)); },
       "'Frames' names a frame that the image does not have."},
      {"frame past the last",
       [=] {
         // Frame 2 exists and frame 6 is past the last of five: one bad entry refuses the whole
         // list.
         return Args(Text(dynamic), Text("Frames"), Row({2, 6}));
       },
       "'Frames' names a frame that the image does not have."},
      {"frames of an image without time",
       [=] { return Args(Text(still), Text("Frames"), Scalar(1)); },
       "'Frames' needs an image with a time dimension."},
      {"a start per dimension but three",
       [=] {
         // Three whole numbers, each in range, for an image of four dimensions: the length alone
         // is wrong.
         return Args(Text(dynamic), Text("Start"), Row({1, 1, 1}));
       },
       "'Start' and 'Count' must be real double vectors of whole numbers, one for each dimension."},
      {"a count past the end",
       [=] {
         // Start and count are each within the size of 4 along x, but together they end at 2 + 4 -
         // 1 = 5. The check has to use their sum.
         return Args(Text(dynamic), Text("Start"), Row({2, 1, 1, 1}), Text("Count"),
                     Row({4, 1, 1, 1}));
       },
       "'Start' and 'Count' reach outside the image."},
      {"a start of 0",
       [=] {
         // Starts count from 1, so 0 lies before the first voxel. It is a whole number, and so
         // gets the message about the range and not the one about the kind of vector.
         return Args(Text(dynamic), Text("Start"), Row({0, 1, 1, 1}));
       },
       "'Start' and 'Count' reach outside the image."},
  };
  moduletest::ExpectRejected("mincread", usageCases, kUsage);
  // File errors: the library's line naming the file, no usage text.
  std::string missing = folder.Path("missing.mnc");
  // Named strings, because the table keeps c_str() pointers into them until ExpectRejected is
  // done.
  std::string missingMessage = missing + ": no such file", textMessage = text + ": not a MINC file";
  std::vector<moduletest::ErrorCase> fileCases = {
      {"a missing file", [=] { return Args(Text(missing)); }, missingMessage.c_str()},
      {"a text file", [=] { return Args(Text(text)); }, textMessage.c_str()},
  };
  moduletest::ExpectRejected("mincread", fileCases, "");
  // The cases above give only messages; the identifiers, which a caller can test for, are compared
  // here.
  EXPECT_EQ(CallBuilt("mincread", Args(Text(missing))).errorId, "curvetools:mincread:missingFile");
  EXPECT_EQ(CallBuilt("mincread", Args(Text(text))).errorId, "curvetools:mincread:notMinc");
}

}  // namespace
