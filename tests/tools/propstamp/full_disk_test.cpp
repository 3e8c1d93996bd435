// propstamp on a full disk (a small tmpfs), MINC 1 and MINC 2, with and
// without --in-place, from no free space to enough and with attributes of
// a few sizes: every run ends with status 0 and the attribute in the file,
// or with one line and a failure status; without --in-place the file is
// then as it was, and with it the line states the risk.  Never a crash
// (MINC 2 runs segfaulted at exit when the attribute did not fit).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/propstamp/minc_files.h"
#include "tests/support/program_run.h"
#include "tests/support/small_disk.h"
#include "tests/tools/propstamp/test_folder.h"

namespace {

using mincfiles::Format;

const uint64_t kLeft[] = {0, 4096, 8192, 16384, 32768, 65536};
const size_t kSizes[] = {1000, 30000, 120000};

TEST(PropstampFullDisk, EveryRunReportsAndNoneCrashes) {
  for (Format format : {Format::Minc1, Format::Minc2}) {
    for (bool inPlace : {false, true}) {
      int failures = 0;
      for (size_t size : kSizes) {
        for (uint64_t left : kLeft) {
          std::string label = std::string(mincfiles::FormatName(format)) + (inPlace ? " --in-place" : "") + ", " +
                              std::to_string(size) + " bytes into " + std::to_string(left) + " free";
          smalldisk::SmallDisk disk(1 << 20);
          if (!disk.made()) GTEST_SKIP() << disk.why();
          std::string path = disk.Path("f.mnc");
          ASSERT_NO_FATAL_FAILURE(mincfiles::MakeMincFile(path, format));
          std::string before = testfolder::Bytes(path);
          // Room for the copy, then `left` more.
          disk.Fill(left + (inPlace ? 0 : (before.size() + 4095) / 4096 * 4096));
          std::vector<std::string> command = {PROPSTAMP_PROGRAM};
          if (inPlace) command.push_back("--in-place");
          std::string text(size, 'h');
          for (const std::string &a : {path, std::string("-"), std::string("note"), std::string("string"), text}) {
            command.push_back(a);
          }
          programrun::Outcome run = programrun::RunProgram(command);
          disk.Unfill();
          EXPECT_LT(run.status, 1000) << label << ": killed by a signal: " << run.err;
          if (run.status == 0) {
            EXPECT_EQ(mincfiles::ReadAttribute(path, "-", "note").text, text) << label;
          } else {
            failures++;
            std::vector<std::string> own = testfolder::OwnLines(run.err);
            EXPECT_EQ(own.size(), 1u) << label << ": " << run.err;
            if (!inPlace) {
              EXPECT_EQ(testfolder::Bytes(path), before) << label << ": " << run.err;
            } else if (testfolder::Bytes(path) != before) {
              EXPECT_NE(run.err.find("written in place, the file may be left changed or damaged"), std::string::npos)
                  << label << ": " << run.err;
            }
          }
          std::set<std::string> names;
          for (const auto &entry : std::filesystem::directory_iterator(disk.Path(""))) {
            names.insert(entry.path().filename().string());
          }
          EXPECT_EQ(names, std::set<std::string>{"f.mnc"}) << label;
        }
      }
      EXPECT_GT(failures, 0) << mincfiles::FormatName(format) << (inPlace ? " --in-place" : "")
                             << ": the disk was never too full";
    }
  }
}

}  // namespace
