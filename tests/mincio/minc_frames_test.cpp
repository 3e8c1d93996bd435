// Frame times come from the file or are absent (minc_header.h): small MINC
// 1 files made with ncgen from CDL text, each with one way the time
// variables can be missing or unusable, read as the header gives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mincio/minc_info.h"
#include "tests/support/minc_test_files.h"
#include "tests/support/program_run.h"
#include "tests/mincio/scratch.h"

using namespace curvetools;

namespace {

using Values = std::vector<double>;

// A 3-frame image of 2 voxels; extra declares the time variables (and any
// dimension they use), data gives their values.
std::string Cdl(const std::string &dimensions, const std::string &variables,
                const std::string &data) {
  // Each argument is spliced in behind the fixed text of its section, so it must hold complete CDL
  // statements with their own semicolons, and an empty string leaves just the fixed part. The six
  // image values fill time by xspace, 3 by 2.
  return "netcdf frames {\ndimensions:\n time = 3 ; xspace = 2 ;" + dimensions +
         "\nvariables:\n double image(time, xspace) ;\n" + variables +
         "\ndata:\n image = 1, 2, 3, 4, 5, 6 ;\n" + data + "\n}\n";
}

// One file and what its header must give. The two flags say whether the header's pointers are
// non-null, and the value lists are compared only where the pointer is there, so an absent list
// stays empty here.
struct FramesCase {
  const char *name;
  std::string cdl;
  bool hasStarts, hasLengths;
  Values starts, lengths;
};

// The cases differ in the text of the time variables alone. A time variable that is text or too
// short gives no starts unless both time:start and time:step are there; then frame k starts at
// start + k * step, so 10 and 5 give 10, 15, 20. A missing or unusable time-width leaves the
// lengths absent and the starts untouched.
TEST(MincFrames, StartsAndLengthsComeFromTheFileOrAreAbsent) {
  const FramesCase cases[] = {
      {"time and time-width",
       Cdl("", " double time(time) ; double time-width(time) ;",
           " time = 0, 60, 180 ;\n time-width = 60, 120, 240 ;"),
       true, true, {0, 60, 180}, {60, 120, 240}},
      {"no time-width",
       Cdl("", " double time(time) ;", " time = 0, 60, 180 ;"), true, false, {0, 60, 180}, {}},
      {"time-width of the wrong length",
       Cdl(" two = 2 ;", " double time(time) ; double time-width(two) ;",
           " time = 0, 60, 180 ;\n time-width = 60, 120 ;"),
       true, false, {0, 60, 180}, {}},
      {"text time-width",
       Cdl("", " double time(time) ; char time-width(time) ;",
           " time = 0, 60, 180 ;\n time-width = \"abc\" ;"),
       true, false, {0, 60, 180}, {}},
      {"text time", Cdl("", " char time(time) ;", " time = \"abc\" ;"), false, false, {}, {}},
      {"short time", Cdl(" two = 2 ;", " double time(two) ;", " time = 0, 60 ;"), false, false, {}, {}},
      {"no time variable", Cdl("", "", ""), false, false, {}, {}},
      {"start and step alone",
       Cdl("", " double time ; time:start = 10. ; time:step = 5. ;", ""), true, false, {10, 15, 20}, {}},
      {"start without step", Cdl("", " double time ; time:start = 10. ;", ""), false, false, {}, {}},
      {"short time, start and step",
       Cdl(" two = 2 ;", " double time(two) ; time:start = 10. ; time:step = 5. ;", " time = 0, 60 ;"),
       true, false, {10, 15, 20}, {}},
  };
  for (const FramesCase &c : cases) {
    SCOPED_TRACE(c.name);
    scratch::Folder folder;
    scratch::WriteBytes(folder.Path("f.cdl"), c.cdl);
    programrun::Outcome made =
        programrun::RunProgram({MINCIO_NCGEN, "-o", folder.Path("f.mnc"), folder.Path("f.cdl")});
    // Stopping here keeps a CDL text that ncgen rejects from showing up later as a failure of the
    // header reader.
    ASSERT_EQ(made.status, 0) << made.err;
    MincHeader header = {};
    MincMessage message = {};
    ASSERT_EQ(MincReadHeader(folder.Path("f.mnc").c_str(), &header, &message), MincOk) << message.text;
    // The header lists the fastest varying dimension first, the reverse of the CDL order
    // image(time, xspace), so xspace is 0 and time is 1.
    ASSERT_EQ(header.timeIndex, 1);
    EXPECT_EQ(header.frameStarts != nullptr, c.hasStarts);
    EXPECT_EQ(header.frameLengths != nullptr, c.hasLengths);
    // Presence was checked above without stopping the test, so the pointer itself must guard the
    // read of three values: a wrongly absent array is then a failed expectation and not a crash.
    if (header.frameStarts != nullptr) {
      EXPECT_EQ(Values(header.frameStarts, header.frameStarts + 3), c.starts);
    }
    if (header.frameLengths != nullptr) {
      EXPECT_EQ(Values(header.frameLengths, header.frameLengths + 3), c.lengths);
    }
    MincFreeHeader(&header);
  }
}

// Compares whole names from entry 1 on; a name held by entry 0 alone is not found.
bool HasVariable(const MincHeader &header, const char *name) {
  for (int32_t v = 1; v < header.variableCount; v++) {
    if (std::string(header.variables[v].name) == name) return true;
  }
  return false;
}

// The writer stores only the frame times it is given: without lengths no
// time-width variable at all (one defined but unwritten reads back as fill
// values), without starts the time dimension's start and step alone.
TEST(MincFrames, TheWriterStoresOnlyTheFrameTimesGiven) {
  // readStarts differs from starts where the time dimension's step speaks for the frames: with
  // step 60 and no starts given, the reader still derives them, while the default step of 1 gives
  // none.
  const struct {
    const char *name;
    bool starts, lengths;
    double timeStep;
    bool readStarts;
  } cases[] = {
      {"both", true, true, 1, true},
      {"starts only", true, false, 1, true},
      {"lengths only, step 60", false, true, 60, true},
      {"neither, step 60", false, false, 60, true},
      {"neither, the default start and step", false, false, 1, false},
  };
  for (int32_t format : {MincFormat1, MincFormat2}) {
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.name) + (format == MincFormat1 ? ", MINC 1" : ", MINC 2"));
      minctest::Folder folder;
      const minctest::Geometry g;  // the frame times written
      std::string path = folder.Path("image.mnc");
      // A fatal assertion inside a helper returns from the helper alone; this wrapper makes it end
      // the test too, before a half-made file is read.
      ASSERT_NO_FATAL_FAILURE(minctest::WriteFrameTimes(path, format, c.timeStep, c.starts, c.lengths));
      MincHeader header = {};
      MincMessage message = {};
      ASSERT_EQ(MincReadHeader(path.c_str(), &header, &message), MincOk) << message.text;
      EXPECT_EQ(HasVariable(header, "time-width"), c.lengths);
      // These two must stop the test, because the reads below are guarded by the case's flags and
      // not by the pointers.
      ASSERT_EQ(header.frameStarts != nullptr, c.readStarts);
      ASSERT_EQ(header.frameLengths != nullptr, c.lengths);
      // Without stored starts the five expected times are k * 60, from start 0 and step 60. The
      // last case has step 1, but there this list goes unused because readStarts is false.
      Values starts = c.starts ? Values(g.starts, g.starts + 5) : Values{0, 60, 120, 180, 240};
      if (c.readStarts) {
        EXPECT_EQ(Values(header.frameStarts, header.frameStarts + 5), starts);
      }
      if (c.lengths) {
        EXPECT_EQ(Values(header.frameLengths, header.frameLengths + 5),
                  Values(g.lengths, g.lengths + 5));
      }
      MincFreeHeader(&header);
    }
  }
}

}  // namespace
