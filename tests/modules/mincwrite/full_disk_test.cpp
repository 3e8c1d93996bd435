// mincwrite on a full disk (a small tmpfs), MINC 1 and MINC 2: on the
// embedded host each call succeeds or raises curvetools:mincwrite:... with
// one line and leaves nothing; in octave-cli a failed call is followed by
// a good one once there is room, and Octave then exits cleanly (it
// segfaulted at exit after a failed MINC 2 write).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/minc_test_files.h"
#include "tests/support/module_test.h"
#include "tests/support/program_run.h"
#include "tests/support/small_disk.h"

// HDF5 1.10 loses a block of its own memory when it cannot create a file
// for want of space (in H5Fcreate's clean-up, before any identifier
// exists): not this program's, and not one it can free.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char *__lsan_default_suppressions() { return "leak:libhdf5\n"; }
#endif

namespace {

using ehost::Text;
using moduletest::Args;

const uint64_t kLeft[] = {0, 8192, 16384, 32768, 65536, 262144};

std::set<std::string> Names(const smalldisk::SmallDisk &disk) {
  std::set<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(disk.Path(""))) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

ehost::Array Info() {
  return ehost::Struct({{"DimensionNames", ehost::TextCell({"xspace", "yspace", "zspace"})},
                        {"Starts", ehost::Row({0, 0, 0})},
                        {"Steps", ehost::Row({1, 1, 1})}});
}

TEST(MincwriteFullDisk, EachCallSucceedsOrRaisesItsError) {
  for (const char *format : {"MINC1", "MINC2"}) {
    int failures = 0;
    for (uint64_t left : kLeft) {
      std::string label = std::string(format) + ", " + std::to_string(left) + " bytes free";
      smalldisk::SmallDisk disk(1 << 20);
      if (!disk.made()) GTEST_SKIP() << disk.why();
      std::string path = disk.Path("out.mnc");
      disk.Fill(left);
      std::vector<double> values = minctest::TestValues(24);
      ehost::CallResult result = moduletest::CallBuilt(
          "mincwrite", Args(Text(path), ehost::DoubleArray({4, 3, 2}, values), Info(), Text("Format"), Text(format)));
      disk.Unfill();
      if (result.ok) {
        EXPECT_EQ(minctest::ReadFile(path), values) << label;
        EXPECT_EQ(Names(disk), std::set<std::string>{"out.mnc"}) << label;
      } else {
        failures++;
        EXPECT_EQ(result.errorId.rfind("curvetools:mincwrite:", 0), 0u) << label << ": " << result.errorId;
        EXPECT_EQ(result.error.rfind(path + ": ", 0), 0u) << label << ": " << result.error;
        EXPECT_EQ(Names(disk), std::set<std::string>{}) << label << ": " << result.error;
      }
    }
    EXPECT_GT(failures, 0) << format << ": the disk was never too full";
  }
}

TEST(MincwriteFullDisk, OctaveExitsCleanlyAfterAFailedWrite) {
#ifndef MINCWRITE_OCTAVE_CLI
  GTEST_SKIP() << "no Octave build here";
#else
  for (const char *format : {"MINC1", "MINC2"}) {
    int failures = 0;
    for (uint64_t left : {0, 4096, 8192, 12288, 16384}) {
      std::string label = std::string(format) + ", " + std::to_string(left) + " bytes free";
      smalldisk::SmallDisk disk(1 << 20);
      if (!disk.made()) GTEST_SKIP() << disk.why();
      disk.Fill(left);
      std::string script = std::string("addpath('") + MINCWRITE_OCTAVE_DIR + "');" +
                           "info = struct('DimensionNames', {{'xspace','yspace','zspace'}}, 'Starts', [0 0 0], "
                           "'Steps', [1 1 1]); vol = rand(4, 3, 2); target = '" + disk.Path("out.mnc") + "';"
                           "try, mincwrite(target, vol, info, 'Format', '" + format + "'); disp('written');"
                           "catch err, disp(err.identifier); end;"
                           "delete('" + disk.Path(".filler") + "');"
                           "mincwrite(target, vol, info, 'Format', '" + format + "', 'Clobber', true);"
                           "assert(mincread(target), vol); disp('then written');";
      programrun::Outcome run = programrun::RunProgram(
          {MINCWRITE_OCTAVE_CLI, "--norc", "--no-history", "--quiet", "--no-window-system", "--eval", script});
      EXPECT_EQ(run.status, 0) << label << ": " << run.err;
      if (run.out != "written\nthen written\n") {
        failures++;
        EXPECT_EQ(run.out, "curvetools:mincwrite:writeFailed\nthen written\n") << label << ": " << run.err;
      }
      disk.Unfill();
      EXPECT_EQ(Names(disk), std::set<std::string>{"out.mnc"}) << label;
    }
    EXPECT_GT(failures, 0) << format << ": the disk was never too full";
  }
#endif
}

}  // namespace
