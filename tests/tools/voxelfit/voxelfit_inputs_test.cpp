// voxelfit refuses what it cannot fit honestly, in one line naming the file
// or option, before any output is made: frame times the image does not
// give, no frames, frames of no length, weights that are all 0; text
// inputs that are not regular files or are too large; numbers that are not
// finite; resampling beyond the sample limit.  The images are MINC 1 files
// that ncgen makes from CDL text, 2 x 2 voxels, so that each case shows its
// one fault.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tools/voxelfit/curve_text.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

namespace {

using programrun::Outcome;

class Folder : public tempfolder::Folder {
 public:
  Folder() : tempfolder::Folder("voxelfit_inputs") {}
};

const char *const Quantities[5] = {"p0", "p1", "p2", "cost", "exitflag"};

// A MINC 1 image of frames x 2 x 2 voxels.  time is the time dimension's
// size (or UNLIMITED), the rest CDL text for what the case changes.
struct Cdl {
  std::string time = "3";
  std::string dimensions;
  std::string variables = "double time(time) ; double time-width(time) ;";
  std::string data = "time = 0, 10, 20 ; time-width = 10, 10, 10 ;";
  int frames = 3;  // frames of image values
};

std::string Text(const Cdl &c) {
  std::string values;
  for (int i = 0; i < 4 * c.frames; i++) values += (i > 0 ? ", " : "") + std::to_string(1 + i % 7);
  std::string data = c.data;
  if (c.frames > 0) data += " image = " + values + " ;";
  return "netcdf f {\ndimensions:\n  time = " + c.time + " ;\n  yspace = 2 ;\n  xspace = 2 ;\n  " +
         c.dimensions +
         "\nvariables:\n  double yspace ; yspace:start = 0. ; yspace:step = 1. ;\n"
         "  double xspace ; xspace:start = 0. ; xspace:step = 1. ;\n"
         "  double image(time, yspace, xspace) ; image:valid_range = 0., 10. ;\n  " +
         c.variables + "\ndata:\n  " + data + "\n}\n";
}

Outcome RunIn(const Folder &folder, const std::vector<std::string> &words) {
  programrun::Options options;
  options.folder = folder.path();
  return programrun::RunProgram(words, options);
}

// name in the folder made by ncgen from the case's CDL.
void MakeImage(const Folder &folder, const std::string &name, const Cdl &cdl) {
  tempfolder::WriteBytes(folder.Path("f.cdl"), Text(cdl));
  Outcome made = RunIn(folder, {VOXELFIT_NCGEN, "-o", name, "f.cdl"});
  ASSERT_EQ(made.status, 0) << made.err << Text(cdl);
  std::remove(folder.Path("f.cdl").c_str());
}

// The small text inputs every case may use: an input curve over the frames,
// a valid frame list and weights.
void WriteTexts(const Folder &folder) {
  tempfolder::WriteBytes(folder.Path("input.txt"), "0 1\n10 2\n20 3\n30 4\n");
  tempfolder::WriteBytes(folder.Path("frames.txt"), "0 10\n10 10\n20 10\n");
  tempfolder::WriteBytes(folder.Path("weights.txt"), "1\n0\n2\n");
}

struct Row {
  const char *name;
  std::vector<std::string> arguments;  // before the operands
  std::vector<std::string> operands;   // image, curve, prefix
  std::string line;                    // the whole first line on standard error, "" for none
  int status;
};

// Runs every row in folder: a refusal prints exactly its line (a bad
// command line then the usage, other refusals nothing more) and leaves the
// folder as it was; a fit writes the five outputs, removed again.
void RunRows(const Folder &folder, const std::vector<Row> &rows) {
  for (const Row &row : rows) {
    std::set<std::string> before = folder.Names();
    std::vector<std::string> words = {VOXELFIT_PROGRAM, "--quiet"};
    words.insert(words.end(), row.arguments.begin(), row.arguments.end());
    words.insert(words.end(), row.operands.begin(), row.operands.end());
    Outcome run = RunIn(folder, words);
    EXPECT_EQ(run.status, row.status) << row.name << ": " << run.err;
    std::vector<std::string> lines = programrun::Lines(run.err);
    std::set<std::string> after = folder.Names();
    if (row.status == 0) {
      EXPECT_EQ(lines.size(), row.line.empty() ? 0u : 1u) << row.name << ": " << run.err;
      if (!lines.empty()) {
        EXPECT_EQ(lines[0], row.line) << row.name;
      }
      for (const char *q : Quantities) {
        std::string name = row.operands[2] + "_" + q + ".mnc";
        EXPECT_EQ(after.count(name), 1u) << row.name << ": " << name;
        after.erase(name);
      }
    } else {
      EXPECT_EQ(lines.empty() ? std::string() : lines[0], row.line) << row.name;
      if (row.status == 1) {
        EXPECT_EQ(lines.size(), 1u) << row.name << ": " << run.err;
      }
    }
    EXPECT_EQ(after, before) << row.name;
    // What a wrong run left must not fail the rows after it.
    for (const char *q : Quantities) std::remove(folder.Path(row.operands[2] + "_" + q + ".mnc").c_str());
  }
}

bool HaveNcgen() { return std::string(VOXELFIT_NCGEN).size() > 0; }

// The cases on the text inputs (WriteTexts) and one valid image,
// good.mnc, in folder; skipped without ncgen.
class GoodImage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveNcgen()) GTEST_SKIP() << "ncgen not found (Debian: netcdf-bin)";
    WriteTexts(folder);
    MakeImage(folder, "good.mnc", Cdl());
  }
  Folder folder;
};
using VoxelfitWeights = GoodImage;
using VoxelfitTextInputs = GoodImage;
using VoxelfitNumbers = GoodImage;
using VoxelfitLimits = GoodImage;

// Frame starts and lengths come from the image's time and time-width
// variables, one number per frame, or from --frames; never made up.
TEST(VoxelfitFrames, OnlyFromTheImageOrFramesAndNeverEmpty) {
  if (!HaveNcgen()) GTEST_SKIP() << "ncgen not found (Debian: netcdf-bin)";
  Folder folder;
  WriteTexts(folder);
  // Each image: the time dimension's size, more dimensions, the time
  // variables and their data, the frames of image values (as Cdl).
  const std::string both = "double time(time) ; double time-width(time) ;";
  const std::pair<const char *, Cdl> images[] = {
      {"good.mnc", Cdl()},
      {"nowidth.mnc", {"3", "", "double time(time) ;", "time = 0, 10, 20 ;", 3}},
      {"otherwidth.mnc",
       {"3", "two = 2 ;", "double time(time) ; double time-width(two) ;",
        "time = 0, 10, 20 ; time-width = 10, 10 ;", 3}},
      {"notimes.mnc", {"3", "", "double time-width(time) ;", "time-width = 10, 10, 10 ;", 3}},
      {"texttimes.mnc",
       {"3", "", "char time(time) ; double time-width(time) ;", "time = \"abc\" ; time-width = 10, 10, 10 ;", 3}},
      {"shorttimes.mnc",
       {"3", "two = 2 ;", "double time(two) ; double time-width(time) ;",
        "time = 0, 10 ; time-width = 10, 10, 10 ;", 3}},
      // Starts from the time axis's start and step.
      {"regular.mnc",
       {"3", "", "double time ; time:start = 0. ; time:step = 10. ; double time-width(time) ;",
        "time-width = 10, 10, 10 ;", 3}},
      {"noframes.mnc", {"UNLIMITED", "", both, "", 0}},
      {"zerolength.mnc", {"3", "", both, "time = 0, 10, 20 ; time-width = 10, 0, 10 ;", 3}}};
  for (const auto &image : images) MakeImage(folder, image.first, image.second);
  tempfolder::WriteBytes(folder.Path("zeroframe.txt"), "0 10\n10 0\n20 10\n");
  // A run on image and the input curve that fits, or that voxelfit refuses
  // with what it says of the file named.
  auto fits = [](const char *name, std::vector<std::string> arguments, const std::string &image) {
    return Row{name, std::move(arguments), {image, "input.txt", "out"}, "", 0};
  };
  auto refused = [](const char *name, std::vector<std::string> arguments, const std::string &image,
                    const std::string &file, const std::string &what) {
    return Row{name, std::move(arguments), {image, "input.txt", "out"}, "voxelfit: " + file + ": " + what, 1};
  };
  const std::vector<std::string> frames = {"--frames", "frames.txt"};
  const std::string noLengths = "the image has no frame lengths (time-width); give them with --frames";
  const std::string noTimes = "the image has no frame times; give them with --frames";
  const std::string noFrames = "the image has no frames (its time dimension is empty)";
  const std::string lengthZero = "frame 2 has length 0; a frame must last more than 0 s";
  const std::vector<Row> rows = {
      fits("times and widths", {}, "good.mnc"),
      fits("times from start and step", {}, "regular.mnc"),
      refused("no time-width", {}, "nowidth.mnc", "nowidth.mnc", noLengths),
      refused("a time-width of another length", {}, "otherwidth.mnc", "otherwidth.mnc", noLengths),
      fits("no time-width, --frames", frames, "nowidth.mnc"),
      refused("no time variable", {}, "notimes.mnc", "notimes.mnc", noTimes),
      refused("time as text", {}, "texttimes.mnc", "texttimes.mnc", noTimes),
      refused("time of another length", {}, "shorttimes.mnc", "shorttimes.mnc", noTimes),
      fits("no time variable, --frames", frames, "notimes.mnc"),
      refused("no frames", {}, "noframes.mnc", "noframes.mnc", noFrames),
      refused("no frames, --frames", frames, "noframes.mnc", "noframes.mnc", noFrames),
      refused("a frame of length 0", {}, "zerolength.mnc", "zerolength.mnc", lengthZero),
      fits("a frame of length 0, --frames", frames, "zerolength.mnc"),
      refused("a frame of length 0 in --frames", {"--frames", "zeroframe.txt"}, "good.mnc", "zeroframe.txt",
              lengthZero),
  };
  RunRows(folder, rows);
}

// A weight of 0 leaves a frame out; weights that leave every frame out
// would fit nothing.
TEST_F(VoxelfitWeights, SomeFrameMustCount) {
  tempfolder::WriteBytes(folder.Path("zeros.txt"), "0\n0\n0\n");
  tempfolder::WriteBytes(folder.Path("negative.txt"), "1\n-1\n1\n");
  const std::vector<std::string> operands = {"good.mnc", "input.txt", "out"};
  const std::vector<Row> rows = {
      {"one frame left out", {"--weights", "weights.txt"}, operands, "", 0},
      {"the frame lengths", {"--weights", "lengths"}, operands, "", 0},
      {"every weight 0", {"--weights", "zeros.txt"}, operands,
       "voxelfit: zeros.txt: every weight is 0, so no frame would take part", 1},
      {"a negative weight", {"--weights", "negative.txt"}, operands, "voxelfit: negative.txt: a weight is negative",
       1},
  };
  RunRows(folder, rows);
}

// The input curve, --frames and --weights are read only from regular
// files of at most TextInputMaxBytes: a FIFO or a device never ends, a
// huge file would take long; each is refused before a byte is read.
TEST_F(VoxelfitTextInputs, OnlyRegularFilesOfASaneSize) {
  ASSERT_EQ(mkfifo(folder.Path("fifo").c_str(), 0600), 0);
  // Sparse files: one byte over the limit, and one at it (read, and then
  // refused for what it holds: zero bytes are no text).
  for (const std::pair<const char *, int64_t> &file :
       {std::make_pair("over.txt", TextInputMaxBytes + 1), std::make_pair("limit.txt", TextInputMaxBytes)}) {
    int fd = open(folder.Path(file.first).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ftruncate(fd, (off_t)file.second), 0);
    close(fd);
  }
  const std::string over = "over.txt: " + std::to_string(TextInputMaxBytes + 1) + " bytes, more than the " +
                           std::to_string(TextInputMaxBytes) + " a text input may have";
  const std::vector<Row> rows = {
      {"input curve a FIFO", {}, {"good.mnc", "fifo", "out"}, "voxelfit: fifo: is a FIFO, not a regular text file",
       1},
      {"frames a FIFO", {"--frames", "fifo"}, {"good.mnc", "input.txt", "out"},
       "voxelfit: fifo: is a FIFO, not a regular text file", 1},
      {"weights a FIFO", {"--weights", "fifo"}, {"good.mnc", "input.txt", "out"},
       "voxelfit: fifo: is a FIFO, not a regular text file", 1},
      {"input curve /dev/zero", {}, {"good.mnc", "/dev/zero", "out"},
       "voxelfit: /dev/zero: is a device, not a regular text file", 1},
      {"frames /dev/zero", {"--frames", "/dev/zero"}, {"good.mnc", "input.txt", "out"},
       "voxelfit: /dev/zero: is a device, not a regular text file", 1},
      {"weights /dev/zero", {"--weights", "/dev/zero"}, {"good.mnc", "input.txt", "out"},
       "voxelfit: /dev/zero: is a device, not a regular text file", 1},
      {"input curve a folder", {}, {"good.mnc", ".", "out"}, "voxelfit: .: is a folder, not a regular text file", 1},
      {"input curve over the limit", {}, {"good.mnc", "over.txt", "out"}, "voxelfit: " + over, 1},
      {"frames over the limit", {"--frames", "over.txt"}, {"good.mnc", "input.txt", "out"},
       "voxelfit: " + over, 1},
      {"weights over the limit", {"--weights", "over.txt"}, {"good.mnc", "input.txt", "out"},
       "voxelfit: " + over, 1},
      {"input curve at the limit", {}, {"good.mnc", "limit.txt", "out"},
       "voxelfit: limit.txt: line 1: not a text file", 1},
  };
  RunRows(folder, rows);
}

// Every number voxelfit fits with is finite: the input curve's times and
// values as read and as resampled, the frames, the start point.
TEST_F(VoxelfitNumbers, NonFiniteValuesAreRefused) {
  tempfolder::WriteBytes(folder.Path("nanvalue.txt"), "0 1\n10 nan\n20 3\n30 4\n");
  tempfolder::WriteBytes(folder.Path("inftime.txt"), "0 1\n10 2\ninf 3\n");
  tempfolder::WriteBytes(folder.Path("overflow.txt"), "0 1\n10 1e999\n20 3\n");
  tempfolder::WriteBytes(folder.Path("underflow.txt"), "0 1\n10 1e-999\n20 3\n");
  tempfolder::WriteBytes(folder.Path("span.txt"), "-1e308 1\n0 2\n1e308 3\n");
  // Finite values whose differences overflow between the samples.
  tempfolder::WriteBytes(folder.Path("steep.txt"), "0 -1e308\n5 1e308\n30 1\n");
  tempfolder::WriteBytes(folder.Path("nanframes.txt"), "0 10\n10 nan\n20 10\n");
  const std::vector<std::string> operands = {"good.mnc", "input.txt", "out"};
  const std::vector<Row> rows = {
      {"NaN value", {}, {"good.mnc", "nanvalue.txt", "out"}, "voxelfit: nanvalue.txt: line 2: \"nan\" is not a finite number",
       1},
      {"infinite time", {}, {"good.mnc", "inftime.txt", "out"},
       "voxelfit: inftime.txt: line 3: \"inf\" is not a finite number", 1},
      {"value beyond a double", {}, {"good.mnc", "overflow.txt", "out"},
       "voxelfit: overflow.txt: line 2: \"1e999\" is not a finite number", 1},
      {"value below a double", {}, {"good.mnc", "underflow.txt", "out"},
       "voxelfit: underflow.txt: line 2: \"1e-999\" is too small for a double", 1},
      {"times spanning more than a double", {}, {"good.mnc", "span.txt", "out"},
       "voxelfit: span.txt: the times span more than a double holds", 1},
      {"resampled values beyond a double", {"--step", "10"}, {"good.mnc", "steep.txt", "out"},
       "voxelfit: steep.txt: resampled every 10 s, sample 1 is not a finite number", 1},
      {"NaN frame length", {"--frames", "nanframes.txt"}, operands,
       "voxelfit: nanframes.txt: line 2: \"nan\" is not a finite number", 1},
      {"NaN start", {"--start", "0.1,nan,0.1"}, operands, "voxelfit: --start: p1 is not a finite number in \"0.1,nan,0.1\"",
       2},
      {"infinite start", {"--start", "1e999,0.1,0.1"}, operands,
       "voxelfit: --start: p0 is not a finite number in \"1e999,0.1,0.1\"", 2},
  };
  RunRows(folder, rows);
}

// An input curve has at most CurveMaxSamples samples, as read or as
// resampled onto --step; a step too small for that is refused before any
// memory is taken for it.
TEST_F(VoxelfitLimits, SamplesAreBounded) {
  {
    std::ofstream out(folder.Path("long.txt"));
    for (int64_t i = 0; i <= CurveMaxSamples; i++) out << i << " 1\n";
  }
  const std::string limit = std::to_string(CurveMaxSamples);
  const std::vector<std::string> operands = {"good.mnc", "input.txt", "out"};
  const std::vector<Row> rows = {
      {"a step of 1e-9 s", {"--step", "1e-9"}, operands,
       "voxelfit: input.txt: --step 1e-09 makes 3e+10 samples, more than the " + limit +
           " an input curve may have",
       1},
      {"a step of 1e-300 s", {"--step", "1e-300"}, operands,
       "voxelfit: input.txt: --step 1e-300 makes 3e+301 samples, more than the " + limit +
           " an input curve may have",
       1},
      {"a step of 1 s", {"--step", "1"}, operands,
       "voxelfit: input.txt is spaced otherwise: resampled by linear interpolation every 1 s, 31 samples", 0},
      {"one sample too many", {}, {"good.mnc", "long.txt", "out"},
       "voxelfit: long.txt: " + std::to_string(CurveMaxSamples + 1) + " samples, more than the " + limit +
           " an input curve may have",
       1},
  };
  RunRows(folder, rows);
}

}  // namespace
