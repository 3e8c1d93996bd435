// mincinfo on the embedded host: the struct's fields for a dynamic double
// file and a static short one (dimensions fastest first, frame times,
// stored type, scaling, history, attributes), and refused calls with their
// identifiers, leaving nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/minc_test_files.h"
#include "tests/support/module_test.h"

namespace {

using moduletest::Args;
using moduletest::CallBuilt;

// Expected in full, leading line break included, for the argument errors below; the file errors
// are checked against an empty text instead.
const char kUsage[] = "\nUsage:\ninfo = mincinfo (file)\n";

// A missing field is recorded as a failure and read as an empty vector, so the test goes on to its
// other fields. gtest's ASSERT macros cannot be used here because the function returns a value.
std::vector<double> Field(const mxArray *info, const char *name) {
  const mxArray *value = ehost::FieldValue(info, name);
  EXPECT_NE(value, nullptr) << name;
  return value == nullptr ? std::vector<double>{} : ehost::Values(value);
}

TEST(Mincinfo, DescribesADynamicImage) {
  minctest::Folder folder;
  std::string path = folder.Path("dynamic.mnc");
  // 120 values fill the four dimensions 4 x 3 x 2 x 5 that ImageSize is checked for below.
  minctest::WriteFile(path, minctest::TestValues(120), 4, MincStoreDouble, MincFormat1);
  ehost::CallResult result = CallBuilt("mincinfo", Args(ehost::Text(path)));
  ASSERT_TRUE(result.ok) << result.error;
  const mxArray *info = result.out.get();
  // The whole list is compared, order included, so adding, renaming or moving a field of the
  // struct means changing this list too.
  EXPECT_EQ(ehost::FieldNames(info),
            (std::vector<std::string>{"Filename", "Format", "DimensionNames", "ImageSize", "Starts",
                                      "Steps", "DirectionCosines", "FrameStarts", "FrameLengths",
                                      "DataType", "ValidRange", "SliceScaled", "History",
                                      "GlobalAttributes", "Attributes"}));
  EXPECT_EQ(ehost::TextOf(ehost::FieldValue(info, "Filename")), path);
  EXPECT_EQ(ehost::TextOf(ehost::FieldValue(info, "Format")), "MINC1");
  EXPECT_EQ(ehost::CellTexts(ehost::FieldValue(info, "DimensionNames")),
            (std::vector<std::string>{"xspace", "yspace", "zspace", "time"}));
  // A default Geometry serves as the reference for the frame times. It must stay the same geometry
  // that WriteFile writes when none is passed to it.
  minctest::Geometry g;
  EXPECT_EQ(Field(info, "ImageSize"), (std::vector<double>{4, 3, 2, 5}));
  EXPECT_EQ(Field(info, "Starts"), (std::vector<double>{-12.5, 7.25, 3, 0}));
  // The step of -2 along y must come back with its sign, next to the start of 7.25: the fields
  // give the file's own geometry, not one turned to positive steps.
  EXPECT_EQ(Field(info, "Steps"), (std::vector<double>{1.5, -2, 4.5, 1}));
  std::vector<double> cosines = Field(info, "DirectionCosines");
  // Three cosines for each of four dimensions. This has to be an ASSERT, since the lines below
  // read up to element 11 and would run past the end of a shorter vector.
  ASSERT_EQ(cosines.size(), 12u);
  EXPECT_EQ(std::vector<double>(cosines.begin(), cosines.begin() + 9),
            (std::vector<double>{0.6, 0.8, 0, 0, 1, 0, 0, 0, 1}));
  // NaN is unequal to itself, so these three cannot be part of the vector comparison above and are
  // tested one by one.
  for (int k = 9; k < 12; k++) EXPECT_TRUE(std::isnan(cosines[k])) << "time has no cosines";
  EXPECT_EQ(Field(info, "FrameStarts"), std::vector<double>(g.starts, g.starts + 5));
  EXPECT_EQ(Field(info, "FrameLengths"), std::vector<double>(g.lengths, g.lengths + 5));
  // Values alone would not tell a row from a column; this fixes the frame times as a 5-by-1
  // column.
  EXPECT_EQ(ehost::Dims(ehost::FieldValue(info, "FrameStarts")), (std::vector<size_t>{5, 1}));
  EXPECT_EQ(ehost::TextOf(ehost::FieldValue(info, "DataType")), "double");
  EXPECT_EQ(ehost::TextOf(ehost::FieldValue(info, "History")),
            "Mon Dec 21 09:00:00 2026>>> made by a test\n");
  // Attribute names made into field names: image-max becomes image_max.
  const mxArray *attributes = ehost::FieldValue(info, "Attributes");
  // The names are looked up one at a time, so the file may hold further variables without failing
  // the test.
  std::vector<std::string> variables = ehost::FieldNames(attributes);
  for (const char *name : {"image", "image_max", "image_min", "xspace", "time", "time_width"}) {
    EXPECT_NE(std::find(variables.begin(), variables.end(), name), variables.end()) << name;
  }
  // Attributes is nested: a struct for each variable, with its attributes as fields. The step here
  // is the 1.5 that also comes first in Steps.
  EXPECT_EQ(Field(ehost::FieldValue(attributes, "xspace"), "step"), (std::vector<double>{1.5}));
}

TEST(Mincinfo, TellsTheStoredTypeAndScalingOfAShortImage) {
  minctest::Folder folder;
  std::string path = folder.Path("static.mnc");
  // Three dimensions of 4 x 3 x 2 take 24 values, and no time dimension is written.
  minctest::WriteFile(path, minctest::TestValues(24), 3, MincStoreShort, MincFormat2);
  ehost::CallResult result = CallBuilt("mincinfo", Args(ehost::Text(path)));
  ASSERT_TRUE(result.ok) << result.error;
  const mxArray *info = result.out.get();
  EXPECT_EQ(ehost::TextOf(ehost::FieldValue(info, "Format")), "MINC2");
  EXPECT_EQ(ehost::TextOf(ehost::FieldValue(info, "DataType")), "int16");
  // The full range of a signed 16-bit integer, which goes with the type int16 above.
  EXPECT_EQ(Field(info, "ValidRange"), (std::vector<double>{-32768, 32767}));
  EXPECT_TRUE(mxIsLogical(ehost::FieldValue(info, "SliceScaled")));
  EXPECT_TRUE(mxIsLogicalScalarTrue(ehost::FieldValue(info, "SliceScaled")));
  // Without a time dimension the field is still there, but 0-by-0.
  EXPECT_EQ(ehost::Dims(ehost::FieldValue(info, "FrameStarts")), (std::vector<size_t>{0, 0}));
}

// Two groups of refusals: wrong arguments, which print the usage text, and files that cannot be
// read, whose message starts with the path and which print no usage.
TEST(Mincinfo, RejectsWrongCalls) {
  minctest::Folder folder;
  std::string text = folder.Path("notes.mnc"), missing = folder.Path("missing.mnc");
  std::string compressed = folder.Path("image.mnc.gz");
  { std::ofstream(text) << "not an image\n"; }
  { std::ofstream(compressed) << "\x1f\x8b\x08"; }
  // A MINC 1 file cut in its data: netCDF would read it as a whole one,
  // with zeros for what is missing.
  std::string cut = folder.Path("cut.mnc");
  minctest::WriteFile(cut, minctest::TestValues(120), 4, MincStoreDouble, MincFormat1);
  // The complete bytes are kept because their size is needed twice: to cut the last 200 bytes off,
  // which leaves the header at the front as it was, and to build the two byte counts of the
  // expected message.
  std::string whole = minctest::Bytes(cut);
  { std::ofstream(cut, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() - 200); }
  std::vector<moduletest::ErrorCase> usageCases = {
      {"no input", [] { return Args(); }, "Incorrect number of arguments."},
      {"two inputs", [] { return Args(ehost::Text("a.mnc"), ehost::Text("b.mnc")); },
       "Incorrect number of arguments."},
      {"a number", [] { return Args(ehost::Scalar(3)); },
       "FILE must be a file name (one row of characters)."},
      {"an empty name", [] { return Args(ehost::Text("")); },
       "FILE must be a file name (one row of characters)."},
  };
  moduletest::ExpectRejected("mincinfo", usageCases, kUsage);
  // The table below takes c_str() pointers into these strings, so they are named variables that
  // live until ExpectRejected has returned.
  std::string missingMessage = missing + ": no such file", textMessage = text + ": not a MINC file",
              compressedMessage =
                  compressed + ": not a MINC file (compressed: uncompress it first)",
              cutMessage = cut + ": not a whole MINC file (" + std::to_string(whole.size() - 200) +
                           " bytes, its header needs " + std::to_string(whole.size()) + ")",
              folderMessage = folder.path() + ": not a MINC file";
  std::vector<moduletest::ErrorCase> fileCases = {
      {"a missing file", [=] { return Args(ehost::Text(missing)); }, missingMessage.c_str()},
      {"a text file", [=] { return Args(ehost::Text(text)); }, textMessage.c_str()},
      {"a compressed file", [=] { return Args(ehost::Text(compressed)); },
       compressedMessage.c_str()},
      {"a folder", [path = folder.path()] { return Args(ehost::Text(path)); }, folderMessage.c_str()},
      {"a MINC 1 file cut short", [=] { return Args(ehost::Text(cut)); }, cutMessage.c_str()},
  };
  moduletest::ExpectRejected("mincinfo", fileCases, "");
  // The table holds messages but no identifiers, so the two that tell a missing file from one of
  // another format are checked here.
  EXPECT_EQ(CallBuilt("mincinfo", Args(ehost::Text(missing))).errorId,
            "curvetools:mincinfo:missingFile");
  EXPECT_EQ(CallBuilt("mincinfo", Args(ehost::Text(text))).errorId, "curvetools:mincinfo:notMinc");
}

}  // namespace
