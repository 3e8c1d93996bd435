// The walk of the fault tests over the I/O seam (mincio/io_steps.h): how
// many calls of each step a clean run makes, every one of those calls, step
// by step, to set a fault at, and a rival process started at one of them.
// The fault and counts are process-wide, as the seam's are: test main
// thread only.
#ifndef CURVETOOLS_TESTS_SUPPORT_IO_STEP_WALK_H
#define CURVETOOLS_TESTS_SUPPORT_IO_STEP_WALK_H

#include <gtest/gtest.h>
#include <stdint.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "mincio/io_steps.h"
#include "tests/support/child_process.h"

namespace iostepwalk {

// work() under a fault that never fires: the calls of each step it made,
// one count per step in the enum's order.  No fault is set afterwards.
inline std::vector<int32_t> CountCalls(const std::function<void()> &work) {
  curvetools::IoFault none = {curvetools::IoStepCreate, 0, 0, nullptr, nullptr};
  curvetools::IoSetFault(&none);
  work();
  std::vector<int32_t> calls;
  for (int s = 0; s < curvetools::IoStepCount; s++) calls.push_back(curvetools::IoStepCalls((curvetools::IoStep)s));
  curvetools::IoSetFault(nullptr);
  return calls;
}

struct StepCall {
  curvetools::IoStep step;
  int32_t call;       // 1-based among the calls of step
  std::string where;  // prefix, the step's name and the call: "rename 2"
};

// Calls 1 .. calls[step] of every step, in order; where starts with prefix.
inline std::vector<StepCall> EveryCall(const std::vector<int32_t> &calls, const std::string &prefix = "") {
  std::vector<StepCall> all;
  for (int s = 0; s < curvetools::IoStepCount && s < (int)calls.size(); s++) {
    curvetools::IoStep step = (curvetools::IoStep)s;
    for (int32_t call = 1; call <= calls[(size_t)s]; call++) {
      all.push_back({step, call, prefix + curvetools::IoStepName(step) + " " + std::to_string(call)});
    }
  }
  return all;
}

struct RivalStart {
  const std::function<pid_t()> *start;
  bool started;
  pid_t child;
};

inline void StartRivalOnce(void *context) {
  RivalStart *rival = (RivalStart *)context;
  if (rival->started) return;
  rival->started = true;
  rival->child = (*rival->start)();
}

// A race at one call: there start() starts the rival, a child process, and
// gives its pid; mine() is this process's work, run under that fault (true
// when it went through, else with *message set), then the fault is cleared
// and the rival waited for.  Both must go through; *mineDone and
// *rivalDone (exit status 0) say whether each did.  Use inside
// ASSERT_NO_FATAL_FAILURE.
inline void RaceAt(const StepCall &at, const std::function<pid_t()> &start,
                   const std::function<bool(std::string *message)> &mine, bool *mineDone, bool *rivalDone) {
  RivalStart rival = {&start, false, -1};
  curvetools::IoFault fault = {at.step, at.call, 0, StartRivalOnce, &rival};
  curvetools::IoSetFault(&fault);
  std::string message;
  *mineDone = mine(&message);
  curvetools::IoSetFault(nullptr);
  *rivalDone = false;
  ASSERT_TRUE(rival.started) << at.where;
  ASSERT_NO_FATAL_FAILURE(childprocess::WaitExitedZero(rival.child, rivalDone)) << at.where;
  EXPECT_TRUE(*mineDone) << at.where << ": " << message;
  EXPECT_TRUE(*rivalDone) << at.where;
}

}  // namespace iostepwalk

#endif
