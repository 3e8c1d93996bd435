// The new-file writer's targets: only a regular file is ever replaced, even
// with clobber (as root, clobbering /dev/null once made it a regular
// file); a special file put in the target's place during the write is
// refused too; and SIGTERM at each step of the commit removes the
// temporary file.
#include <gtest/gtest.h>
#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <functional>
#include <set>
#include <string>

#include "tests/mincio/commit_faults.h"
#include "mincio/new_file.h"
#include "mincio/pending_files.h"
#include "tests/mincio/scratch.h"

using namespace curvetools;

namespace {

// A kind of file that must not be replaced. The kind is spliced into the expected message, so it
// carries its article, and type is compared with the file type bits from lstat.
struct SpecialTarget {
  const char *kind;  // as the message names it
  std::function<bool(const std::string &)> make;  // false when it cannot be made here
  mode_t type;
};

// Binding a Unix socket creates its entry in the folder, and the entry stays after the descriptor
// is closed. The path must fit in sun_path, which is far shorter than the longest path a file may
// have.
bool MakeSocket(const std::string &path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  bool made = fd >= 0 && bind(fd, (sockaddr *)&address, sizeof address) == 0;
  if (fd >= 0) close(fd);
  return made;
}

// The symbolic link points to a name that does not exist, so a check that followed links would
// take the target for absent.
const std::vector<SpecialTarget> kTargets = {
    {"a FIFO", [](const std::string &p) { return mkfifo(p.c_str(), 0600) == 0; }, S_IFIFO},
    {"a folder", [](const std::string &p) { return mkdir(p.c_str(), 0700) == 0; }, S_IFDIR},
    {"a symbolic link", [](const std::string &p) { return symlink("elsewhere", p.c_str()) == 0; }, S_IFLNK},
    {"a socket", MakeSocket, S_IFSOCK},
    // The same device as /dev/null; only root may make one.
    {"a character device", [](const std::string &p) { return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
     S_IFCHR},
};

// lstat describes a link itself, where stat would describe what it points to. The result is 0 when
// nothing can be examined at the path.
mode_t TypeOf(const std::string &path) {
  struct stat named;
  return lstat(path.c_str(), &named) == 0 ? named.st_mode & S_IFMT : 0;
}

// Clobber is on, so a refusal cannot come from the mere presence of a file. The meanwhile function
// runs between creating the writer and its first block, and not at all if creation is refused.
// After that, the writer is either abandoned or finished.
MincStatus WriteTo(const std::string &path, std::function<void()> meanwhile, MincMessage *message) {
  minctest::Geometry g;
  MincWriteLayout layout = minctest::Layout(g, MincFormat2, MincStoreDouble);
  layout.clobber = true;
  MincWriter *writer = nullptr;
  MincStatus status = MincCreateWriter(path.c_str(), &layout, &writer, message);
  if (status != MincOk) return status;
  meanwhile();
  std::vector<double> values(120, 2.0);
  int64_t start[4] = {0}, count[4] = {4, 3, 2, 5};
  status = MincWriteBlock(writer, start, count, values.data(), message);
  if (status != MincOk) {
    MincAbandonWriter(writer);
    return status;
  }
  return MincFinishWriter(writer, message);
}

TEST(NewFile, OnlyARegularFileIsReplacedEvenWithClobber) {
  for (const SpecialTarget &c : kTargets) {
    for (bool during : {false, true}) {
      std::string label = std::string(c.kind) + (during ? " put in place during the write" : "");
      scratch::Folder folder;
      std::string path = folder.Path("out.mnc");
      // A regular file must stand here first so that creating the writer succeeds; the special
      // file takes its place later, inside the callback.
      if (during) {
        ASSERT_NO_FATAL_FAILURE(commitfaults::WriteImage(path, MincFormat2, 1));
      } else if (!c.make(path)) {
        GTEST_LOG_(INFO) << "skipped " << label << ": " << strerror(errno);
        continue;
      }
      // Starts true because in the other variant the special file has been made already; the
      // callback changes it only when making one during the write fails.
      bool made = true;
      MincMessage message = {};
      MincStatus status = WriteTo(path, [&] {
        if (!during) return;
        // The old name must go first, since mkfifo, mkdir, symlink, mknod and bind all fail on a
        // name that exists.
        unlink(path.c_str());
        made = c.make(path);
      }, &message);
      if (!made) {
        GTEST_LOG_(INFO) << "skipped " << label;
        continue;
      }
      EXPECT_EQ(status, MincBadRequest) << label;
      // The whole message is compared; a FIFO, for example, gives the path followed by ": is a
      // FIFO, not a regular file; not replaced".
      EXPECT_EQ(std::string(message.text), path + ": is " + c.kind + ", not a regular file; not replaced") << label;
      EXPECT_EQ(TypeOf(path), c.type) << label;
      EXPECT_EQ(folder.Names(), std::set<std::string>{"out.mnc"}) << label;
    }
  }
}

// The unused parameter fits the callback that a fault takes. raise signals the calling thread, so
// the signal is handled right at the chosen step.
void Terminate(void *) { raise(SIGTERM); }

// The writer's commit, stopped by SIGTERM at each call of each step: the
// target is the old file or the whole new one, and no temporary is left.
TEST(NewFile, SigtermAtEachStepRemovesTheTemporaryFile) {
  for (int32_t format : {MincFormat1, MincFormat2}) {
    for (IoStep step : commitfaults::kSteps) {
      for (int32_t call = 1; call <= 3; call++) {
        std::string label = std::string("MINC ") + std::to_string(format) + ": SIGTERM at " + IoStepName(step) +
                            " " + std::to_string(call);
        scratch::Folder folder;
        std::string path = folder.Path("out.mnc");
        // The old image holds 1 and the new one 2, so the first voxel tells which of them is at
        // the path afterwards.
        ASSERT_NO_FATAL_FAILURE(commitfaults::WriteImage(path, format, 1));
        // The signal ends the process it hits, so the commit runs in a child. Its exit status says
        // how far it got: 1 for creating, 2 for the block, 3 for finishing and 0 for success.
        pid_t child = commitfaults::Spawn([&] {
          // The signal handling must be in place before the fault is armed, or SIGTERM would end
          // the child with no chance to remove the temporary file.
          PendingFilesCatchSignals();
          IoFault fault = {step, call, 0, Terminate, nullptr};
          IoSetFault(&fault);
          minctest::Geometry g;
          MincWriteLayout layout = minctest::Layout(g, format, MincStoreDouble);
          layout.clobber = true;
          MincWriter *writer = nullptr;
          MincMessage message = {};
          if (MincCreateWriter(path.c_str(), &layout, &writer, &message) != MincOk) return 1;
          std::vector<double> values(120, 2.0);
          int64_t start[4] = {0}, count[4] = {4, 3, 2, 5};
          if (MincWriteBlock(writer, start, count, values.data(), &message) != MincOk) return 2;
          return MincFinishWriter(writer, &message) == MincOk ? 0 : 3;
        });
        commitfaults::Ending ending = commitfaults::Reap(child);
        double first = commitfaults::FirstVoxel(path);
        EXPECT_TRUE(first == 1 || first == 2) << label;
        EXPECT_EQ(folder.Names(), std::set<std::string>{"out.mnc"}) << label;
        // A child that exits by itself was not hit: the step has fewer calls than this number. The
        // new image must then be in place, and higher numbers would tell no more, so the loop goes
        // on to the next step.
        if (ending.exited) {
          EXPECT_EQ(ending.status, 0) << label;
          EXPECT_EQ(first, 2) << label;
          break;
        }
        // Removing the temporary file must not hide the signal: the child still has to end by
        // SIGTERM and not by an ordinary exit.
        EXPECT_EQ(ending.status, SIGTERM) << label;
      }
    }
  }
}

}  // namespace
