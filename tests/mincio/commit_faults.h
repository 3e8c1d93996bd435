// What the commit tests share: a MINC file to change, a change that writes
// one global attribute on it, a new-file write of a whole image, the seam steps a commit goes through, and a
// child process that runs a piece of work and reports how it ended.
#ifndef CURVETOOLS_TESTS_MINCIO_COMMIT_FAULTS_H
#define CURVETOOLS_TESTS_MINCIO_COMMIT_FAULTS_H

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <minc.h>

#include "mincio/file_check.h"
#include "mincio/io_steps.h"
#include "mincio/minc_close.h"
#include "tests/support/minc_test_files.h"

using namespace curvetools;

namespace commitfaults {

const std::vector<IoStep> kSteps = {IoStepCreate, IoStepWrite, IoStepSync, IoStepRename, IoStepLink, IoStepUnlink};

// A 4-D image of the test geometry, all voxels `value`.
inline void WriteImage(const std::string &path, int32_t format, double value, bool clobber = false) {
  minctest::Geometry g;
  MincWriteLayout layout = minctest::Layout(g, format, MincStoreDouble);
  layout.clobber = clobber;
  minctest::WriteWhole(path, layout, std::vector<double>(120, value));
}

inline double FirstVoxel(const std::string &path) {
  std::vector<double> values = minctest::ReadFile(path);
  return values.empty() ? -1 : values[0];
}

// The global attribute "note", "" when absent.
inline std::string Note(const std::string &path) {
  ncopts = 0;
  int file = miopen(path.c_str(), NC_NOWRITE);
  if (file < 0) return "<unreadable>";
  char text[256] = "";
  int length = 0;
  nc_type type;
  if (ncattinq(file, NC_GLOBAL, "note", &type, &length) >= 0 && length < (int)sizeof text) {
    ncattget(file, NC_GLOBAL, "note", text);
    text[length] = '\0';
  }
  miclose(file);
  return text;
}

// The edit's change: the attribute "note" written with libminc; 0 when done.
inline int WriteNote(const char *path, FileKind, void *context) {
  ncopts = 0;
  int file = miopen(path, NC_WRITE);
  if (file < 0) return 1;
  bool done = ncredef(file) >= 0 && miattputstr(file, NC_GLOBAL, "note", (const char *)context) >= 0;
  return MincCloseWritten(file, path) && done ? 0 : 2;
}

// The test geometry's image, all voxels 2, written over path by a new
// writer (abandoned when a step fails): MincOk, or the failing step's
// status with *message saying why.
inline MincStatus WriteTwos(const std::string &path, int32_t format, MincMessage *message) {
  minctest::Geometry g;
  MincWriteLayout layout = minctest::Layout(g, format, MincStoreDouble);
  layout.clobber = true;
  std::vector<double> values(120, 2.0);
  MincWriter *writer = nullptr;
  MincStatus status = MincCreateWriter(path.c_str(), &layout, &writer, message);
  int64_t start[4] = {0}, count[4] = {4, 3, 2, 5};
  if (status == MincOk) status = MincWriteBlock(writer, start, count, values.data(), message);
  if (status == MincOk) return MincFinishWriter(writer, message);
  if (writer != nullptr) MincAbandonWriter(writer);
  return status;
}

struct Ending {
  bool exited = false;
  int status = -1;  // exit status, or the signal
};

inline Ending Reap(pid_t child) {
  Ending ending;
  int raw = 0;
  if (child <= 0 || waitpid(child, &raw, 0) != child) return ending;
  ending.exited = WIFEXITED(raw);
  ending.status = ending.exited ? WEXITSTATUS(raw) : WTERMSIG(raw);
  return ending;
}

// work() in a child process, which leaves with its result (0 for success)
// without running the test program's exit code.  It starts with no
// descriptor but the standard three, as another program would.
inline pid_t Spawn(const std::function<int()> &work) {
  fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    // Another program shares no open file (and so no lock) with this one.
    close_range(3, ~0u, 0);
    IoSetFault(nullptr);
    _exit(work());
  }
  return child;
}

}  // namespace commitfaults

#endif
