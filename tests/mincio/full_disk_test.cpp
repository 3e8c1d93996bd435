// The new-file writer on a full disk, MINC 1 and MINC 2, from no free
// space to enough: each write either succeeds or reports one line and
// leaves the old target and nothing else; and the process then ends
// cleanly (HDF5 kept an unclosable file's freed state, which crashed the
// process at exit).  Each write runs in a child that exits the normal
// way, through HDF5's clean-up.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <set>
#include <string>

#include "tests/mincio/commit_faults.h"
#include "tests/support/small_disk.h"

// HDF5 1.10 loses a block of its own memory when it cannot create a file
// for want of space (in H5Fcreate's clean-up, before any identifier
// exists): not this program's, and not one it can free.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char *__lsan_default_suppressions() { return "leak:libhdf5\n"; }
#endif

namespace {

const uint64_t kLeft[] = {0, 4096, 8192, 12288, 16384, 24576, 32768, 49152, 65536, 98304, 131072, 262144};

TEST(FullDisk, TheWriterReportsAndTheProcessEndsCleanly) {
  for (int32_t format : {MincFormat1, MincFormat2}) {
    int failures = 0, successes = 0;
    for (uint64_t left : kLeft) {
      std::string label = std::string("MINC ") + std::to_string(format) + ", " + std::to_string(left) + " bytes free";
      smalldisk::SmallDisk disk(1 << 20);
      if (!disk.made()) GTEST_SKIP() << disk.why();
      std::string path = disk.Path("out.mnc");
      ASSERT_NO_FATAL_FAILURE(commitfaults::WriteImage(path, format, 1));
      std::string before = tempfolder::Bytes(path);
      disk.Fill(left);
      int report[2];
      ASSERT_EQ(pipe(report), 0);
      fflush(nullptr);
      pid_t child = fork();
      if (child == 0) {
        close(report[0]);
        MincMessage message = {};
        MincStatus status = commitfaults::WriteTwos(path, format, &message);
        std::string line = status == MincOk ? std::string("ok") : std::string(message.text);
        if (write(report[1], line.data(), line.size()) < 0) _exit(90);
        close(report[1]);
        exit(0);  // through the libraries' clean-up at exit
      }
      close(report[1]);
      std::string line;
      char buffer[600];
      for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;) line.append(buffer, (size_t)got);
      close(report[0]);
      commitfaults::Ending ending = commitfaults::Reap(child);
      EXPECT_TRUE(ending.exited && ending.status == 0) << label << ": the child ended with " << ending.status;
      disk.Unfill();
      if (line == "ok") {
        successes++;
        EXPECT_EQ(commitfaults::FirstVoxel(path), 2) << label;
      } else {
        failures++;
        EXPECT_EQ(line.rfind(path + ": ", 0), 0u) << label << ": " << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << label;
        EXPECT_EQ(tempfolder::Bytes(path), before) << label << ": " << line;
      }
      std::set<std::string> names;
      for (const auto &entry : std::filesystem::directory_iterator(disk.Path(""))) {
        names.insert(entry.path().filename().string());
      }
      EXPECT_EQ(names, std::set<std::string>{"out.mnc"}) << label << ": " << line;
    }
    EXPECT_GT(failures, 0) << "MINC " << format << ": no size was too small";
    EXPECT_GT(successes, 0) << "MINC " << format << ": no size was large enough";
  }
}

}  // namespace
