// What a module's batch does on the calling thread around ParallelFor: the
// thread count, and the poll that checks the host's interrupt and draws the
// progress line.  Host code: calling thread only (the poll runs there, see
// parallel_for.h); the workers never see any of it.
#ifndef CURVETOOLS_HOST_BATCH_RUN_H
#define CURVETOOLS_HOST_BATCH_RUN_H

#include <stdint.h>
#include <unistd.h>

#include <chrono>

#include "host/failure.h"
#include "host/host.h"
#include "host/interrupt.h"
#include "parallel/progress.h"
#include "parallel/thread_count.h"

namespace curvetools {

// requested >= 1: that many threads; otherwise CURVETOOLS_THREADS, else
// every core the process may use.  A CURVETOOLS_THREADS that is set but not
// a count fails the call with badVariable, rather than being ignored.
inline int32_t BatchThreads(int32_t requested, const ModuleError &badVariable) {
  int32_t count;
  if (requested < 1 && ThreadCountFromEnvironment(&count) == ParallelCountMalformed)
    FailCall(nullptr, badVariable);
  return ResolveThreadCount(requested);
}

// One batch's poll state; BatchPollStart before the run.
struct BatchPoll {
  std::chrono::steady_clock::time_point started;
  bool showProgress;    // draw the progress line (after ProgressDelaySeconds)
  bool terminal;        // redraw in place, else a plain line now and then
  const char *noun;     // "curves"
  ProgressDisplay display;
  bool closed;          // the closing text is out: nothing more to draw
  bool interrupted;     // the host's interrupt was seen: the run was cancelled
};

inline void BatchPollStart(BatchPoll *poll, bool showProgress, const char *noun) {
  poll->started = std::chrono::steady_clock::now();
  poll->showProgress = showProgress;
  poll->terminal = isatty(STDOUT_FILENO) == 1;
  poll->noun = noun;
  poll->display = ProgressDisplay{};
  poll->closed = false;
  poll->interrupted = false;
}

// Draws the progress line; final (or a seen interrupt) closes it.
inline void BatchDrawProgress(BatchPoll *poll, int64_t done, int64_t total, bool final) {
  if (!poll->showProgress || poll->closed) return;
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                 poll->started).count();
  char text[ProgressTextSize + 8];
  final = final || poll->interrupted;
  if (ProgressText(&poll->display, static_cast<int32_t>(done), static_cast<int32_t>(total),
                   elapsed, poll->terminal, final, poll->noun, text,
                   static_cast<int32_t>(sizeof text)) > 0) {
    mexPrintf("%s", text);
  }
  poll->closed = final;
}

// ParallelPoll for the host: false once the user asked to stop.  The last
// call of a run (done == total, or after a cancellation) closes the line.
inline bool BatchPollHost(int32_t done, int32_t total, void *context) {
  BatchPoll *poll = static_cast<BatchPoll *>(context);
  if (!poll->interrupted && HostInterruptPending()) poll->interrupted = true;
  BatchDrawProgress(poll, done, total, done == total);
  return !poll->interrupted;
}

// The same for a batch fit (parallel/batch/fit_batch.h): its stop poll and
// its observer, both with a BatchPoll as context.
inline bool BatchStopHost(void *context) {
  BatchPoll *poll = static_cast<BatchPoll *>(context);
  if (!poll->interrupted && HostInterruptPending()) poll->interrupted = true;
  return poll->interrupted;
}

inline void BatchProgressHost(int64_t done, int64_t total, bool final, void *context) {
  BatchDrawProgress(static_cast<BatchPoll *>(context), done, total, final);
}

}  // namespace curvetools

#endif
