// The lanes' frame plan: IntAllFrames' walk over the frames (frames.cpp),
// done once on the sample times, recording what each frame's mean is made
// of instead of adding it up.
#include "kernel/lanes/lane_plan.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <limits>

#include "kernel/lookup.h"

namespace curvetools {

namespace {

// How many of the latest segments and ends a new one is compared with:
// neighbouring frames share an end (one's stop, the next one's start), and
// ends on one segment share its slope.
const int32_t kShareWindow = 4;

bool SameBits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

// Ascending (repeats allowed) finite times: the walk below mirrors
// IntAllFrames there; elsewhere the means are left to it.
bool PlainTimes(int32_t n, const double x[]) {
  for (int32_t k = 0; k < n; ++k)
    if (!isfinite(x[k]) || (k > 0 && !(x[k - 1] <= x[k]))) return false;
  return true;
}

struct Builder {
  const ConvModel *model;
  double *storage;
  LanePlan *plan;
};

// The index of the end at q on the segment whose right end is sample k,
// added unless one of the latest ends is the same.
int32_t AddEnd(Builder *b, int32_t k, double q) {
  const double *x = b->model->sampleTimes;
  double *segments = b->storage + LanePlanSegmentsAt(b->model);
  double *ends = b->storage + LanePlanEndsAt(b->model);
  LanePlan *plan = b->plan;
  int32_t segment = -1;
  for (int32_t s = plan->segments - 1; s >= 0 && s >= plan->segments - kShareWindow; --s)
    if (segments[s * LaneSegmentDoubles] == k) segment = s;
  if (segment < 0) {
    segment = plan->segments++;
    plan->reach = std::max(plan->reach, k + 1);
    segments[segment * LaneSegmentDoubles] = k;
    segments[segment * LaneSegmentDoubles + 1] = x[k] - x[k - 1];
  }
  const double offset = q - x[k - 1];
  for (int32_t e = plan->ends - 1; e >= 0 && e >= plan->ends - kShareWindow; --e) {
    const double *end = ends + e * LaneEndDoubles;
    if (end[0] == segment && SameBits(end[2], offset)) return e;
  }
  double *end = ends + plan->ends * LaneEndDoubles;
  end[0] = segment;
  end[1] = k - 1;
  end[2] = offset;
  return plan->ends++;
}

// The segment LookupFromHint takes for q in [x[0], x[n-1]] (q not a NaN).
int32_t LookupSegment(const double x[], int32_t n, double q, int32_t hint) {
  LookupFromHint(x, x, n, q, &hint, std::numeric_limits<double>::quiet_NaN());
  return hint;
}

// PlanSamples of frames.cpp on ascending finite times: the inner samples
// of a frame inside the curve.  There its cursor only speeds up the
// scans: a finite start's first inner sample is the first after it, and
// the last one the last before the stop; a NaN start makes the stop a NaN
// too, hence a frame without inner samples or ends, whatever its samples.
// Returns false for a frame outside the curve.
bool FrameSamples(const double x[], int32_t n, double start, double stop, int32_t *first,
                  int32_t *last) {
  if (stop <= x[0] || start >= x[n - 1]) return false;  // a NaN bound passes
  if (isnan(start)) {
    *first = 0;
    *last = -1;
    return true;
  }
  *first = static_cast<int32_t>(std::upper_bound(x, x + n, start) - x);  // x[first] > start
  if (stop > x[n - 1])
    *last = n - 1;
  else if (x[*first] < stop)
    *last = static_cast<int32_t>(std::lower_bound(x, x + n, stop) - x) - 1;  // x[last] < stop
  else
    *last = *first - 1;
  return true;
}

// PlanEnds of frames.cpp with the values left open: which ends have one,
// on which segment, and the steps and width, for a frame inside the curve.
void FrameEnds(Builder *b, double start, double stop, LaneFrame *f) {
  const double *x = b->model->sampleTimes;
  const int32_t n = b->model->sampleCount;
  const int32_t first = f->first, last = f->last;
  f->startEnd = f->stopEnd = -1;
  // A NaN start has no value; nor has one before the curve.
  if (!(start < x[0]) && !isnan(start)) {
    const int32_t k =
        first >= 1 && x[first - 1] < start ? first : LookupSegment(x, n, start, first);
    f->startEnd = AddEnd(b, k, start);
  }
  const bool keepStart = f->startEnd >= 0;
  if (last >= first) {
    f->kind = LaneFrameInner;
    b->plan->reach = std::max(b->plan->reach, last + 1);
    f->hasLead = keepStart;
    f->leadStep = x[first] - start;
    if (!(stop > x[n - 1])) f->stopEnd = AddEnd(b, last + 1, stop);
    f->hasTail = f->stopEnd >= 0;
    f->tailStep = stop - x[last];
    const double firstX = keepStart ? start : x[first];
    const double lastX = f->hasTail ? stop : x[last];
    f->width = lastX - firstX;
  } else {
    f->kind = LaneFramePair;
    // Here stop <= x[n-1] (a later stop would make x[n-1] inner).
    if (!isnan(stop)) f->stopEnd = AddEnd(b, LookupSegment(x, n, stop, first), stop);
    const bool keepStop = f->stopEnd >= 0;
    f->hasLead = keepStart && keepStop;
    f->hasTail = false;
    f->leadStep = stop - start;
    f->tailStep = 0.0;
    const double firstX = keepStart ? start : stop;
    const double lastX = keepStop ? stop : start;
    f->width = lastX - firstX;
  }
}

void StoreFrame(double record[], const LaneFrame &f) {
  record[0] = f.measured;
  record[1] = f.weight;
  record[2] = static_cast<int32_t>(f.kind) + (f.hasLead ? 4 : 0) + (f.hasTail ? 8 : 0);
  record[3] = f.first;
  record[4] = f.last;
  record[5] = f.startEnd;
  record[6] = f.stopEnd;
  record[7] = f.leadStep;
  record[8] = f.tailStep;
  record[9] = f.width;
}

}  // namespace

int64_t LanePlanDoubles(const ConvModel *model) {
  return LanePlanFramesAt(model) + int64_t{LaneFrameDoubles} * model->measuredCount;
}

void LanePlanBuild(const ConvModel *model, const ConvCostOptions *options, double storage[],
                   LanePlan *plan) {
  plan->model = *model;
  plan->model.measuredValues = nullptr;
  plan->options = *options;
  plan->storage = storage;
  plan->frames = plan->ends = plan->segments = 0;
  const int32_t n = model->sampleCount;
  const double *x = model->sampleTimes;
  plan->meansByScalar = !PlainTimes(n, x);
  // IntAllFrames takes every lane's means, from the whole curve.
  plan->reach = plan->meansByScalar ? n : 1;
  for (int32_t k = 0; k + 1 < n; ++k) storage[k] = x[k + 1] - x[k];

  Builder b = {model, storage, plan};
  const double *weights = options->weights;
  for (int32_t i = 0; i < model->measuredCount; ++i) {
    const double start = model->frameStarts[i];
    const double stop = start + model->frameLengths[i];
    LaneFrame f = {};
    f.measured = i;
    f.weight = weights != nullptr ? weights[i] : 1.0;
    f.kind = LaneFrameMissing;
    f.startEnd = f.stopEnd = -1;
    if (weights != nullptr && !(weights[i] != 0)) continue;  // takes no part
    if (!plan->meansByScalar && FrameSamples(x, n, start, stop, &f.first, &f.last))
      FrameEnds(&b, start, stop, &f);
    StoreFrame(storage + LanePlanFramesAt(model) + int64_t{LaneFrameDoubles} * plan->frames++, f);
  }
}

}  // namespace curvetools
