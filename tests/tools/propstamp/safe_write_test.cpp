// propstamp against what happens around a write: a second propstamp on the
// same file at the same moment, a kill or an interrupt at each system call
// that writes, a lock held by another program, hard links, and the file's
// owner and permissions, which the new file must keep.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <minc.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/propstamp/minc_files.h"
#include "tests/support/program_run.h"
#include "tests/tools/propstamp/test_folder.h"

namespace {

namespace fs = std::filesystem;
using mincfiles::Format;
using programrun::Outcome;
using testfolder::Bytes;
using testfolder::Folder;
using testfolder::RunPropstampIn;

const std::vector<Format> kFormats = {Format::Minc1, Format::Minc2};
const std::vector<int> kImage = {1, 2, 3, 4, 5, 6};
const std::string kLeakCheckOff = [] {
  const char *given = getenv("ASAN_OPTIONS");
  return std::string("ASAN_OPTIONS=") + (given != nullptr && given[0] != '\0' ? std::string(given) + ":" : "") +
         "detect_leaks=0";
}();

// The file's own dump tool reads the whole header: the file is one that
// other programs can open.
bool DumpReads(const std::string &path, Format format) {
  std::vector<std::string> command = format == Format::Minc1
                                         ? std::vector<std::string>{PROPSTAMP_NCDUMP, "-h", path}
                                         : std::vector<std::string>{PROPSTAMP_H5DUMP, "-H", path};
  return programrun::RunProgram(command).status == 0;
}

// Two propstamps on one file at once, each with its own attribute: each one
// that says it wrote must have its attribute in the file, and the image
// must be whole.  Before the lock, MINC 1 lost one of the two with both
// reporting success.
TEST(PropstampSafeWrite, TwoWritersAtOnce) {
  for (Format format : kFormats) {
    for (int round = 0; round < 10; round++) {
      std::string label = std::string(mincfiles::FormatName(format)) + " round " + std::to_string(round);
      Folder folder;
      std::string file = folder.Path("f.mnc");
      ASSERT_NO_FATAL_FAILURE(mincfiles::MakeMincFile(file, format));
      Outcome first, second;
      std::thread a([&] { first = RunPropstampIn(folder, {"f.mnc", "-", "first", "string", "one"}); });
      std::thread b([&] { second = RunPropstampIn(folder, {"f.mnc", "patient", "second", "double", "2.385"}); });
      a.join();
      b.join();
      mincfiles::Attribute one = mincfiles::ReadAttribute(file, "-", "first");
      mincfiles::Attribute two = mincfiles::ReadAttribute(file, "patient", "second");
      if (first.status == 0) {
        EXPECT_EQ(one.text, "one") << label;
      } else {
        EXPECT_EQ(one.type, 0) << label << ": " << first.err;
      }
      if (second.status == 0) {
        EXPECT_EQ(two.numbers, std::vector<double>{2.385}) << label;
      } else {
        EXPECT_EQ(two.type, 0) << label << ": " << second.err;
      }
      // With the default wait, neither gives up.
      EXPECT_EQ(first.status, 0) << label << ": " << first.err;
      EXPECT_EQ(second.status, 0) << label << ": " << second.err;
      EXPECT_EQ(mincfiles::ReadImage(file), kImage) << label;
      EXPECT_EQ(folder.Names(), std::set<std::string>{"f.mnc"}) << label;
    }
  }
}

// strace stops the program with a signal at the n-th call of one system
// call, for every n until a run gets through.  After a kill the name holds
// the original bytes or the whole new file, which the dump tool reads; a
// stray copy may be left beside it.  After SIGTERM the copy is gone too.
// Before the copy and rename, a kill during the write left MINC 1 files
// with changed image data and MINC 2 files that HDF5 could not open.
TEST(PropstampSafeWrite, SignalAtEachWritingSystemCall) {
  ASSERT_TRUE(fs::exists(PROPSTAMP_STRACE)) << "strace was not found when the tests were configured";
  for (Format format : kFormats) {
    for (const char *call : {"write", "pwrite64", "copy_file_range", "fsync", "rename"}) {
      for (const char *signal : {"KILL", "TERM"}) {
        Folder folder;
        std::string file = folder.Path("f.mnc");
        ASSERT_NO_FATAL_FAILURE(mincfiles::MakeMincFile(file, format));
        const std::string original = Bytes(file);
        int stopped = 0;
        for (int n = 1; n < 200; n++) {
          std::string label = std::string(mincfiles::FormatName(format)) + ": SIG" + signal + " at " + call +
                              " " + std::to_string(n);
          testfolder::WriteBytes(file, original);
          for (const std::string &name : folder.Names()) {
            if (name != "f.mnc") fs::remove(folder.Path(name));
          }
          std::string inject = std::string("inject=") + call + ":signal=" + signal + ":when=" + std::to_string(n);
          programrun::Options options;
          options.folder = folder.path();
          // A sanitizer build's leak check cannot run under a tracer, and
          // would turn every whole run into a failure.
          Outcome run = programrun::RunProgram({"env", kLeakCheckOff, PROPSTAMP_STRACE, "-o", "/dev/null", "-e",
                                                std::string("trace=") + call, "-e", inject, PROPSTAMP_PROGRAM, "f.mnc",
                                                "-", "history", "string", "fitted"},
                                               options);
          bool asBefore = Bytes(file) == original;
          mincfiles::Attribute history = mincfiles::ReadAttribute(file, "-", "history");
          if (!asBefore) {
            EXPECT_EQ(history.text, "fitted") << label;
            EXPECT_EQ(mincfiles::ReadImage(file), kImage) << label;
          }
          EXPECT_TRUE(DumpReads(file, format)) << label;
          std::set<std::string> names = folder.Names();
          if (std::string(signal) == "TERM" || run.status == 0) {
            EXPECT_EQ(names, std::set<std::string>{"f.mnc"}) << label;
          } else {
            EXPECT_LE(names.size(), 2u) << label;
            EXPECT_EQ(names.count("f.mnc"), 1u) << label;
          }
          if (run.status == 0) {
            EXPECT_EQ(history.text, "fitted") << label << "\n" << run.err;
            break;
          }
          EXPECT_GE(run.status, 1000) << label << ": " << run.err;
          stopped++;
        }
        // A whole run makes each call at least once, except the one each
        // format's library never uses (netCDF writes with write, HDF5 with
        // pwrite).
        const std::string unused = format == Format::Minc1 ? "pwrite64" : "write";
        if (call != unused) {
          EXPECT_GT(stopped, 0) << mincfiles::FormatName(format) << " " << call;
        }
      }
    }
  }
}

// Another program holding the file's lock (as HDF5 does for every open
// file): with no wait the call fails at once, status 3, the file as it was;
// with a wait it goes ahead once the lock is let go.
TEST(PropstampSafeWrite, LockHeldByAnotherProgram) {
  for (Format format : kFormats) {
    std::string label = mincfiles::FormatName(format);
    Folder folder;
    std::string file = folder.Path("f.mnc");
    ASSERT_NO_FATAL_FAILURE(mincfiles::MakeMincFile(file, format));
    std::string before = Bytes(file);
    int holder = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_SH), 0);
    Outcome busy = RunPropstampIn(folder, {"--wait=0", "f.mnc", "-", "history", "string", "x"});
    EXPECT_EQ(busy.status, 3) << label;
    EXPECT_EQ(busy.err, "propstamp: f.mnc: in use by another program (locked) for 0 s; not written\n") << label;
    EXPECT_EQ(Bytes(file), before) << label;
    std::thread release([holder] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      close(holder);
    });
    Outcome waited = RunPropstampIn(folder, {"f.mnc", "-", "history", "string", "x"});
    release.join();
    EXPECT_EQ(waited.status, 0) << label << ": " << waited.err;
    EXPECT_EQ(mincfiles::ReadAttribute(file, "-", "history").text, "x") << label;
  }
}

// The new file takes the old one's permission bits and, where the program
// may give them (as root), its owner and group.  A file with other hard
// links is refused, since a new file would leave them on the old content;
// --in-place writes the file itself and keeps them.
TEST(PropstampSafeWrite, OwnerPermissionsAndHardLinks) {
  for (Format format : kFormats) {
    std::string label = mincfiles::FormatName(format);
    Folder folder;
    std::string file = folder.Path("f.mnc");
    ASSERT_NO_FATAL_FAILURE(mincfiles::MakeMincFile(file, format));
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    if (programrun::RunsAsRoot()) {
      ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    }
    EXPECT_EQ(RunPropstampIn(folder, {"f.mnc", "-", "history", "string", "x"}).status, 0) << label;
    struct stat after;
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u) << label;
    if (programrun::RunsAsRoot()) {
      EXPECT_EQ(after.st_uid, 65534u) << label;
      EXPECT_EQ(after.st_gid, 65534u) << label;
    }

    ASSERT_EQ(link(file.c_str(), folder.Path("g.mnc").c_str()), 0);
    std::string before = Bytes(file);
    Outcome refused = RunPropstampIn(folder, {"f.mnc", "-", "history", "string", "y"});
    EXPECT_EQ(refused.status, 255) << label;
    EXPECT_EQ(refused.err,
              "propstamp: f.mnc: has 2 hard links, which a new file would split; not written (--in-place keeps them)\n")
        << label;
    EXPECT_EQ(Bytes(file), before) << label;
    Outcome inPlace = RunPropstampIn(folder, {"--in-place", "f.mnc", "-", "history", "string", "y"});
    EXPECT_EQ(inPlace.status, 0) << label << ": " << inPlace.err;
    EXPECT_EQ(mincfiles::ReadAttribute(folder.Path("g.mnc"), "-", "history").text, "y") << label;
    EXPECT_EQ(mincfiles::ReadImage(folder.Path("g.mnc")), kImage) << label;
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"f.mnc", "g.mnc"})) << label;
  }
}

}  // namespace
