// Blocks of voxels on demand between process 0 and the others.
#include "tools/voxelfit/voxel_share.h"

#include <stdio.h>
#include <unistd.h>

#include <chrono>

#include "parallel/parallel_for.h"
#include "parallel/progress.h"

using namespace curvetools;

namespace {

enum Tag { TagRequest = 1, TagAssignment = 2, TagCurves = 3, TagResults = 4 };

const int32_t Claim = ShareClaim;
const int32_t ResultHead = 4;  // first, count, fitted (1 or 0), seconds
// How often process 0's calling thread looks for messages while its
// workers fit.
const double ServePollSeconds = 0.001;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

namespace {

// What process 0's calling thread does while its workers fit, and after.
struct Dealer {
  const ProcessGroup *group;
  const CurveSource *source;
  int32_t frames;
  double *results;               // five planes of source->count
  std::vector<double> *seconds;
  FitClaim claim;                // the one counter of voxels to fit
  bool fitted = true;
  int32_t asking = 0;            // processes not yet told that all is handed out
  int64_t outstanding = 0;       // blocks sent whose results are not back
  int64_t received = 0;
  bool show = false;
  VoxelProgress progress;
  double shown = 0;
  std::vector<double> message;
};

// Hands a block to the asker, or tells it that none is left.
void Answer(Dealer *d, int32_t from, int32_t askerThreads) {
  const int64_t total = d->source->count;
  int64_t left = total - FitClaimNext(&d->claim, 0);
  int64_t block = ShareBlock(left > 0 ? left : 0, d->group->size, askerThreads, d->frames);
  int64_t first = block > 0 ? FitClaimNext(&d->claim, block) : total;
  if (first >= total) {
    const double none[2] = {0, 0};
    SendDoubles(d->group, from, TagAssignment, none, 2);
    d->asking--;
    return;
  }
  int64_t n = first + block <= total ? block : total - first;
  std::vector<double> curves((size_t)(n * d->frames));
  for (int64_t j = 0; j < n; j++) {
    const double *values = d->source->values + d->source->offsets[first + j];
    for (int32_t f = 0; f < d->frames; f++)
      curves[(size_t)(j * d->frames + f)] = values[(int64_t)f * d->source->frameStride];
  }
  const double head[2] = {(double)first, (double)n};
  SendDoubles(d->group, from, TagAssignment, head, 2);
  StartSend(d->group, from, TagCurves, std::move(curves));
  d->outstanding++;
}

// The results of a block, into their slots.
void Collect(Dealer *d, int32_t from) {
  const int64_t total = d->source->count;
  const std::vector<double> &m = d->message;
  int64_t first = (int64_t)m[0], n = (int64_t)m[1];
  if (m[2] != 1) d->fitted = false;
  (*d->seconds)[(size_t)from] += m[3];
  for (int q = 0; q < 5; q++) {
    const double *part = m.data() + ResultHead + q * n;
    for (int64_t j = 0; j < n; j++) d->results[q * total + first + j] = part[j];
  }
  d->outstanding--;
  d->received += n;
}

// Every message that has arrived, then the progress line now and then.
void Serve(Dealer *d, bool final) {
  int32_t from = 0, tag = 0, count = 0;
  while (ProbeMessage(d->group, &from, &tag, &count)) {
    d->message.resize((size_t)count);
    ReceiveDoubles(d->group, from, tag, d->message.data(), count);
    if (tag == TagRequest) Answer(d, from, (int32_t)d->message[0]);
    else if (tag == TagResults) Collect(d, from);
  }
  FinishedSends(d->group);
  // Redrawn as often as the parallel loop's own progress, not every pass.
  if (d->show && (final || Now() - d->shown >= ParallelPollSeconds)) {
    d->shown = Now();
    DrawVoxelProgress(FitClaimDone(&d->claim) + d->received, d->source->count, final, &d->progress);
  }
}

// The engine's observer on process 0: the other processes served while its
// own workers fit.
void ServeWhileFitting(int64_t, int64_t, bool, void *context) { Serve((Dealer *)context, false); }

}  // namespace

bool FitWithProcesses(const ProcessGroup *group, const FitProblem *problem, const CurveSource *source,
                      int32_t threads, bool show, double results[], std::vector<double> *seconds) {
  Dealer d;
  d.group = group;
  d.source = source;
  d.frames = problem->model.frameCount;
  d.results = results;
  d.seconds = seconds;
  d.claim = FitClaim{0, 0, Claim};
  d.asking = group->size - 1;
  d.show = show;
  StartVoxelProgress(&d.progress);
  d.shown = d.progress.begun;
  seconds->assign((size_t)group->size, 0.0);
  double begun = Now();
  bool localFitted = FitVoxels(problem, source, threads, &d.claim, FitObserver{ServeWhileFitting, &d},
                               ServePollSeconds, results);
  (*seconds)[0] = Now() - begun;
  // The counter is spent: what is left is the others' blocks.
  while (d.asking > 0 || d.outstanding > 0) {
    Serve(&d, false);
    usleep(1000);
  }
  while (!FinishedSends(group)) usleep(1000);
  if (show) Serve(&d, true);
  return d.fitted && localFitted;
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
    // The block's curves side by side, as they came.
    CurveSource source = {curves.data(), 1, frames, nullptr, (int32_t)n};
    message.assign((size_t)(ResultHead + 5 * n), 0.0);
    double begun = Now();
    bool fitted = FitVoxels(problem, &source, threads, nullptr, FitObserver{nullptr, nullptr}, 0,
                            message.data() + ResultHead);
    message[0] = (double)first;
    message[1] = (double)n;
    message[2] = fitted ? 1 : 0;
    message[3] = Now() - begun;
    SendDoubles(group, 0, TagResults, message.data(), (int32_t)message.size());
  }
}
