// mincwrite on the embedded host: exact round trips of double and float
// data on MINC 1 and MINC 2 with the info's geometry and frame times; a
// map written 'Like' a dynamic template (time dropped, history carried on
// with one line); short files within their scaling; clobbering; refused
// calls with their identifiers that leave the folder as it was.
#include <gtest/gtest.h>
#include <string.h>

#include <cmath>
#include <string>
#include <vector>

#include "mincio/minc_info.h"
#include "tests/support/minc_test_files.h"
#include "tests/support/module_test.h"

using namespace curvetools;

namespace {

using namespace moduletest::names;

// The usage cases of the rejection test pass this text to ExpectRejected along with their
// messages; the file cases there do not.
const char kUsage[] =
    "\nUsage:\nmincwrite (file, vol, info)\nmincwrite (file, vol, 'Like', template)\n"
    "mincwrite (..., 'Format', 'MINC1', 'DataType', 'short', 'Clobber', true)\n";

// An info struct as mincinfo gives it, for the test geometry; the field
// named omit is left empty, and frameLengths replaces the frame lengths.
Array Info(const std::string &omit = "", std::vector<double> frameLengths = {}) {
  const bool withTime = true;
  minctest::Geometry g;
  int n = withTime ? 4 : 3;
  std::vector<std::string> names;
  std::vector<double> sizes, starts, steps, cosines;
  for (int d = 0; d < n; d++) {
    names.push_back(g.dimensions[d].name);
    sizes.push_back((double)g.dimensions[d].size);
    starts.push_back(g.dimensions[d].start);
    steps.push_back(g.dimensions[d].step);
    // Three numbers are added for each dimension in turn, so the 3 x n matrix holds one dimension
    // per column. The time column is all NaN, as time has no direction in space.
    for (int k = 0; k < 3; k++) cosines.push_back(d < 3 ? g.dimensions[d].cosines[k] : NAN);
  }
  // An empty vector means the geometry's own five lengths. Passing {1, 2} instead gives two
  // lengths beside five frame starts, which the rejection test relies on.
  if (frameLengths.empty()) frameLengths.assign(g.lengths, g.lengths + 5);
  // Puts a null array in place of the value when the name is the omitted one; the field name
  // itself stays in the struct. The frame fields and History do not go through it, so omit has no
  // effect on them.
  auto Unless = [&](const char *name, Array value) {
    return omit == name ? nullptr : std::move(value);
  };
  return ehost::Struct(
      {{"DimensionNames", Unless("DimensionNames", ehost::TextCell(names))},
       {"ImageSize", Unless("ImageSize", ehost::Row(sizes))},
       {"Starts", Unless("Starts", ehost::Row(starts))},
       {"Steps", Unless("Steps", ehost::Row(steps))},
       {"DirectionCosines", Unless("DirectionCosines", ehost::Matrix(3, n, cosines))},
       {"FrameStarts", ehost::Column(std::vector<double>(g.starts, g.starts + 5))},
       {"FrameLengths", ehost::Column(frameLengths)},
       {"History", Text("Mon Dec 21 09:00:00 2026>>> made by a test\n")}});
}

// The values must fill the shape: 4 x 3 x 2 x 5 = 120 with time, 24 without.
Array Volume(const std::vector<double> &values, bool withTime = true) {
  return withTime ? ehost::DoubleArray({4, 3, 2, 5}, values)
                  : ehost::DoubleArray({4, 3, 2}, values);
}

using Header = minctest::FileHeader;

// Writes the same geometry in both formats and both floating types, then reads values and header
// back. The cases also cover a lower-case format name and "single" as another word for "float".
TEST(Mincwrite, RoundTripsExactWithTheInfosGeometry) {
  const struct {
    const char *format, *type;
    int32_t formatNumber;
  } cases[] = {{"MINC1", "double", MincFormat1},
               {"MINC2", "double", MincFormat2},
               {"minc1", "float", MincFormat1},
               {"MINC2", "single", MincFormat2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + c.type);
    minctest::Folder folder;
    std::string path = folder.Path("image.mnc");
    // The flag is true for "float" and "single". The values are compared exactly after reading, so
    // those cases need numbers that single precision can hold.
    std::vector<double> values = minctest::TestValues(120, strcmp(c.type, "double") != 0);
    ehost::CallResult result =
        CallBuilt("mincwrite", Args(Text(path), Volume(values), Info(), Text("Format"),
                                    Text(c.format), Text("DataType"), Text(c.type)));
    ASSERT_TRUE(result.ok) << result.error;
    // A successful write must also be silent.
    EXPECT_EQ(result.printed, "");
    MincHeader dimensions;
    // Compared without tolerance: double and float files must give back the very same numbers.
    EXPECT_EQ(minctest::ReadFile(path, &dimensions), values);
    Header read(path);
    EXPECT_EQ(read.header.format, c.formatNumber);
    minctest::Geometry g;
    // Stops the test on a wrong count, before the loop looks at four dimensions.
    ASSERT_EQ(read.header.dimensionCount, 4);
    for (int d = 0; d < 4; d++) {
      EXPECT_STREQ(read.header.dimensions[d].name, g.dimensions[d].name);
      EXPECT_EQ(read.header.dimensions[d].size, g.dimensions[d].size);
      EXPECT_EQ(read.header.dimensions[d].start, g.dimensions[d].start);
      EXPECT_EQ(read.header.dimensions[d].step, g.dimensions[d].step);
      // This includes time, for which Info() passed NaN. NaN never equals anything, so the check
      // passes only if the header reads back the geometry's own numbers there.
      for (int k = 0; k < 3; k++)
        EXPECT_EQ(read.header.dimensions[d].cosines[k], g.dimensions[d].cosines[k]);
    }
    // Copied into vectors so that the five frame values are compared, not the addresses of the
    // arrays.
    EXPECT_EQ(std::vector<double>(read.header.frameStarts, read.header.frameStarts + 5),
              std::vector<double>(g.starts, g.starts + 5));
    EXPECT_EQ(std::vector<double>(read.header.frameLengths, read.header.frameLengths + 5),
              std::vector<double>(g.lengths, g.lengths + 5));
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"image.mnc"})) << "no temporary file is left";
  }
}

TEST(Mincwrite, WritesAMapLikeADynamicTemplate) {
  minctest::Folder folder;
  std::string dynamic = folder.Path("dynamic.mnc"), map = folder.Path("map.mnc");
  minctest::WriteFile(dynamic, minctest::TestValues(120));
  std::vector<double> values = minctest::TestValues(24);
  // The shift sets the map apart from the plain test values, and 0.125 is a power of two, exact in
  // binary.
  for (double &v : values) v += 0.125;
  // The volume has three dimensions and the template four, so mincwrite must match the spatial
  // sizes and leave time out.
  ehost::CallResult result =
      CallBuilt("mincwrite", Args(Text(map), Volume(values, false), Text("Like"), Text(dynamic)));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(minctest::ReadFile(map), values);
  Header read(map);
  EXPECT_EQ(read.header.dimensionCount, 3);
  // -1 stands for no time dimension; the copy with time further down expects index 3.
  EXPECT_EQ(read.header.timeIndex, -1);
  // A slanted direction, so it shows that the cosines came from the template and not from plain
  // axes.
  EXPECT_EQ(read.header.dimensions[0].cosines[1], 0.8);
  // The template's history, then one line that names the call.
  std::string history = read.header.history;
  std::string first = "Mon Dec 21 09:00:00 2026>>> made by a test\n";
  // Begins at ">>>" because the date before it changes with each run; only the end of the history
  // is compared with this.
  std::string last = ">>> mincwrite " + map + " (like " + dynamic + ")\n";
  EXPECT_EQ(history.substr(0, first.size()), first);
  // Guards the next line: with a shorter history the unsigned subtraction would wrap round and
  // substr would throw.
  ASSERT_GE(history.size(), first.size() + last.size());
  EXPECT_EQ(history.substr(history.size() - last.size()), last);
  // Two line ends mean one line from the template and one added by this call, with nothing
  // repeated.
  EXPECT_EQ(std::count(history.begin(), history.end(), '\n'), 2);

  // With the time dimension, the template's frame times come along.
  std::string again = folder.Path("again.mnc");
  std::vector<double> dynamicValues = minctest::TestValues(120);
  // The option name is in lower case here, so this call also shows that letter case does not
  // matter.
  result =
      CallBuilt("mincwrite", Args(Text(again), Volume(dynamicValues), Text("like"), Text(dynamic)));
  ASSERT_TRUE(result.ok) << result.error;
  Header copied(again);
  minctest::Geometry g;
  // Must hold before the frame lengths are worth comparing; index 3 is the fourth dimension.
  ASSERT_EQ(copied.header.timeIndex, 3);
  EXPECT_EQ(std::vector<double>(copied.header.frameLengths, copied.header.frameLengths + 5),
            std::vector<double>(g.lengths, g.lengths + 5));
}

TEST(Mincwrite, ShortFilesKeepEachSliceWithinItsScaling) {
  minctest::Folder folder;
  std::string path = folder.Path("short.mnc");
  std::vector<double> values = minctest::TestValues(120);
  ehost::CallResult result = CallBuilt(
      "mincwrite", Args(Text(path), Volume(values), Info(), Text("DataType"), Text("short")));
  ASSERT_TRUE(result.ok) << result.error;
  std::vector<double> back = minctest::ReadFile(path);
  // Stops here on a wrong size, since the loops index both vectors together.
  ASSERT_EQ(back.size(), values.size());
  // A slice is 4 x 3 voxels; each maps its own range onto 65535 steps.
  for (size_t s = 0; s < 10; s++) {
    // The slice's own range is found first, because the permitted error depends on it. There are
    // 10 slices, 2 in z for each of 5 frames; slice 3 covers values 36 to 47.
    double least = values[12 * s], greatest = values[12 * s];
    for (size_t i = 12 * s; i < 12 * (s + 1); i++)
      least = std::min(least, values[i]), greatest = std::max(greatest, values[i]);
    for (size_t i = 12 * s; i < 12 * (s + 1); i++) {
      // Rounding to the nearest step is off by at most half a step, and the last factor leaves
      // room for floating-point rounding. A slice from 0 to 65.535 has steps of 0.001, so 0.0005
      // is allowed; a constant slice must come back exactly.
      EXPECT_LE(std::fabs(back[i] - values[i]), 0.5 * (greatest - least) / 65535 * 1.000001) << i;
    }
  }
  Header read(path);
  EXPECT_EQ(read.header.storedType, 3);  // NC_SHORT
}

TEST(Mincwrite, ReplacesAFileOnlyWhenAskedTo) {
  minctest::Folder folder;
  std::string path = folder.Path("image.mnc");
  std::vector<double> first = minctest::TestValues(120), second(120, 7.5);
  ASSERT_TRUE(CallBuilt("mincwrite", Args(Text(path), Volume(first), Info())).ok);
  // The raw bytes are kept, so that any change by the refused call would show, in the header as
  // well as in the values.
  std::string before = minctest::Bytes(path);
  ehost::CallResult refused = CallBuilt("mincwrite", Args(Text(path), Volume(second), Info()));
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.errorId, "curvetools:mincwrite:fileExists");
  EXPECT_EQ(refused.error, path + ": exists; not overwritten (ask for clobbering)");
  EXPECT_EQ(minctest::Bytes(path), before);
  // 'Clobber' must work both as a logical and as the number 1; the rejection test checks that 2 is
  // refused.
  for (bool asLogical : {true, false}) {
    Array clobber = asLogical ? ehost::Logical(true) : ehost::Scalar(1);
    ehost::CallResult replaced = CallBuilt(
        "mincwrite", Args(Text(path), Volume(second), Info(), Text("Clobber"), std::move(clobber)));
    ASSERT_TRUE(replaced.ok) << replaced.error;
    EXPECT_EQ(minctest::ReadFile(path), second);
  }
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"image.mnc"}));
}

// Each usage case breaks one rule of the arguments, and each file case has well-formed arguments
// but a file or data that cannot be used. A snapshot of the folder, taken once the test's own
// files exist, must still match after all of them.
TEST(Mincwrite, RejectsWrongCallsAndLeavesTheFolderAsItWas) {
  minctest::Folder folder;
  std::string target = folder.Path("new.mnc"), text = folder.Path("notes.mnc");
  std::string dynamic = folder.Path("dynamic.mnc"), missing = folder.Path("missing.mnc");
  minctest::WriteFile(dynamic, minctest::TestValues(120));
  { std::ofstream(text) << "not an image\n"; }
  std::set<std::string> names = folder.Names();
  std::vector<double> values = minctest::TestValues(120);
  // Builds a new volume on each call, so every case has its own array. It captures copies, as do
  // the case functions, so they do not depend on the locals staying unchanged.
  auto V = [=] { return Volume(values); };
  // Shared by three cases: no Steps, no DimensionNames, and frame lengths that do not match the
  // frames.
  const char *badInfo =
      "INFO must hold DimensionNames (a cell of names), Starts and Steps (one number for each), "
      "and if given "
      "ImageSize, DirectionCosines (3 rows), FrameStarts, FrameLengths (one for each frame) and "
      "History (text).";
  std::vector<moduletest::ErrorCase> usageCases = {
      {"two inputs", [=] { return Args(Text(target), V()); }, "Incorrect number of arguments."},
      {"a number for the file", [=] { return Args(ehost::Scalar(1), V(), Info()); },
       "FILE must be a file name (one row of characters)."},
      {"an int32 volume",
       [=] {
         // The size is right, so the class alone is the reason for refusal.
         return Args(Text(target), ehost::OfClass("int32", {4, 3, 2, 5}), Info());
       },
       "VOL must be a real double or single array."},
      {"a complex volume", [=] { return Args(Text(target), ehost::ComplexMatrix(4, 3), Info()); },
       "VOL must be a real double or single array."},
      {"no template", [=] { return Args(Text(target), V(), Text("Format"), Text("MINC1")); },
       "The geometry must come from an info struct or from 'Like', template (and only one of "
       "them)."},
      {"info and Like",
       [=] { return Args(Text(target), V(), Info(), Text("Like"), Text(dynamic)); },
       "The geometry must come from an info struct or from 'Like', template (and only one of "
       "them)."},
      {"Like a number", [=] { return Args(Text(target), V(), Text("Like"), ehost::Scalar(2)); },
       "'Like' must be a file name or an info struct."},
      {"an option without value", [=] { return Args(Text(target), V(), Info(), Text("Format")); },
       "Options must come in name, value pairs."},
      {"an unknown option",
       [=] { return Args(Text(target), V(), Info(), Text("Compress"), ehost::Scalar(1)); },
       "Unknown option: the options are 'Like', 'Format', 'DataType' and 'Clobber'."},
      {"format MINC3",
       [=] { return Args(Text(target), V(), Info(), Text("Format"), Text("MINC3")); },
       "'Format' must be 'MINC1' or 'MINC2'."},
      {"data type byte",
       [=] { return Args(Text(target), V(), Info(), Text("DataType"), Text("byte")); },
       "'DataType' must be 'double', 'float' or 'short'."},
      {"clobber 2",
       [=] { return Args(Text(target), V(), Info(), Text("Clobber"), ehost::Scalar(2)); },
       "'Clobber' must be true or false."},
      {"a volume of another size",
       [=] {
         // Three slices in z where the info says two, so it fits neither with time nor without.
         return Args(Text(target), ehost::DoubleArray({4, 3, 3}), Info());
       },
       "VOL's size does not match the template's image size (with or without its time dimension)."},
      {"a volume of another size than the file",
       [=] {
         // The same 120 values as the template but with the first two sizes swapped, so comparing
         // element counts would not be enough.
         return Args(Text(target), ehost::DoubleArray({3, 4, 2, 5}), Text("Like"), Text(dynamic));
       },
       "VOL's size does not match the template's image size (with or without its time dimension)."},
      {"an info without Steps", [=] { return Args(Text(target), V(), Info("Steps")); }, badInfo},
      {"an info without names", [=] { return Args(Text(target), V(), Info("DimensionNames")); },
       badInfo},
      {"an info with two frame lengths",
       [=] {
         // Two lengths against the five frame starts that Info() always gives.
         return Args(Text(target), V(), Info("", {1, 2}));
       },
       badInfo},
  };
  moduletest::ExpectRejected("mincwrite", usageCases, kUsage);
  // These strings are named variables because the cases below keep only c_str() pointers into
  // them; they must live until ExpectRejected has run.
  std::string missingMessage = missing + ": no such file", textMessage = text + ": not a MINC file",
              existsMessage = dynamic + ": exists; not overwritten (ask for clobbering)",
              shortMessage = target + ": NaN or infinite values cannot be stored as short";
  std::vector<double> withNaN = values;
  // One NaN is enough for refusal as short, which has no way to store it.
  withNaN[17] = NAN;
  std::vector<moduletest::ErrorCase> fileCases = {
      {"a missing template", [=] { return Args(Text(target), V(), Text("Like"), Text(missing)); },
       missingMessage.c_str()},
      {"a template that is not MINC",
       [=] { return Args(Text(target), V(), Text("Like"), Text(text)); }, textMessage.c_str()},
      {"an existing target", [=] { return Args(Text(dynamic), V(), Info()); },
       existsMessage.c_str()},
      {"NaN in a short file",
       [=] { return Args(Text(target), Volume(withNaN), Info(), Text("DataType"), Text("short")); },
       shortMessage.c_str()},
  };
  moduletest::ExpectRejected("mincwrite", fileCases, "");
  EXPECT_EQ(folder.Names(), names) << "nothing written, nothing left half-way";
  // The table above holds messages, so these two calls are made again to check their identifiers:
  // a template that is absent and one that is not MINC must be told apart.
  EXPECT_EQ(CallBuilt("mincwrite", Args(Text(target), V(), Text("Like"), Text(missing))).errorId,
            "curvetools:mincwrite:missingFile");
  EXPECT_EQ(CallBuilt("mincwrite", Args(Text(target), V(), Text("Like"), Text(text))).errorId,
            "curvetools:mincwrite:notMinc");
}

}  // namespace
