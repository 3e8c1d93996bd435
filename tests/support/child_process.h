// Forked children in the tests that check what a process leaves behind
// when it is killed or raced: a child killed at a chosen step of the I/O
// seam, and the wait for a child that should exit with 0.  Test main
// thread only; use inside ASSERT_NO_FATAL_FAILURE (their failures are
// fatal, as the callers' own asserts were).
#ifndef CURVETOOLS_TESTS_SUPPORT_CHILD_PROCESS_H
#define CURVETOOLS_TESTS_SUPPORT_CHILD_PROCESS_H

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "mincio/io_steps.h"

using namespace curvetools;

namespace childprocess {

inline void KillSelf(void *) { raise(SIGKILL); }

// work() in a forked child that SIGKILL ends at the call-th pass of step
// (it exits with 0 if work returns first); the child must die of the kill.
inline void RunKilledAt(IoStep step, int32_t call, const std::function<void()> &work) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    IoFault fault = {step, call, 0, KillSelf, nullptr};
    IoSetFault(&fault);
    work();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << (WIFEXITED(status) ? "exited" : "signal") << " " << (WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
}

// Waits for child (it must be > 0: a child was started) and sets
// *exitedZero to whether it exited with status 0.
inline void WaitExitedZero(pid_t child, bool *exitedZero) {
  *exitedZero = false;
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  *exitedZero = WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace childprocess

#endif
