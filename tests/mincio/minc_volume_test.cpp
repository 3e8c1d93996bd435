// The MINC image reader and writer: exact round trips, files of minc-tools
// read as mincextract reads them, blocks equal to parts of the whole, and
// refused calls that leave no file behind.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mincio/minc_history.h"
#include "mincio/minc_info.h"
#include "mincio/minc_volume_read.h"
#include "tests/support/minc_test_files.h"
#include "mincio/minc_volume_write.h"
#include "tests/support/program_run.h"

using namespace curvetools;

namespace {

namespace fs = std::filesystem;

using minctest::Bytes;
using minctest::Folder;
using minctest::Geometry;
using minctest::Layout;
using minctest::ReadFile;
using minctest::TestValues;
using minctest::WriteWhole;

// A tool's standard output; it must end with status 0.
std::string ToolOutput(const std::vector<std::string> &command) {
  // A failed run is recorded without stopping, so the caller still gets whatever was printed and
  // its own comparison runs as well.
  programrun::Outcome run = programrun::RunProgram(command);
  EXPECT_EQ(run.status, 0) << command[0] << ": " << run.err;
  return run.out;
}

// What mincextract -double gives for a file, in file order (= our order).
std::vector<double> Extracted(const std::string &path) {
  // The output is raw doubles in the machine's own byte order, held in a string because that keeps
  // zero bytes. The division drops an incomplete last value, and memcpy avoids reading the
  // characters through a double pointer.
  std::string bytes = ToolOutput({MINCIO_MINCEXTRACT, "-double", path});
  std::vector<double> values(bytes.size() / sizeof(double));
  memcpy(values.data(), bytes.data(), values.size() * sizeof(double));
  return values;
}

const char *FormatName(int32_t format) { return format == MincFormat1 ? "MINC 1" : "MINC 2"; }

// Writes 120 values with geometry, frame times, history and one extra attribute set, then checks
// them by three routes: the library's reader, mincextract, and the header.
TEST(MincVolume, RoundTripsExactWithGeometryFramesAndHistory) {
  const struct {
    int32_t format, type;
  } cases[] = {{MincFormat1, MincStoreDouble}, {MincFormat2, MincStoreDouble},
               {MincFormat1, MincStoreFloat},  {MincFormat2, MincStoreFloat}};
  Geometry g;
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(FormatName(c.format)) + (c.type == MincStoreFloat ? " float" : " double"));
    Folder folder;
    std::string path = folder.Path("image.mnc");
    // The second argument is true for the float cases, whose values must survive narrowing to
    // float, or the exact comparisons below could not hold.
    std::vector<double> values = TestValues(4 * 3 * 2 * 5, c.type == MincStoreFloat);
    MincWriteLayout layout = Layout(g, c.format, c.type);
    double fit[3] = {0.25, 0.08, 0.05};
    MincAttribute attributes[2] = {};
    snprintf(attributes[0].name, sizeof attributes[0].name, "parameters");
    // Type 6 goes with numbers and type 2 with text. The length counts numbers or characters, so
    // "convolution" has 11, without its terminating null.
    attributes[0].type = 6;
    attributes[0].length = 3;
    attributes[0].numbers = fit;
    snprintf(attributes[1].name, sizeof attributes[1].name, "model");
    attributes[1].type = 2;
    attributes[1].text = (char *)"convolution";
    attributes[1].length = 11;
    MincAttributeSet extra = {};
    snprintf(extra.name, sizeof extra.name, "provenance");
    extra.count = 2;
    extra.attributes = attributes;
    layout.extraCount = 1;
    // The layout holds pointers to locals: extra points to attributes, which points to fit. They
    // must stay alive and unchanged until WriteWhole has returned.
    layout.extra = &extra;
    WriteWhole(path, layout, values);
    EXPECT_EQ(ReadFile(path), values);
    // The tools read the same real values.
    EXPECT_EQ(Extracted(path), values);

    MincHeader header = {};
    MincMessage message = {};
    ASSERT_EQ(MincReadHeader(path.c_str(), &header, &message), MincOk) << message.text;
    EXPECT_EQ(header.format, c.format);
    ASSERT_EQ(header.dimensionCount, 4);
    for (int d = 0; d < 4; d++) {
      EXPECT_STREQ(header.dimensions[d].name, g.dimensions[d].name);
      EXPECT_EQ(header.dimensions[d].size, g.dimensions[d].size);
      EXPECT_EQ(header.dimensions[d].start, g.dimensions[d].start);
      EXPECT_EQ(header.dimensions[d].step, g.dimensions[d].step);
      EXPECT_EQ(header.dimensions[d].hasCosines, g.dimensions[d].hasCosines);
      for (int k = 0; k < 3; k++) EXPECT_EQ(header.dimensions[d].cosines[k], g.dimensions[d].cosines[k]);
    }
    ASSERT_EQ(header.timeIndex, 3);
    EXPECT_EQ(std::vector<double>(header.frameStarts, header.frameStarts + 5),
              std::vector<double>(g.starts, g.starts + 5));
    EXPECT_EQ(std::vector<double>(header.frameLengths, header.frameLengths + 5),
              std::vector<double>(g.lengths, g.lengths + 5));
    // The same type numbers as for attributes: 5 is float and 6 is double. The short store further
    // down reads back as 3.
    EXPECT_EQ(header.storedType, c.type == MincStoreFloat ? 5 : 6);
    EXPECT_STREQ(header.history, layout.history);
    bool found = false;
    for (int32_t v = 0; v < header.variableCount; v++) {
      // The extra set comes back as a variable of the same name, at a place the test does not
      // assume. The found flag is needed because the attribute checks would otherwise pass unrun
      // if the set were lost.
      if (strcmp(header.variables[v].name, "provenance") != 0) continue;
      found = true;
      for (int32_t a = 0; a < header.variables[v].count; a++) {
        const MincAttribute &att = header.variables[v].attributes[a];
        if (strcmp(att.name, "parameters") == 0) {
          EXPECT_EQ(std::vector<double>(att.numbers, att.numbers + att.length),
                    std::vector<double>(fit, fit + 3));
        }
        if (strcmp(att.name, "model") == 0) {
          EXPECT_STREQ(att.text, "convolution");
        }
      }
    }
    EXPECT_TRUE(found);
    MincFreeHeader(&header);
    // Just the target may remain in the folder, so a temporary file left by the writer fails here.
    EXPECT_EQ(folder.Names(), std::set<std::string>{"image.mnc"});
  }
}

// rawtominc's files: double and float read exactly; integer files (with
// slice scaling) read as mincextract -double reads them.
TEST(MincVolume, ReadsFilesOfMincTools) {
  // exact says that the stored type holds the input values unchanged. floatExact asks for input
  // that float can hold, and it is true for the rows whose raw input is float.
  const struct {
    const char *options;
    bool exact;
    bool floatExact;
  } cases[] = {
      {"-double", true, false},          {"-double -2", true, false},
      {"-float", true, true},            {"-float -2", true, true},
      {"-double -oshort", false, false}, {"-double -oshort -2", false, false},
      {"-double -obyte", false, false},  {"-float -obyte -2", false, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.options);
    Folder folder;
    std::vector<double> values = TestValues(5 * 2 * 3 * 4, c.floatExact);
    std::string raw = folder.Path("values.raw");
    {
      // The inner block closes the stream at its end, which flushes the raw file before rawtominc
      // reads it.
      std::ofstream out(raw, std::ios::binary);
      // The test is for an option text that begins with -float, since the first option names the
      // type of the raw input, whatever type is stored.
      if (strstr(c.options, "-float") == c.options) {
        std::vector<float> floats(values.begin(), values.end());
        out.write((const char *)floats.data(), floats.size() * sizeof(float));
      } else {
        out.write((const char *)values.data(), values.size() * sizeof(double));
      }
    }
    std::string path = folder.Path("made.mnc");
    std::vector<std::string> command = {MINCIO_RAWTOMINC};
    std::istringstream options(c.options);
    for (std::string option; options >> option;) command.push_back(option);
    // The sizes are given slowest dimension first, so 5 2 3 4 means 5 frames of 2 slices of 3 rows
    // of 4 voxels. The header lists them the other way round: dimension 0 is xspace with 4 and
    // dimension 3 is time with 5.
    command.insert(command.end(), {"-input", raw, "-frame_times", "0,1,3,6,10", "-frame_widths", "1,2,3,4,5",
                                   path, "5", "2", "3", "4"});
    ToolOutput(command);
    MincHeader header = {};
    std::vector<double> read = ReadFile(path, &header);
    ASSERT_EQ(header.dimensionCount, 4);
    EXPECT_STREQ(header.dimensions[0].name, "xspace");
    EXPECT_STREQ(header.dimensions[3].name, "time");
    EXPECT_EQ(header.dimensions[0].size, 4);
    EXPECT_EQ(header.dimensions[3].size, 5);
    if (c.exact) {
      EXPECT_EQ(read, values);
    }
    // This holds for the integer files too: both programs must apply the slice scaling with
    // identical arithmetic, down to the last bit.
    EXPECT_EQ(read, Extracted(path));
    if (!c.exact) {
      EXPECT_TRUE(header.sliceScaled);
      // Scaled to 8 or 16 bits per slice: close, not equal.
      for (size_t i = 0; i < values.size(); i++) EXPECT_NEAR(read[i], values[i], 0.03);
    }
  }
}

// A slice is the first two dimensions, 4 by 3, so 12 values share one scale.
TEST(MincVolume, ShortStoreScalesEachSliceAsTheToolsReadIt) {
  Geometry g;
  for (int32_t format : {MincFormat1, MincFormat2}) {
    SCOPED_TRACE(FormatName(format));
    Folder folder;
    std::string path = folder.Path("short.mnc");
    std::vector<double> values = TestValues(4 * 3 * 2 * 5, false);
    // Indices 12 to 23 are the second slice of the first frame. Its minimum equals its maximum, so
    // its range is zero, which a scaling that divides by the range must treat apart.
    for (int i = 12; i < 24; i++) values[i] = 71.5;  // one flat slice
    WriteWhole(path, Layout(g, format, MincStoreShort), values);
    MincHeader header = {};
    std::vector<double> read = ReadFile(path, &header);
    EXPECT_TRUE(header.sliceScaled);
    EXPECT_EQ(header.storedType, 3);
    EXPECT_EQ(read, Extracted(path));
    // A 16-bit store rounds within the range of its slice, so these values come back close, while
    // the flat slice below must come back exactly.
    for (size_t i = 0; i < values.size(); i++) EXPECT_NEAR(read[i], values[i], 1e-4);
    for (int i = 12; i < 24; i++) EXPECT_EQ(read[i], 71.5);
  }
}

TEST(MincVolume, FramesAndBlocksEqualPartsOfTheWhole) {
  Geometry g;
  for (int32_t format : {MincFormat1, MincFormat2}) {
    SCOPED_TRACE(FormatName(format));
    Folder folder;
    std::string path = folder.Path("image.mnc");
    std::vector<double> values = TestValues(120, false);
    // Written frame by frame, as a tool that makes one frame at a time would.
    MincWriteLayout layout = Layout(g, format, MincStoreDouble);
    MincWriter *writer = nullptr;
    MincMessage message = {};
    ASSERT_EQ(MincCreateWriter(path.c_str(), &layout, &writer, &message), MincOk) << message.text;
    // Time varies slowest, so a frame is 4 * 3 * 2 = 24 consecutive values and frame k starts at
    // 24 * k; frame 2, for example, is values 48 to 71.
    for (int64_t k = 0; k < 5; k++) {
      int64_t start[4] = {0, 0, 0, k}, count[4] = {4, 3, 2, 1};
      ASSERT_EQ(MincWriteBlock(writer, start, count, values.data() + 24 * k, &message), MincOk);
    }
    // The finished file appears under its path with this call, so it must succeed before a reader
    // opens that path.
    ASSERT_EQ(MincFinishWriter(writer, &message), MincOk) << message.text;

    MincReader *reader = nullptr;
    ASSERT_EQ(MincOpenReader(path.c_str(), &reader, &message), MincOk) << message.text;
    for (int64_t k = 0; k < 5; k++) {
      std::vector<double> frame(24);
      int64_t start[4] = {0, 0, 0, k}, count[4] = {4, 3, 2, 1};
      ASSERT_EQ(MincReadBlock(reader, start, count, frame.data(), &message), MincOk);
      EXPECT_EQ(frame, std::vector<double>(values.begin() + 24 * k, values.begin() + 24 * (k + 1)));
    }
    // x 1..2, y 2, z 0..1, t 3: the column-major order of the block.
    double block[4];
    int64_t start[4] = {1, 2, 0, 3}, count[4] = {2, 1, 2, 1};
    ASSERT_EQ(MincReadBlock(reader, start, count, block, &message), MincOk);
    // The index has x fastest and t slowest. The first voxel of the block, (1, 2, 0, 3), is 1 + 4
    // * (2 + 3 * (0 + 2 * 3)) = 81, and the other three are 82, 93 and 94.
    auto at = [&](int x, int y, int z, int t) { return values[x + 4 * (y + 3 * (z + 2 * t))]; };
    EXPECT_EQ(block[0], at(1, 2, 0, 3));
    EXPECT_EQ(block[1], at(2, 2, 0, 3));
    EXPECT_EQ(block[2], at(1, 2, 1, 3));
    EXPECT_EQ(block[3], at(2, 2, 1, 3));
    MincCloseReader(reader);
  }
}

TEST(MincVolume, ThreeDimensionalPartOfAFourDimensionalGeometry) {
  Geometry g;
  Folder folder;
  std::string path = folder.Path("map.mnc");
  std::vector<double> values = TestValues(24, false);
  // The last argument keeps the first three dimensions of the geometry, 4 * 3 * 2 = 24 values.
  // With no time dimension in the file, timeIndex must be -1.
  WriteWhole(path, Layout(g, MincFormat2, MincStoreDouble, 3), values);
  MincHeader header = {};
  EXPECT_EQ(ReadFile(path, &header), values);
  EXPECT_EQ(header.dimensionCount, 3);
  EXPECT_EQ(header.timeIndex, -1);
}

// The steps share one folder and build on each other: text.mnc and image.mnc stay in it, so the
// folder listings further down include them.
TEST(MincVolume, RefusedCallsSayWhyAndLeaveNoFile) {
  Folder folder;
  Geometry g;
  MincMessage message = {};
  MincHeader header = {};
  std::string missing = folder.Path("missing.mnc");
  EXPECT_EQ(MincReadHeader(missing.c_str(), &header, &message), MincMissing);
  EXPECT_NE(strstr(message.text, "missing.mnc: no such file"), nullptr) << message.text;

  std::string text = folder.Path("text.mnc");
  std::ofstream(text) << "not an image\n";
  EXPECT_EQ(MincReadHeader(text.c_str(), &header, &message), MincNotMinc);
  EXPECT_NE(strstr(message.text, "not a MINC file"), nullptr) << message.text;

  // A block past the end of a dimension is refused unread.
  std::string path = folder.Path("image.mnc");
  std::vector<double> values = TestValues(120, false);
  WriteWhole(path, Layout(g, MincFormat1, MincStoreDouble), values);
  MincReader *reader = nullptr;
  ASSERT_EQ(MincOpenReader(path.c_str(), &reader, &message), MincOk);
  double one[24];
  // The frames are 0 to 4, so start 5 is the first index out of range although the count is just
  // 1. The message must name the dimension at fault.
  int64_t start[4] = {0, 0, 0, 5}, count[4] = {4, 3, 2, 1};
  EXPECT_EQ(MincReadBlock(reader, start, count, one, &message), MincBadRequest);
  EXPECT_NE(strstr(message.text, "dimension time"), nullptr) << message.text;
  MincCloseReader(reader);

  // An existing target is not overwritten without clobbering, and with it
  // is replaced whole.
  std::string before = Bytes(path);
  MincWriteLayout layout = Layout(g, MincFormat2, MincStoreFloat);
  MincWriter *writer = nullptr;
  EXPECT_EQ(MincCreateWriter(path.c_str(), &layout, &writer, &message), MincExists);
  EXPECT_NE(strstr(message.text, "exists; not overwritten"), nullptr) << message.text;
  EXPECT_EQ(writer, nullptr);
  // Comparing the bytes before and after shows that the refused call did not touch the existing
  // file; the null writer shows there is nothing to finish or abandon.
  EXPECT_EQ(Bytes(path), before);

  // A write that fails half-way (NaN into short) leaves nothing behind.
  std::string other = folder.Path("other.mnc");
  layout.storedType = MincStoreShort;
  ASSERT_EQ(MincCreateWriter(other.c_str(), &layout, &writer, &message), MincOk);
  std::vector<double> bad = values;
  bad[7] = NAN;
  int64_t whole[4] = {4, 3, 2, 5}, origin[4] = {0, 0, 0, 0};
  // The refusal does not end the writer: it still takes the next call and must be given up with
  // MincAbandonWriter.
  EXPECT_EQ(MincWriteBlock(writer, origin, whole, bad.data(), &message), MincBadRequest);
  // A block that cuts a slice is refused too.
  int64_t half[4] = {2, 3, 2, 5};
  EXPECT_EQ(MincWriteBlock(writer, origin, half, bad.data(), &message), MincBadRequest);
  EXPECT_NE(strstr(message.text, "whole slices"), nullptr) << message.text;
  MincAbandonWriter(writer);
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"image.mnc", "text.mnc"}));

  // The target appearing while the file is written is not clobbered either.
  layout.storedType = MincStoreDouble;
  ASSERT_EQ(MincCreateWriter(other.c_str(), &layout, &writer, &message), MincOk);
  ASSERT_EQ(MincWriteBlock(writer, origin, whole, values.data(), &message), MincOk);
  // Clobber is off and the path was free when the writer was created, so the clash can come to
  // light only when the file is finished. The newcomer must keep its bytes and the temporary file
  // must go, with no call to abandon the writer.
  std::ofstream(other) << "arrived meanwhile\n";
  EXPECT_EQ(MincFinishWriter(writer, &message), MincExists);
  EXPECT_EQ(Bytes(other), "arrived meanwhile\n");
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"image.mnc", "other.mnc", "text.mnc"}));

  // With clobber the regular file in the way is replaced even though it holds plain text and not
  // an image.
  layout.clobber = true;
  WriteWhole(other, layout, values);
  EXPECT_EQ(ReadFile(other), values);
}

TEST(MincHistory, LineAndAppendedText) {
  char line[64];
  MincHistoryLine("mincwrite (x)", line, sizeof line);
  // The text ">>> mincwrite (x)" and its newline are 18 characters, so a length above 20 shows
  // that the line holds more than the call.
  ASSERT_GT(strlen(line), 20u);
  EXPECT_NE(strstr(line, ">>> mincwrite (x)\n"), nullptr) << line;
  // A size of 24 leaves room for 23 characters and the null. The call is cut short, but the
  // newline is kept as the last character, at index 22, so the next history line still starts on
  // its own.
  MincHistoryLine("a very long call that cannot fit in the few bytes given", line, 24);
  EXPECT_EQ(strlen(line), 23u);
  EXPECT_EQ(line[22], '\n');
  const struct {
    const char *history, *expected;
  } cases[] = {{nullptr, "L\n"}, {"", "L\n"}, {"old\n", "old\nL\n"}, {"old", "old\nL\n"}};
  // A newline is put between the old text and the new line only where the old text lacks one, and
  // a null history counts as empty. The result is a new allocation that the caller frees.
  for (const auto &c : cases) {
    char *text = MincAppendHistory(c.history, "L\n");
    EXPECT_STREQ(text, c.expected);
    free(text);
  }
}

}  // namespace
