// Blocks of voxels on demand between process 0 and the others.
#include "voxel_share.h"

#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "parallel_for.h"
#include "progress.h"

namespace {

enum Tag { TagRequest = 1, TagAssignment = 2, TagCurves = 3, TagResults = 4 };

const int32_t Claim = ShareClaim;
const int32_t ResultHead = 4;  // first, count, fitted (1 or 0), seconds

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool FitWithProcesses(const ProcessGroup *group, const FitProblem *problem, const CurveSource *source,
                      int32_t threads, bool show, FitResults *results, std::vector<double> *seconds) {
  const int64_t total = source->count;
  const int32_t frames = problem->model.frameCount;
  seconds->assign((size_t)group->size, 0.0);
  FitQueue queue;
  queue.next = 0;
  queue.done = 0;
  queue.claim = Claim;
  std::atomic<bool> localDone(false);
  bool localFitted = true;
  double localSeconds = 0;
  std::thread local([&] {
    double begun = Now();
    localFitted = FitCurvesFromQueue(problem, source, threads, results, &queue);
    localSeconds = Now() - begun;
    localDone = true;
  });

  bool fitted = true;
  int32_t asking = group->size - 1;  // processes not yet told that all is handed out
  int64_t outstanding = 0;           // blocks sent whose results are not back
  int64_t received = 0;
  ProgressDisplay display = {};
  const bool terminal = isatty(2) != 0;
  const double begun = Now();
  double shown = begun;
  std::vector<double> message;
  while (asking > 0 || outstanding > 0 || !localDone) {
    int32_t from = 0, tag = 0, count = 0;
    if (ProbeMessage(group, &from, &tag, &count)) {
      message.resize((size_t)count);
      ReceiveDoubles(group, from, tag, message.data(), count);
      if (tag == TagRequest) {
        int64_t left = total - queue.next.load();
        int64_t block = ShareBlock(left > 0 ? left : 0, group->size, (int32_t)message[0], frames);
        int64_t first = block > 0 ? queue.next.fetch_add(block) : total;
        if (first >= total) {
          const double none[2] = {0, 0};
          SendDoubles(group, from, TagAssignment, none, 2);
          asking--;
          continue;
        }
        int64_t n = first + block <= total ? block : total - first;
        std::vector<double> curves((size_t)(n * frames));
        for (int64_t j = 0; j < n; j++) {
          const double *values = source->values + source->offsets[first + j];
          for (int32_t f = 0; f < frames; f++) curves[(size_t)(j * frames + f)] = values[(int64_t)f * source->frameStride];
        }
        const double head[2] = {(double)first, (double)n};
        SendDoubles(group, from, TagAssignment, head, 2);
        StartSend(group, from, TagCurves, std::move(curves));
        outstanding++;
      } else if (tag == TagResults) {
        int64_t first = (int64_t)message[0], n = (int64_t)message[1];
        if (message[2] != 1) fitted = false;
        (*seconds)[(size_t)from] += message[3];
        double *planes[5] = {results->p0, results->p1, results->p2, results->cost, results->exitflag};
        for (int q = 0; q < 5; q++) {
          const double *part = message.data() + ResultHead + q * n;
          for (int64_t j = 0; j < n; j++) planes[q][first + j] = part[j];
        }
        outstanding--;
        received += n;
      }
      continue;
    }
    FinishedSends(group);
    // Redrawn as often as the parallel loop's own progress, not every pass.
    if (show && Now() - shown >= ParallelPollSeconds) {
      shown = Now();
      ShowVoxelProgress(&display, queue.done.load() + received, total, Now() - begun, terminal, false);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  local.join();
  while (!FinishedSends(group)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (show) ShowVoxelProgress(&display, total, total, Now() - begun, terminal, true);
  (*seconds)[0] = localSeconds;
  return fitted && localFitted;
}

void FitForProcessZero(const ProcessGroup *group, const FitProblem *problem, int32_t threads) {
  const int32_t frames = problem->model.frameCount;
  const double request[1] = {(double)threads};
  SendDoubles(group, 0, TagRequest, request, 1);
  std::vector<double> curves, message;
  while (true) {
    double head[2];
    ReceiveDoubles(group, 0, TagAssignment, head, 2);
    int64_t first = (int64_t)head[0], n = (int64_t)head[1];
    if (n == 0) break;
    curves.resize((size_t)(n * frames));
    ReceiveDoubles(group, 0, TagCurves, curves.data(), (int32_t)curves.size());
    SendDoubles(group, 0, TagRequest, request, 1);  // the next block, while this one is fitted
    std::vector<int64_t> offsets((size_t)n);
    for (int64_t j = 0; j < n; j++) offsets[(size_t)j] = j * frames;
    CurveSource source = {curves.data(), 1, offsets.data(), (int32_t)n};
    message.assign((size_t)(ResultHead + 5 * n), 0.0);
    double *base = message.data() + ResultHead;
    FitResults results = {base, base + n, base + 2 * n, base + 3 * n, base + 4 * n};
    double begun = Now();
    bool fitted = FitCurves(problem, &source, threads, false, &results);
    message[0] = (double)first;
    message[1] = (double)n;
    message[2] = fitted ? 1 : 0;
    message[3] = Now() - begun;
    SendDoubles(group, 0, TagResults, message.data(), (int32_t)message.size());
  }
}
