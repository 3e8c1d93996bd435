// The lanes' cost, lane by lane through the scalar cost: the reference the
// vector paths are held to, and the path of a processor without them.
#include "kernel/lanes/lane_cost.h"

namespace curvetools {

namespace {

const int32_t kPlainLanes = 4;

}  // namespace

bool LanePathAvailable(LanePath path) {
  switch (path) {
    case LanePlain:
      return true;
    case LaneSse2:
    case LaneAvx2:
    case LaneAvx512:
      return false;
  }
  return false;
}

LanePath LaneWidestPath(void) {
  if (LanePathAvailable(LaneAvx512)) return LaneAvx512;
  if (LanePathAvailable(LaneAvx2)) return LaneAvx2;
  if (LanePathAvailable(LaneSse2)) return LaneSse2;
  return LanePlain;
}

const char *LanePathName(LanePath path) {
  switch (path) {
    case LanePlain:
      return "plain";
    case LaneSse2:
      return "sse2";
    case LaneAvx2:
      return "avx2";
    case LaneAvx512:
      return "avx512";
  }
  return "unknown";
}

int32_t LaneCountMax(LanePath) { return kPlainLanes; }

int64_t LanePlanDoubles(const ConvModel *) { return 0; }

void LanePlanBuild(const ConvModel *model, const ConvCostOptions *options, double storage[],
                   LanePlan *plan) {
  plan->model = *model;
  plan->model.measuredValues = nullptr;
  plan->options = *options;
  plan->storage = storage;
}

int64_t LaneCostScratchDoubles(const ConvModel *model, int32_t) {
  return ConvCostScratchDoubles(model->sampleCount, model->frameCount);
}

void LaneCosts(LanePath, const LanePlan *plan, int32_t lanes, double *const points[],
               const double *const measured[], double scratch[], double costs[]) {
  ConvModel model = plan->model;
  ConvOptionsCost cost = {&model, scratch, &plan->options};
  for (int32_t l = 0; l < lanes; ++l) {
    if (points[l] == nullptr) continue;
    model.measuredValues = measured[l];
    costs[l] = ConvModelCostWithOptions(points[l], &cost);
  }
}

}  // namespace curvetools
