// voxelfit's five outputs as one set, by injection: the commit code of the
// program (map_outputs.cpp) run in this process, killed or raced at each of
// its file-system steps, and the program then run on the same prefix; the
// temporaries gone on SIGTERM and SIGINT; a full disk on both formats.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "host/fit_outputs.h"
#include "mincio/io_steps.h"
#include "mincio/minc_info.h"
#include "mincio/pending_files.h"
#include "tests/support/child_process.h"
#include "tests/support/io_step_walk.h"
#include "tests/support/minc_test_files.h"
#include "tests/support/program_run.h"
#include "tests/tools/voxelfit/phantom_made.h"
#include "tools/voxelfit/map_outputs.h"

using namespace curvetools;

extern char **environ;

namespace {

using minctest::Folder;
using programrun::Outcome;

const std::set<std::string> SetNames = {"fit_p0.mnc", "fit_p1.mnc", "fit_p2.mnc", "fit_cost.mnc", "fit_exitflag.mnc"};

Outcome Voxelfit(const Folder &folder, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), VOXELFIT_PROGRAM);
  programrun::Options options;
  options.folder = folder.path();
  return programrun::RunProgram(arguments, options);
}

// A folder with a phantom, its output geometry, and (withSet) an old set
// written by this process.
struct Fitted {
  Folder folder;
  std::vector<MincDimension> spatial;
  explicit Fitted(bool withSet = true) {
    EXPECT_TRUE(PhantomMade(folder.path(), PhantomOfSize(3, 5, 4)));
    MincHeader header = {};
    MincMessage error = {};
    EXPECT_EQ(MincReadHeader(folder.Path("dynamic.mnc").c_str(), &header, &error), MincOk) << error.text;
    for (int32_t d = 0; d < header.dimensionCount; d++) {
      if (d != header.timeIndex) spatial.push_back(header.dimensions[d]);
    }
    MincFreeHeader(&header);
    if (withSet) {
      MincMessage note = {};
      EXPECT_EQ(Write(2000, false, 1000, &note, &error), MincOk) << error.text;
    }
  }
  std::string Prefix() const { return folder.Path("fit"); }
  int64_t Voxels() const {
    int64_t voxels = 1;
    for (const MincDimension &d : spatial) voxels *= d.size;
    return voxels;
  }

  // The set written by this process: every voxel of output q is mark + q.
  MincStatus Write(double mark, bool clobber, int32_t waitMs, MincMessage *note, MincMessage *message) const {
    MincAttributeSet settings = {};
    snprintf(settings.name, sizeof settings.name, "voxelfit");
    FitOutputs outputs;
    MincStatus status = OpenFitOutputs(Prefix().c_str(), MincFormat2, clobber, (int32_t)spatial.size(),
                                       spatial.data(), "a test\n", &settings, 0, nullptr, &outputs, message);
    if (status != MincOk) return status;
    outputs.waitMs = waitMs;
    std::vector<std::vector<double>> planes(FitOutputCount, std::vector<double>((size_t)Voxels()));
    const double *images[FitOutputCount];
    for (int32_t q = 0; q < FitOutputCount; q++) {
      planes[(size_t)q].assign((size_t)Voxels(), mark + q);
      images[q] = planes[(size_t)q].data();
    }
    return WriteFitOutputs(&outputs, images, note, message);
  }

  // Where the set came from: the mark its files carry, "fit" for a real
  // run's, "mixed" when they differ, "" when there is none.
  std::string State() const {
    std::set<std::string> origins;
    int32_t present = 0;
    for (int32_t q = 0; q < FitOutputCount; q++) {
      std::string path = folder.Path(std::string("fit_") + FitOutputNames[q] + ".mnc");
      if (access(path.c_str(), F_OK) != 0) continue;
      present++;
      std::vector<double> values = minctest::ReadFile(path);
      if (values.empty()) return "unreadable";
      double mark = values[0] - q;
      origins.insert(mark == 1000 || mark == 2000 ? std::to_string((int)mark) : "fit");
    }
    if (present == 0) return "";
    if (present < FitOutputCount || origins.size() != 1) return "mixed";
    return *origins.begin();
  }
};

// The calls of each step that one in-process write of the set makes.
std::vector<int32_t> WriteStepCalls() {
  Fitted f;
  std::vector<int32_t> calls = iostepwalk::CountCalls([&] {
    MincMessage note = {}, message = {};
    EXPECT_EQ(f.Write(1000, true, 1000, &note, &message), MincOk) << message.text;
  });
  EXPECT_EQ(f.State(), "1000");
  return calls;
}

// Killed at each step of its commit; the next voxelfit run on the prefix
// (here one that then stops at a missing input) first puts the set right
// and says so, and the set is then the old one or the new one.
TEST(Commit, AKillAtEveryStepIsPutRightByTheNextRun) {
  std::vector<int32_t> calls = WriteStepCalls();
  int32_t said = 0;
  for (const iostepwalk::StepCall &at : iostepwalk::EveryCall(calls)) {
    const std::string &where = at.where;
    Fitted f;
    ASSERT_NO_FATAL_FAILURE(childprocess::RunKilledAt(at.step, at.call, [&] {
      MincMessage note = {}, message = {};
      f.Write(1000, true, 1000, &note, &message);
    })) << where;
    bool journal = access(f.folder.Path("fit.journal").c_str(), F_OK) == 0;

    Outcome run = Voxelfit(f.folder, {"--quiet", "dynamic.mnc", "missing.txt", "fit"});
    EXPECT_EQ(run.status, 1) << where;
    std::vector<std::string> lines = programrun::Lines(run.err);
    ASSERT_EQ(lines.size(), journal ? 2u : 1u) << where << ": " << run.err;
    std::string state = f.State();
    if (journal) {
      said++;
      EXPECT_TRUE(lines[0] == "voxelfit: fit: finished an interrupted commit of 5 files" ||
                  lines[0] == "voxelfit: fit: undid an interrupted commit; the old files stay")
          << where << ": " << lines[0];
      EXPECT_EQ(state, lines[0].find("finished") != std::string::npos ? "1000" : "2000") << where;
    }
    EXPECT_TRUE(state == "2000" || state == "1000") << where << ": " << state;
    EXPECT_NE(lines.back().find("missing.txt"), std::string::npos) << where << ": " << lines.back();
    EXPECT_EQ(access(f.folder.Path("fit.journal").c_str(), F_OK), -1) << where;
    // Then a run of its own goes through as ever.
    Outcome again = Voxelfit(f.folder, {"--quiet", "--clobber", "dynamic.mnc", "input.txt", "fit"});
    EXPECT_EQ(again.status, 0) << where << ": " << again.err;
    EXPECT_EQ(again.err, "") << where;
    EXPECT_EQ(f.State(), "fit") << where;
  }
  EXPECT_GT(said, 0);
}

// The program itself as the rival: at every step of this process's
// commit, `voxelfit --clobber` on the same prefix is started; both go
// through, one after the other, and the set is one of the two whole.
// Starts the program without waiting for it, its standard error to
// errPath.  The child gets none of this process's descriptors: HDF5 keeps
// the files it writes open (and locked) on descriptors that an exec would
// otherwise hand down.
pid_t Start(const std::vector<std::string> &arguments, const std::string &errPath) {
  std::vector<std::string> words = {VOXELFIT_PROGRAM};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char *> argv;
  for (std::string &w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child != 0) return child;
  int in = open("/dev/null", O_RDONLY), out = open("/dev/null", O_WRONLY);
  int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(120);
  for (int fd = 3; fd < 4096; fd++) close(fd);
  execv(argv[0], argv.data());
  _exit(121);
}

TEST(Commit, ConcurrentClobberRunsNeverMixTheirOutputs) {
  std::vector<int32_t> calls = WriteStepCalls();
  for (const iostepwalk::StepCall &at : iostepwalk::EveryCall(calls)) {
    const std::string &where = at.where;
    Fitted f;
    bool mineDone = false, rivalDone = false;
    ASSERT_NO_FATAL_FAILURE(iostepwalk::RaceAt(
        at,
        [&f] {
          std::string folder = f.folder.path();
          return Start({"--quiet", "--clobber", folder + "/dynamic.mnc", folder + "/input.txt", folder + "/fit"},
                       "/dev/null");
        },
        [&f](std::string *text) {
          MincMessage note = {}, message = {};
          bool done = f.Write(1000, true, 30000, &note, &message) == MincOk;
          *text = message.text;
          return done;
        },
        &mineDone, &rivalDone));
    std::string state = f.State();
    EXPECT_TRUE(state == "1000" || state == "fit") << where << ": " << state;
    std::set<std::string> names = f.folder.Names();
    for (const std::string &name : SetNames) names.erase(name);
    EXPECT_EQ(names, std::set<std::string>({"dynamic.mnc", "input.txt"})) << where;
  }
}

// A fatal signal while the fits run (the outputs open under their
// temporary names): the temporaries go, the process dies of the signal.
TEST(Commit, TerminationRemovesTheTemporaries) {
  for (int signalNumber : {SIGTERM, SIGINT}) {
    Fitted f;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PendingFilesCatchSignals();
      MincAttributeSet settings = {};
      FitOutputs outputs;
      MincMessage message = {};
      if (OpenFitOutputs(f.Prefix().c_str(), MincFormat2, true, (int32_t)f.spatial.size(), f.spatial.data(),
                         nullptr, &settings, 0, nullptr, &outputs, &message) != MincOk) {
        _exit(2);
      }
      if (f.folder.Names().size() != 2 + 5 + 5) _exit(3);
      raise(signalNumber);
      _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(signalNumber) << ": exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signalNumber);
    std::set<std::string> names = f.folder.Names();
    for (const std::string &name : SetNames) names.erase(name);
    EXPECT_EQ(names, std::set<std::string>({"dynamic.mnc", "input.txt"})) << strsignal(signalNumber);
    EXPECT_EQ(f.State(), "2000");
  }
}

// The program, stopped by SIGTERM during its fits, leaves none of its
// temporaries.
TEST(Commit, TheProgramStoppedDuringItsFitsLeavesNoTemporaries) {
  Folder folder;
  ASSERT_TRUE(PhantomMade(folder.path(), PhantomOfSize(40, 40, 10, 0.01)));
  // Waits for the state, not for a time: the fits under way, as the
  // progress line shows.
  Folder aside;
  std::string err = aside.Path("err");
  pid_t child = Start({"--threads", "1", "--tolx", "1e-12", "--tolfun", "1e-12", "--max-evals", "20000",
                       folder.Path("dynamic.mnc"), folder.Path("input.txt"), folder.Path("fit")},
                      err);
  ASSERT_GT(child, 0);
  for (int32_t poll = 0; poll < 60000 && minctest::Bytes(err).empty(); poll++) usleep(1000);
  EXPECT_NE(minctest::Bytes(err).find("voxels"), std::string::npos) << minctest::Bytes(err);
  EXPECT_EQ(folder.Names().size(), 7u);
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "exit " << WEXITSTATUS(status);
  EXPECT_EQ(folder.Names(), std::set<std::string>({"dynamic.mnc", "input.txt"}));
}

// A full disk, on both formats and at several amounts of room left: one
// line naming a file, a failing status, the old set as it was and no
// temporary left.  The small file system is a tmpfs mounted in a mount
// namespace of its own, which needs root.
TEST(Commit, AFullDiskFailsInOneLineAndKeepsTheOldSet) {
  struct DiskCase {
    const char *format;
    int32_t roomKb;
  };
  const DiskCase cases[] = {{"--minc1", 0}, {"--minc1", 4}, {"--minc1", 12}, {"", 0}, {"", 16}, {"", 48}};
  Fitted f(false);
  Outcome probe = programrun::RunProgram({"unshare", "--mount", "--propagation", "private", "true"});
  if (probe.status != 0) GTEST_SKIP() << "no mount namespace for a small tmpfs (needs root): " << probe.err;
  for (const DiskCase &c : cases) {
    std::string where = std::string(c.format[0] != '\0' ? "MINC 1" : "MINC 2") + ", " + std::to_string(c.roomKb) + " kB left";
    std::string disk = f.folder.Path("disk");
    ASSERT_EQ(mkdir(disk.c_str(), 0700), 0);
    std::string in = f.folder.path();
    std::string script =
        "set -u; mount -t tmpfs -o size=1m tmpfs \"$1\" || exit 90; cd \"$1\" || exit 91; "
        "\"$2\" --quiet $3 \"$4/dynamic.mnc\" \"$4/input.txt\" fit 2>/dev/null || exit 92; "
        "cksum fit_*.mnc > \"$4/before\"; "
        "room=$(df --output=avail -B1 . | tail -n 1); fill=$((room - $5 * 1024)); "
        "if [ $fill -gt 0 ]; then head -c $fill /dev/zero > filler 2>/dev/null; fi; "
        "\"$2\" --quiet --clobber $3 \"$4/dynamic.mnc\" \"$4/input.txt\" fit 2> \"$4/err\"; echo $? > \"$4/status\"; "
        "rm -f filler; cksum fit_*.mnc > \"$4/after\"; ls -A > \"$4/names\"";
    Outcome run = programrun::RunProgram({"unshare", "--mount", "--propagation", "private", "sh", "-c", script, "sh",
                                          disk, VOXELFIT_PROGRAM, c.format, in, std::to_string(c.roomKb)});
    ASSERT_EQ(run.status, 0) << where << ": " << run.err;
    EXPECT_NE(minctest::Bytes(f.folder.Path("status")), "0\n") << where;
    std::vector<std::string> lines = programrun::Lines(minctest::Bytes(f.folder.Path("err")));
    ASSERT_EQ(lines.size(), 1u) << where << ": " << minctest::Bytes(f.folder.Path("err"));
    EXPECT_EQ(lines[0].rfind("voxelfit: fit", 0), 0u) << where << ": " << lines[0];
    EXPECT_EQ(minctest::Bytes(f.folder.Path("before")), minctest::Bytes(f.folder.Path("after"))) << where;
    EXPECT_EQ(minctest::Bytes(f.folder.Path("names")),
              "fit_cost.mnc\nfit_exitflag.mnc\nfit_p0.mnc\nfit_p1.mnc\nfit_p2.mnc\n") << where;
    rmdir(disk.c_str());
  }
}

}  // namespace
