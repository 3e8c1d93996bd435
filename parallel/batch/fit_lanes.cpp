// The lanes' curve loop: K simplex machines (kernel/simplex_machine.h) on
// one worker, each on its own curve; whenever every busy lane waits for a
// value, one LaneCosts call evaluates all their points, and each machine
// is resumed with its own.  A lane whose fit ends writes its results and
// takes the worker's next curve at once.  The worker's block: per lane the
// simplex workspace and the curve's space, then the LaneCosts scratch, the
// scratch and the spare room of the model curves.
#include <math.h>

#include <chrono>
#include <limits>

#include "kernel/simplex_machine.h"
#include "parallel/batch/fit_batch_run.h"

namespace curvetools {

namespace {

struct Lane {
  SimplexMachine machine;
  double *simplex;     // SimplexWorkspaceDoubles(n)
  FitCurveSpace space;
  int64_t curve;
  const double *measured;
};

// The lanes take their curves from the run's counter, a claim at a time:
// [next, end) is what is left of the worker's last claim.
struct Feed {
  int64_t next, end;
};

bool NextCurve(BatchRun *run, Feed *feed, int64_t *k) {
  if (feed->next >= feed->end) {
    FitClaim *claim = run->claim;
    const int64_t total = run->request->curves.count;
    int64_t first = FitClaimNext(claim, claim->claim);
    if (first >= total) return false;
    feed->next = first;
    feed->end = first + claim->claim < total ? first + claim->claim : total;
  }
  *k = feed->next++;
  return true;
}

int64_t LaneDoubles(const FitRequest *r) { return SimplexWorkspaceDoubles(r->n) + FitCurveDoubles(r); }

void CountDone(BatchRun *run, int64_t count) {
  if (count == 0) return;
  __atomic_fetch_add(&run->done, count, __ATOMIC_RELAXED);
  __atomic_fetch_add(&run->claim->done, count, __ATOMIC_RELAXED);
}

}  // namespace

int64_t FitLanesWorkerDoubles(const FitRequest *r, const FitPath *path) {
  const ConvModel &m = r->model;
  return path->lanes * LaneDoubles(r) + LaneCostScratchDoubles(&m, path->lanes) +
         ConvCostScratchDoubles(m.sampleCount, m.frameCount) + m.sampleCount + m.frameCount;
}

int32_t FitCurvesInLanes(BatchRun *run, int64_t, int64_t, int32_t worker) {
  const FitRequest *r = run->request;
  const int32_t n = r->n, K = run->path.lanes;
  const ConvModel &model = r->model;
  double *block = run->workspace + worker * run->perThread;
  Lane lanes[FitLaneLimit];
  for (int32_t l = 0; l < K; ++l) {
    lanes[l].simplex = block + l * LaneDoubles(r);
    lanes[l].space = LayOutCurveSpace(r, lanes[l].simplex + SimplexWorkspaceDoubles(n));
  }
  double *costScratch = block + K * LaneDoubles(r);
  double *modelScratch = costScratch + LaneCostScratchDoubles(&model, K);
  double *spare = modelScratch + ConvCostScratchDoubles(model.sampleCount, model.frameCount);

  // On the calling thread alone the stop poll comes before every LaneCosts
  // call; once it has said stop (or the run was cancelled), every value is
  // NaN, uncomputed, and each machine ends at its next check, as
  // ConvFitOneWith's fits do.
  const bool here = r->threads == 1 && r->stop.stop != nullptr;
  // On the calling thread the loop keeps it for the whole run: it gives the
  // poll its turns itself.
  const bool pollHere = r->threads == 1 && (r->stop.stop != nullptr || r->observer.progress != nullptr);
  auto polled = std::chrono::steady_clock::now();
  int32_t heldStop = 0;
  SimplexSettings settings = run->settings;
  if (here) settings.stopRequest = &heldStop;

  Feed feed = {0, 0};
  double *points[FitLaneLimit];
  const double *measured[FitLaneLimit];
  double costs[FitLaneLimit];
  int32_t busy = 0;
  int64_t ended = 0;  // fits ended on their own, not yet counted as done
  bool feeding = true, stopped = false;
  for (int32_t l = 0; l < K; ++l) points[l] = nullptr;
  for (;;) {
    // Every free lane takes the next curve; a spoilt curve needs no fit.
    for (int32_t l = 0; l < K && feeding; ++l) {
      while (points[l] == nullptr && feeding) {
        int64_t k;
        if (__atomic_load_n(&run->stop, __ATOMIC_RELAXED) != 0 || heldStop != 0 ||
            !NextCurve(run, &feed, &k)) {
          feeding = false;
          break;
        }
        Lane &lane = lanes[l];
        bool spoilt = false;
        lane.curve = k;
        lane.measured = FitCurveValues(r, k, &lane.space, &spoilt);
        if (spoilt) {
          SimplexResult result;
          FitNoValue(n, lane.space.best, &result);
          FitWriteCurve(r, k, lane.measured, lane.space.best, result, modelScratch, spare);
          ++ended;
          continue;
        }
        points[l] = SimplexMachineStart(&lane.machine, FitCurveStart(r, k, &lane.space), n,
                                        &settings, lane.simplex, nullptr);
        measured[l] = lane.measured;
        ++busy;
      }
    }
    CountDone(run, ended);
    ended = 0;
    if (busy == 0) break;

    if (pollHere) {
      auto now = std::chrono::steady_clock::now();
      if (std::chrono::duration<double>(now - polled).count() >= run->pollSeconds) {
        polled = now;
        FitPollHere(run);
      }
    }
    if (here && heldStop == 0 &&
        (__atomic_load_n(&run->stop, __ATOMIC_RELAXED) != 0 || r->stop.stop(r->stop.context)))
      heldStop = 1;
    if (heldStop != 0) {
      for (int32_t l = 0; l < K; ++l) costs[l] = std::numeric_limits<double>::quiet_NaN();
    } else {
      LaneCosts(run->path.lanePath, &run->plan, K, points, measured, costScratch, costs);
    }

    for (int32_t l = 0; l < K; ++l) {
      if (points[l] == nullptr) continue;
      Lane &lane = lanes[l];
      points[l] = SimplexMachineResume(&lane.machine, costs[l]);
      if (points[l] != nullptr) continue;
      --busy;
      SimplexResult result;
      SimplexMachineResult(&lane.machine, lane.space.best, &result);
      FitWriteCurve(r, lane.curve, lane.measured, lane.space.best, result, modelScratch, spare);
      if (result.exit == SimplexExitStopped) {
        // No further curve starts; the other lanes end at their next check.
        stopped = true;
        feeding = false;
      } else {
        ++ended;
      }
    }
  }
  CountDone(run, ended);
  return stopped ? kCurveLoopStopped : 0;
}

}  // namespace curvetools
