// The scalar parts of one LaneCosts call.
#include "kernel/lanes/lane_work.h"

#include <math.h>
#include <stdint.h>

#include <limits>

#include "kernel/convolution/exp_paths.h"
#include "kernel/frames.h"
#include "kernel/lanes/lane_plan.h"

namespace curvetools {

namespace {

// Vector loads of the interleaved arrays stay within one cache line.
const int32_t kAlignDoubles = 8;

int32_t StrideBound(int32_t lanes) {
  return (lanes + LaneWidestVector - 1) / LaneWidestVector * LaneWidestVector;
}

bool Active(int32_t l, int32_t lanes, double *const points[]) {
  return l < lanes && points[l] != nullptr;
}

}  // namespace

int64_t LaneWorkDoubles(const ConvModel *model, int32_t lanes) {
  const int64_t stride = StrideBound(lanes);
  const int64_t n = model->sampleCount, frames = model->measuredCount;
  // Seven per-lane rows, curve and kernel, slopes and ends (two per frame at
  // most), measured values and means; then one lane's curve and means.
  return kAlignDoubles + stride * (7 + 2 * n + 6 * frames) + n + model->frameCount;
}

void LaneWorkBegin(const LanePlan *plan, int32_t lanes, int32_t stride, double *const points[],
                   ExpPath expPath, double scratch[], LaneWork *work) {
  const ConvModel &model = plan->model;
  const int64_t n = model.sampleCount, frames = model.measuredCount;
  const uintptr_t misalign =
      reinterpret_cast<uintptr_t>(scratch) % (kAlignDoubles * sizeof(double));
  double *next = scratch + (misalign == 0 ? 0 : kAlignDoubles - misalign / sizeof(double));
  auto take = [&next](int64_t doubles) {
    double *taken = next;
    next += doubles;
    return taken;
  };
  work->stride = stride;
  work->p0 = take(stride);
  work->p2 = take(stride);
  work->rate = take(stride);
  work->first = take(stride);
  work->ratio = take(stride);
  work->fallback = take(stride);
  work->sums = take(stride);
  work->curve = take(n * stride);
  work->kernel = take(n * stride);
  work->slopes = take(2 * frames * stride);
  work->ends = take(2 * frames * stride);
  work->measured = take(frames * stride);
  work->means = take(frames * stride);
  work->laneCurve = take(n);
  work->laneMeans = take(model.frameCount);

  const bool recursive = plan->options.convolution == ConvConvolutionRecursive;
  const double *t = model.sampleTimes;
  const double h = t[1] - t[0];
  const double mark = plan->meansByScalar ? std::numeric_limits<double>::quiet_NaN() : 0.0;
  for (int32_t l = 0; l < stride; ++l) {
    double p0 = 0.0, p1 = 0.0, p2 = 0.0;
    if (Active(l, lanes, points)) {
      double *point = points[l];
      // The scalar cost's clamp, kept by the engine.
      if (point[2] < 0) point[2] = 0;
      p0 = point[0];
      p1 = point[1];
      p2 = point[2];
    }
    work->p0[l] = p0;
    work->p2[l] = p2;
    work->rate[l] = -p1;
    if (recursive) {
      work->first[l] = -p1 * t[0];
      work->ratio[l] = -p1 * h;
    }
    work->fallback[l] = Active(l, lanes, points) ? mark : 0.0;
  }
  // exp(-p1 t[0]) and exp(-p1 h) of every lane in one call (ratio follows
  // first): FixedExp(1 * a) is FixedExp(a).
  if (recursive) ExpKernelOnPath(expPath, 2 * stride, 1.0, work->first, work->first);
}

void LaneWorkFallback(const LanePlan *plan, int32_t lanes, double *const points[], LaneWork *work) {
  const ConvModel &model = plan->model;
  const int32_t n = model.sampleCount, stride = work->stride;
  for (int32_t l = 0; l < lanes; ++l) {
    if (!Active(l, lanes, points) || !isnan(work->fallback[l])) continue;
    // Past the reach no frame that takes part reads the curve, so any
    // value does there; 0 is the one that is cheap and never invalid.
    const int32_t reach = plan->reach;
    for (int32_t i = 0; i < reach; ++i) work->laneCurve[i] = work->curve[int64_t{i} * stride + l];
    for (int32_t i = reach; i < n; ++i) work->laneCurve[i] = 0.0;
    IntAllFrames(n, model.sampleTimes, work->laneCurve, model.frameCount, model.frameStarts,
                 model.frameLengths, std::numeric_limits<double>::quiet_NaN(), work->laneMeans);
    for (int32_t u = 0; u < plan->frames; ++u) {
      LaneFrame frame;
      LanePlanFrame(plan, u, &frame);
      const double mean = work->laneMeans[frame.measured];
      work->means[int64_t{u} * stride + l] = isnan(mean) ? 0.0 : mean;
    }
  }
}

void LaneWorkFinish(int32_t lanes, double *const points[], const LaneWork *work, double costs[]) {
  for (int32_t l = 0; l < lanes; ++l)
    if (Active(l, lanes, points)) costs[l] = work->sums[l];
}

}  // namespace curvetools
