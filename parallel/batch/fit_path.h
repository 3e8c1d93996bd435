// Which path a batch fit runs: one fit at a time (the single-curve fit, as
// ConvFitOneWith), or fits in lockstep lanes whose costs one LaneCosts
// call evaluates together (kernel/lanes/lane_cost.h).  Both give every
// curve the same bits; only the speed differs.  The environment chooses
// unless the request names a path: CURVETOOLS_SIMD = scalar | plain | sse2
// | avx2 | avx512 (unset or empty: the default path), CURVETOOLS_LANES = K
// (unset or empty: the path's largest).  Read with getenv on the calling
// thread; nothing is kept.
#ifndef CURVETOOLS_PARALLEL_BATCH_FIT_PATH_H
#define CURVETOOLS_PARALLEL_BATCH_FIT_PATH_H

#include <stdint.h>

#include "kernel/lanes/lane_cost.h"
#include "parallel/batch/fit_rules.h"

namespace curvetools {

enum FitPathKind : int32_t {
  FitPathFromEnvironment = 0,  // CURVETOOLS_SIMD and CURVETOOLS_LANES decide (zero-filled)
  FitPathScalar = 1,           // one fit at a time
  FitPathLanes = 2,            // lanes fits in lockstep on lanePath
};

struct FitPath {
  enum FitPathKind kind;
  enum LanePath lanePath;  // FitPathLanes only
  int32_t lanes;           // FitPathLanes only: 1 .. FitPathMaxLanes(lanePath)
};

// The variables' names, for the front-ends' messages.
extern const char FitSimdVariable[];   // "CURVETOOLS_SIMD"
extern const char FitLanesVariable[];  // "CURVETOOLS_LANES"

// The most lanes a batch runs on one worker, whatever the path: their
// records live on the worker's stack.
const int32_t FitLaneLimit = 64;

// The most lanes a batch runs on path (LaneCountMax, capped at FitLaneLimit).
int32_t FitPathMaxLanes(enum LanePath path);

// The path when nothing names one: the widest lane path with vector units,
// at its largest lane count; one fit at a time on a processor without
// them, where lanes would only take turns through the scalar cost.
struct FitPath FitDefaultPath(void);

// The path the environment asks for into *path: FitRuleGood, or
// FitRuleBadSimd / FitRuleBadLanes (FitPathVariable names the variable,
// getenv gives its value) with the default path in *path.
enum FitRule FitPathFromVariables(struct FitPath *path);

// FitRuleGood when path can run here (a FitPathFromEnvironment path: when
// the environment's values are good), else as FitPathFromVariables.
enum FitRule FitCheckPath(const struct FitPath *path);

// The path that runs: path itself, or the environment's (the default where
// its values are bad).
struct FitPath FitResolvePath(const struct FitPath *path);

// The variable that a FitRuleBadSimd or FitRuleBadLanes rule is about ("" else).
const char *FitPathVariable(enum FitRule rule);

// "scalar", or the lane path's name (LanePathName); path must be resolved.
const char *FitPathName(const struct FitPath *path);

}  // namespace curvetools

#endif
