// The set commit by injection: a kill at every step of it, a failure at
// every step, a competing commit run at every step; each leaves the old
// set or the whole new one once the set is next opened, and says what the
// recovery did in one line.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "mincio/file_lock.h"
#include "mincio/file_set.h"
#include "mincio/io_steps.h"
#include "tests/mincio/scratch.h"
#include "tests/support/child_process.h"
#include "tests/support/io_step_walk.h"

using namespace curvetools;

namespace {

const int32_t Files = 3;

struct SetFixture {
  scratch::Folder folder;
  std::string set;
  std::string targets[Files];

  SetFixture() {
    set = folder.Path("s");
    for (int32_t i = 0; i < Files; i++) targets[i] = set + "_" + std::to_string(i);
  }
  std::string Temp(const std::string &tag, int32_t i) const {
    return folder.Path(".s_" + std::to_string(i) + "." + tag + ".tmp");
  }
  // "<tag><i>" in each target (or temporary).
  void Write(const std::string &tag, bool asTemps) const {
    for (int32_t i = 0; i < Files; i++) {
      scratch::WriteBytes(asTemps ? Temp(tag, i) : targets[i], tag + std::to_string(i));
    }
  }
  // The tag every target holds, "" for none at all, "mixed" otherwise.
  std::string State() const {
    std::string tag;
    int32_t present = 0;
    for (int32_t i = 0; i < Files; i++) {
      if (access(targets[i].c_str(), F_OK) != 0) continue;
      std::string bytes = scratch::Bytes(targets[i]);
      std::string own = bytes.substr(0, bytes.size() - 1);
      if (bytes.back() != (char)('0' + i) || (present > 0 && own != tag)) return "mixed";
      tag = own;
      present++;
    }
    return present == 0 ? "" : present == Files ? tag : "mixed";
  }
  MincStatus Commit(const std::string &tag, bool clobber, MincMessage *note, MincMessage *message,
                    int32_t waitMs = 200) const {
    std::vector<std::string> temps;
    for (int32_t i = 0; i < Files; i++) temps.push_back(Temp(tag, i));
    const char *from[Files], *to[Files];
    for (int32_t i = 0; i < Files; i++) {
      from[i] = temps[(size_t)i].c_str();
      to[i] = targets[i].c_str();
    }
    return FileSetCommit(set.c_str(), Files, from, to, clobber, waitMs, note, message);
  }
  bool JournalThere() const { return access((set + ".journal").c_str(), F_OK) == 0; }
  std::set<std::string> Names() const { return folder.Names(); }
};

// A commit's case: is there an old set, is clobbering asked for.
struct Mode {
  const char *name;
  bool old;
  bool clobber;
};
const Mode Modes[] = {{"replacing", true, true}, {"new names", false, false}, {"clobber, no old set", false, true}};

// How many calls of each step a clean commit makes.
std::vector<int32_t> StepCalls(const Mode &mode) {
  SetFixture f;
  if (mode.old) f.Write("old", false);
  f.Write("new", true);
  std::vector<int32_t> calls = iostepwalk::CountCalls([&] {
    MincMessage note = {}, message = {};
    EXPECT_EQ(f.Commit("new", mode.clobber, &note, &message), MincOk) << message.text;
  });
  EXPECT_EQ(f.State(), "new");
  EXPECT_EQ(f.Names(), std::set<std::string>({"s_0", "s_1", "s_2"}));
  return calls;
}

TEST(FileSet, AKillAtEveryStepLeavesTheOldSetOrTheNewOne) {
  int32_t finished = 0, undone = 0;
  for (const Mode &mode : Modes) {
    std::vector<int32_t> calls = StepCalls(mode);
    for (const iostepwalk::StepCall &at : iostepwalk::EveryCall(calls, std::string(mode.name) + ", ")) {
      const std::string &where = at.where;
      SetFixture f;
      if (mode.old) f.Write("old", false);
      f.Write("new", true);
      ASSERT_NO_FATAL_FAILURE(childprocess::RunKilledAt(at.step, at.call, [&] {
        MincMessage note = {}, message = {};
        f.Commit("new", mode.clobber, &note, &message);
      })) << where;
      bool journal = f.JournalThere();
      std::string before = f.State();
      // Without a journal: killed before it was written, or after it went.
      if (!journal) {
        EXPECT_TRUE(before == (mode.old ? "old" : "") || before == "new") << where << ": " << before;
      }

      MincMessage note = {}, message = {};
      ASSERT_EQ(FileSetRecover(f.set.c_str(), 200, &note, &message), MincOk) << where << ": " << message.text;
      std::string after = f.State();
      std::string line = note.text;
      if (!journal) {
        EXPECT_EQ(line, "") << where;
        EXPECT_EQ(after, before) << where;
      } else if (after == "new") {
        EXPECT_EQ(line, f.set + ": finished an interrupted commit of 3 files") << where;
        finished++;
        EXPECT_EQ(f.Names(), std::set<std::string>({"s_0", "s_1", "s_2"})) << where;
      } else {
        EXPECT_EQ(after, mode.old ? "old" : "") << where;
        EXPECT_EQ(line, f.set + ": undid an interrupted commit; the old files stay") << where;
        undone++;
      }
      EXPECT_FALSE(f.JournalThere()) << where;
      // Recovered once: a second open has nothing to say, and the set commits again.
      ASSERT_EQ(FileSetRecover(f.set.c_str(), 200, &note, &message), MincOk);
      EXPECT_STREQ(note.text, "") << where;
      f.Write("next", true);
      ASSERT_EQ(f.Commit("next", true, &note, &message), MincOk) << where << ": " << message.text;
      EXPECT_EQ(f.State(), "next") << where;
    }
  }
  // Both ways out were taken: the kills fell inside the commit.
  EXPECT_GT(finished, 0);
  EXPECT_GT(undone, 0);
}

TEST(FileSet, AFailureAtEveryStepLeavesTheOldSetOrTheNewOne) {
  for (const Mode &mode : Modes) {
    std::vector<int32_t> calls = StepCalls(mode);
    for (const iostepwalk::StepCall &at : iostepwalk::EveryCall(calls, std::string(mode.name) + ", ")) {
      for (int error : {EIO, ENOSPC}) {
        std::string where = at.where + ": " + strerror(error);
        SetFixture f;
        if (mode.old) f.Write("old", false);
        f.Write("new", true);
        IoFault fault = {at.step, at.call, error, nullptr, nullptr};
        IoSetFault(&fault);
        MincMessage note = {}, message = {};
        MincStatus status = f.Commit("new", mode.clobber, &note, &message);
        IoSetFault(nullptr);
        std::string state = f.State();
        std::string text = message.text;
        if (status == MincOk) {
          EXPECT_EQ(state, "new") << where;
        } else {
          EXPECT_EQ(text.find('\n'), std::string::npos) << where;
          EXPECT_NE(text.find(f.folder.path()), std::string::npos) << where << ": " << text;
        }
        if (status != MincOk && !f.JournalThere()) {
          EXPECT_EQ(state, mode.old ? "old" : "") << where;
        }
        // A journal that stays is the next open's to finish (also one
        // whose removal failed after a whole commit).
        if (f.JournalThere()) {
          if (status != MincOk) {
            EXPECT_NE(text.find("stays for the next run"), std::string::npos) << where << ": " << text;
          }
          ASSERT_EQ(FileSetRecover(f.set.c_str(), 200, &note, &message), MincOk) << where << ": " << message.text;
          EXPECT_EQ(f.State(), "new") << where;
          EXPECT_NE(std::string(note.text).find("finished"), std::string::npos) << where;
        }
        std::set<std::string> names = f.Names();
        for (const std::string &name : names) {
          // A failed unlink of a name no longer needed leaves at most that.
          if (name.find(".tmp") != std::string::npos) {
            EXPECT_TRUE(at.step == IoStepUnlink) << where << ": " << name;
          }
        }
        EXPECT_FALSE(f.JournalThere()) << where;
      }
    }
  }
}

// At every step of one commit, another process commits its own set of the
// same names: the set ends as one of the two whole, and never as the one
// whose commit failed while the other reported success.
TEST(FileSet, ACompetingCommitAtEveryStepNeverMixesTheSets) {
  std::vector<int32_t> calls = StepCalls(Modes[0]);
  for (const iostepwalk::StepCall &at : iostepwalk::EveryCall(calls)) {
    const std::string &where = at.where;
    SetFixture f;
    f.Write("old", false);
    f.Write("a", true);
    f.Write("b", true);
    bool aDone = false, bDone = false;
    ASSERT_NO_FATAL_FAILURE(iostepwalk::RaceAt(
        at,
        [&f] {
          pid_t child = fork();
          if (child == 0) {
            IoSetFault(nullptr);
            MincMessage note = {}, message = {};
            _exit(f.Commit("b", true, &note, &message, 10000) == MincOk ? 0 : 1);
          }
          return child;
        },
        [&f](std::string *text) {
          MincMessage note = {}, message = {};
          bool done = f.Commit("a", true, &note, &message, 10000) == MincOk;
          *text = message.text;
          return done;
        },
        &aDone, &bDone));
    std::string state = f.State();
    EXPECT_TRUE(state == "a" || state == "b") << where << ": " << state;
    if (aDone && !bDone) {
      EXPECT_EQ(state, "a") << where;
    }
    if (bDone && !aDone) {
      EXPECT_EQ(state, "b") << where;
    }
    EXPECT_EQ(f.Names(), std::set<std::string>({"s_0", "s_1", "s_2"})) << where;
  }
}

// Refusals before anything is renamed: the old set stays, the new files go.
TEST(FileSet, RefusalsKeepTheOldSet) {
  struct Refusal {
    const char *name;
    bool clobber;
    bool lockTarget;
    const char *journal;  // bytes of a file in the journal's place, or null
    const char *expected;
  };
  const Refusal cases[] = {
      {"existing files without clobber", false, false, nullptr, "s_0: exists; not overwritten (ask for clobbering)"},
      {"a target locked by another writer", true, true, nullptr, "s_1: another program holds it"},
      {"a file of someone else's where the journal goes", true, false, "notes of mine\n",
       "s.journal: is not a journal of this set; move it away"},
  };
  for (const Refusal &c : cases) {
    SetFixture f;
    f.Write("old", false);
    f.Write("new", true);
    if (c.journal != nullptr) scratch::WriteBytes(f.set + ".journal", c.journal);
    int lock = -1, error = 0;
    if (c.lockTarget) {
      ASSERT_EQ(LockFileForWriting(f.targets[1].c_str(), 0, &lock, &error), MincOk);
    }
    MincMessage note = {}, message = {};
    EXPECT_NE(f.Commit("new", c.clobber, &note, &message, 100), MincOk) << c.name;
    UnlockFile(lock);
    EXPECT_NE(std::string(message.text).find(c.expected), std::string::npos) << c.name << ": " << message.text;
    EXPECT_EQ(f.State(), "old") << c.name;
    std::set<std::string> names = {"s_0", "s_1", "s_2"};
    if (c.journal != nullptr) {
      names.insert("s.journal");
      EXPECT_EQ(scratch::Bytes(f.set + ".journal"), c.journal) << c.name;
    }
    EXPECT_EQ(f.Names(), names) << c.name;
  }
}

// The set lock is the folder's: a commit waits for another one, within
// its bound, and leaves no lock file behind.
TEST(FileSet, ACommitWaitsForTheSetLockWithinItsBound) {
  SetFixture f;
  f.Write("old", false);
  f.Write("new", true);
  int folder = open(f.folder.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(flock(folder, LOCK_EX), 0);
  MincMessage note = {}, message = {};
  EXPECT_EQ(FileSetRecover(f.set.c_str(), 50, &note, &message), MincBusy);
  EXPECT_NE(std::string(message.text).find("another program is writing the set"), std::string::npos) << message.text;
  EXPECT_EQ(f.Commit("new", true, &note, &message, 50), MincBusy);
  EXPECT_EQ(f.State(), "old");
  flock(folder, LOCK_UN);
  close(folder);
  f.Write("new", true);
  ASSERT_EQ(f.Commit("new", true, &note, &message, 50), MincOk) << message.text;
  EXPECT_EQ(f.State(), "new");
  EXPECT_EQ(f.Names(), std::set<std::string>({"s_0", "s_1", "s_2"}));
}

}  // namespace
