// The edit transaction, by injection at each step of its commit (the I/O
// seam): a failure leaves the file as it was and nothing beside it; a kill
// leaves the old file or the whole new one, and SIGTERM no copy; and a
// second writer (the new-file writer with clobber) that comes at any step
// waits for the lock, so that the last reported success is what stays.
#include <gtest/gtest.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>

#include <set>
#include <string>

#include "tests/mincio/commit_faults.h"
#include "mincio/file_edit.h"
#include "mincio/new_file.h"
#include "mincio/pending_files.h"
#include "tests/mincio/scratch.h"

using namespace curvetools;

namespace {

using commitfaults::Ending;

const int32_t kFormats[] = {MincFormat1, MincFormat2};
char kNew[] = "new";

MincStatus Edit(const std::string &path, bool inPlace, char *note = kNew, MincMessage *message = nullptr) {
  MincEditOptions options = {inPlace, 5000, nullptr, "the in-place mode"};
  int result = 0;
  MincMessage ignored = {};
  return MincEditFile(path.c_str(), &options, commitfaults::WriteNote, note, &result,
                      message != nullptr ? message : &ignored);
}

struct StepFailure {
  IoStep step;
  int32_t call;
  int error;
  bool inPlace;
  MincStatus expected;
};

TEST(FileEdit, AFailedStepLeavesTheFileAsItWas) {
  const StepFailure table[] = {
      {IoStepCreate, 1, ENOSPC, false, MincCannotCreate},
      {IoStepWrite, 1, ENOSPC, false, MincCannotCopy},
      {IoStepWrite, 1, EIO, false, MincCannotCopy},
      {IoStepSync, 1, EIO, false, MincCannotSync},
      {IoStepRename, 1, EIO, false, MincCannotRename},
      {IoStepRename, 1, EXDEV, false, MincCannotRename},
      // The folder's sync comes after the rename: the change is made, and
      // the status says a crash may undo it.
      {IoStepSync, 2, EIO, false, MincFolderNotSynced},
      {IoStepSync, 1, EIO, true, MincNotSynced},
  };
  for (int32_t format : kFormats) {
    for (const StepFailure &c : table) {
      std::string label = std::string("MINC ") + std::to_string(format) + ": " + IoStepName(c.step) + " " +
                          std::to_string(c.call) + " fails with " + strerror(c.error) +
                          (c.inPlace ? " in place" : "");
      scratch::Folder folder;
      std::string path = folder.Path("f.mnc");
      ASSERT_NO_FATAL_FAILURE(commitfaults::WriteImage(path, format, 1));
      std::string before = scratch::Bytes(path);
      IoFault fault = {c.step, c.call, c.error, nullptr, nullptr};
      IoSetFault(&fault);
      MincMessage message = {};
      MincStatus status = Edit(path, c.inPlace, kNew, &message);
      IoSetFault(nullptr);
      EXPECT_EQ(status, c.expected) << label;
      bool made = c.expected == MincFolderNotSynced || c.expected == MincNotSynced;
      if (made) {
        EXPECT_EQ(commitfaults::Note(path), "new") << label;
      } else {
        EXPECT_EQ(scratch::Bytes(path), before) << label;
      }
      EXPECT_EQ(commitfaults::FirstVoxel(path), 1) << label;
      EXPECT_EQ(folder.Names(), std::set<std::string>{"f.mnc"}) << label;
      std::string text = message.text;
      EXPECT_NE(text.find(strerror(c.error)), std::string::npos) << label << ": " << text;
    }
  }
}

void Raise(void *context) { raise(*(int *)context); }

// A kill at each call of each step the commit makes, in a child with the
// signal clean-up of a console program.
TEST(FileEdit, AKillAtEachStepLeavesTheOldOrTheWholeNewFile) {
  for (int32_t format : kFormats) {
    for (IoStep step : commitfaults::kSteps) {
      for (int signal : {SIGKILL, SIGTERM}) {
        for (int32_t call = 1; call <= 3; call++) {
          std::string label = std::string("MINC ") + std::to_string(format) + ": signal " +
                              std::to_string(signal) + " at " + IoStepName(step) + " " + std::to_string(call);
          scratch::Folder folder;
          std::string path = folder.Path("f.mnc");
          ASSERT_NO_FATAL_FAILURE(commitfaults::WriteImage(path, format, 1));
          std::string before = scratch::Bytes(path);
          pid_t child = commitfaults::Spawn([&] {
            PendingFilesCatchSignals();
            int number = signal;
            IoFault fault = {step, call, 0, Raise, &number};
            IoSetFault(&fault);
            return Edit(path, false) == MincOk ? 0 : 1;
          });
          Ending ending = commitfaults::Reap(child);
          if (ending.exited) {
            // The step was not reached this often: the edit went through.
            EXPECT_EQ(ending.status, 0) << label;
            EXPECT_EQ(commitfaults::Note(path), "new") << label;
            EXPECT_EQ(folder.Names(), std::set<std::string>{"f.mnc"}) << label;
            break;
          }
          EXPECT_EQ(ending.status, signal) << label;
          if (scratch::Bytes(path) != before) {
            EXPECT_EQ(commitfaults::Note(path), "new") << label;
          }
          EXPECT_EQ(commitfaults::FirstVoxel(path), 1) << label;
          std::set<std::string> names = folder.Names();
          if (signal == SIGTERM) {
            EXPECT_EQ(names, std::set<std::string>{"f.mnc"}) << label;
          } else {
            EXPECT_LE(names.size(), 2u) << label;
            EXPECT_EQ(names.count("f.mnc"), 1u) << label;
          }
        }
      }
    }
  }
}

// The competitor of a commit under test: another process that writes the
// same target.  When the commit under test holds the target's lock, the
// competitor must wait for it, so it is started and reaped afterwards;
// otherwise it runs to its end at once.
struct Competitor {
  std::string path;
  std::function<int()> work;
  pid_t waiting = -1;
  bool ranFirst = false;
  Ending ending;
};

bool TargetLocked(const std::string &path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
  close(fd);
  return locked;
}

void Compete(void *context) {
  Competitor *competitor = (Competitor *)context;
  if (competitor->waiting > 0 || competitor->ranFirst) return;
  if (TargetLocked(competitor->path)) {
    competitor->waiting = commitfaults::Spawn(competitor->work);
  } else {
    competitor->ending = commitfaults::Reap(commitfaults::Spawn(competitor->work));
    competitor->ranFirst = true;
  }
}

void Finish(Competitor *competitor) {
  if (competitor->waiting > 0) competitor->ending = commitfaults::Reap(competitor->waiting);
}

// 0, or the status of the step that failed.
int CompetingImage(const std::string &path, int32_t format) {
  MincMessage message = {};
  return (int)commitfaults::WriteTwos(path, format, &message);
}

// The edit under test, the new-file writer competing at each of its steps:
// the edit holds the lock throughout its commit, so the writer always
// comes after it and its image is what stays, as it reported last.
TEST(FileEdit, AWriterThatComesDuringTheCommitWaitsAndWins) {
  for (int32_t format : kFormats) {
    for (IoStep step : {IoStepCreate, IoStepWrite, IoStepSync, IoStepRename}) {
      for (int32_t call = 1; call <= 2; call++) {
        for (int error : {0, ENOSPC}) {
          std::string label = std::string("MINC ") + std::to_string(format) + ": writer at " + IoStepName(step) +
                              " " + std::to_string(call) + (error != 0 ? ", which fails" : "");
          scratch::Folder folder;
          std::string path = folder.Path("f.mnc");
          ASSERT_NO_FATAL_FAILURE(commitfaults::WriteImage(path, format, 1));
          Competitor competitor;
          competitor.path = path;
          competitor.work = [&] { return CompetingImage(path, format); };
          IoFault fault = {step, call, error, Compete, &competitor};
          IoSetFault(&fault);
          MincStatus status = Edit(path, false);
          IoSetFault(nullptr);
          Finish(&competitor);
          if (competitor.waiting < 0 && !competitor.ranFirst) {
            EXPECT_EQ(status, MincOk) << label << ": step not reached";
            continue;
          }
          EXPECT_FALSE(competitor.ranFirst) << label << ": the edit did not hold the lock";
          EXPECT_TRUE(competitor.ending.exited && competitor.ending.status == 0) << label << ": " << competitor.ending.status;
          EXPECT_EQ(commitfaults::FirstVoxel(path), 2) << label;
          EXPECT_EQ(commitfaults::Note(path), "") << label;
          EXPECT_EQ(folder.Names(), std::set<std::string>{"f.mnc"}) << label;
        }
      }
    }
  }
}

char kLate[] = "late";

// The new-file writer under test, an edit competing at each of its steps.
// Before the writer locks the target, the edit runs through on the old
// file and the writer then replaces it (the writer reported last); once
// the writer holds the lock, the edit waits and changes the new file.
TEST(FileEdit, AnEditThatComesDuringAWritersCommitWaitsForIt) {
  for (int32_t format : kFormats) {
    for (IoStep step : {IoStepCreate, IoStepSync, IoStepRename}) {
      for (int32_t call = 1; call <= 2; call++) {
        std::string label = std::string("MINC ") + std::to_string(format) + ": edit at " + IoStepName(step) + " " +
                            std::to_string(call);
        scratch::Folder folder;
        std::string path = folder.Path("f.mnc");
        ASSERT_NO_FATAL_FAILURE(commitfaults::WriteImage(path, format, 1));
        Competitor competitor;
        competitor.path = path;
        competitor.work = [&] { return Edit(path, false, kLate) == MincOk ? 0 : 1; };
        IoFault fault = {step, call, 0, Compete, &competitor};
        IoSetFault(&fault);
        int written = CompetingImage(path, format);
        IoSetFault(nullptr);
        Finish(&competitor);
        EXPECT_EQ(written, 0) << label;
        if (competitor.waiting < 0 && !competitor.ranFirst) continue;  // step not reached
        EXPECT_TRUE(competitor.ending.exited && competitor.ending.status == 0) << label;
        EXPECT_EQ(commitfaults::FirstVoxel(path), 2) << label;
        EXPECT_EQ(commitfaults::Note(path), competitor.ranFirst ? "" : "late") << label;
        EXPECT_EQ(folder.Names(), std::set<std::string>{"f.mnc"}) << label;
      }
    }
  }
}

// A writer that keeps the lock past the wait: "in use", nothing replaced.
TEST(FileEdit, ALockHeldForTheWholeWaitIsReportedAsInUse) {
  scratch::Folder folder;
  std::string path = folder.Path("f.mnc");
  ASSERT_NO_FATAL_FAILURE(commitfaults::WriteImage(path, MincFormat2, 1));
  std::string before = scratch::Bytes(path);
  int holder = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  NewFileSetLockWait(0);
  minctest::Geometry g;
  MincWriteLayout layout = minctest::Layout(g, MincFormat2, MincStoreDouble);
  layout.clobber = true;
  MincWriter *writer = nullptr;
  MincMessage message = {};
  ASSERT_EQ(MincCreateWriter(path.c_str(), &layout, &writer, &message), MincOk) << message.text;
  std::vector<double> values(120, 2.0);
  int64_t start[4] = {0}, count[4] = {4, 3, 2, 5};
  ASSERT_EQ(MincWriteBlock(writer, start, count, values.data(), &message), MincOk);
  EXPECT_EQ(MincFinishWriter(writer, &message), MincBusy);
  NewFileSetLockWait(10000);
  EXPECT_EQ(std::string(message.text), path + ": in use by another program (locked) for 0 s; not replaced");
  EXPECT_EQ(scratch::Bytes(path), before);
  EXPECT_EQ(folder.Names(), std::set<std::string>{"f.mnc"});
  close(holder);
  MincEditOptions options = {false, 0, nullptr, nullptr};
  int result = 0;
  holder = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  EXPECT_EQ(MincEditFile(path.c_str(), &options, commitfaults::WriteNote, kNew, &result, &message), MincBusy);
  EXPECT_EQ(std::string(message.text), "in use by another program (locked) for 0 s; not written");
  close(holder);
  EXPECT_EQ(scratch::Bytes(path), before);
}

}  // namespace
