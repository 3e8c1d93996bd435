// The batch fit's path and its two variables.
#include "parallel/batch/fit_path.h"

#include <stdlib.h>
#include <string.h>

namespace curvetools {

namespace {

// The kind is kept beside the lane path because "scalar" and "plain" both carry LanePlain: only
// the kind tells one fit at a time from lockstep lanes.
struct NamedPath {
  const char *name;
  FitPathKind kind;
  LanePath lanePath;
};

const NamedPath kPaths[] = {{"scalar", FitPathScalar, LanePlain},
                            {"plain", FitPathLanes, LanePlain},
                            {"sse2", FitPathLanes, LaneSse2},
                            {"avx2", FitPathLanes, LaneAvx2},
                            {"avx512", FitPathLanes, LaneAvx512}};

// An empty value counts as unset. The text is getenv's own storage, not a copy, so callers parse
// it at once and keep no pointer.
const char *Variable(const char *name) {
  const char *text = getenv(name);
  return text != nullptr && *text != '\0' ? text : nullptr;
}

// A whole number from 1 to most, written in plain decimal digits.
bool ReadLaneCount(const char *text, int32_t most, int32_t *count) {
  int64_t value = 0;
  for (const char *c = text; *c != '\0'; ++c) {
    // Testing value before it grows bounds it by 10 * most + 9, so no run of digits can overflow
    // it. With most = 8, "123" reaches 12 and is refused at the 3, while "12" ends the loop at 12
    // and is refused by the range test below.
    if (*c < '0' || *c > '9' || value > most) return false;
    value = value * 10 + (*c - '0');
  }
  if (value < 1 || value > most) return false;
  *count = static_cast<int32_t>(value);
  return true;
}

}  // namespace

const char FitSimdVariable[] = "CURVETOOLS_SIMD";
const char FitLanesVariable[] = "CURVETOOLS_LANES";

int32_t FitPathMaxLanes(LanePath path) {
  int32_t most = LaneCountMax(path);
  return most < FitLaneLimit ? most : FitLaneLimit;
}

FitPath FitDefaultPath(void) {
  const LanePath widest = LaneWidestPath();
  if (widest == LanePlain) return FitPath{FitPathScalar, LanePlain, 1};
  return FitPath{FitPathLanes, widest, FitPathMaxLanes(widest)};
}

FitRule FitPathFromVariables(FitPath *path) {
  *path = FitDefaultPath();
  // Both variables are applied to a copy, so a bad lane count after a good path name still leaves
  // the whole default in *path, not a mixture.
  FitPath chosen = *path;
  if (const char *simd = Variable(FitSimdVariable)) {
    const NamedPath *found = nullptr;
    for (const NamedPath &p : kPaths)
      if (strcmp(simd, p.name) == 0) found = &p;
    if (found == nullptr || !LanePathAvailable(found->lanePath)) return FitRuleBadSimd;
    chosen.kind = found->kind;
    chosen.lanePath = found->lanePath;
    chosen.lanes = found->kind == FitPathScalar ? 1 : FitPathMaxLanes(found->lanePath);
  }
  if (const char *lanes = Variable(FitLanesVariable)) {
    // The limit belongs to the path just chosen, so CURVETOOLS_SIMD has to be read first. On the
    // scalar path only "1" passes.
    const int32_t most = chosen.kind == FitPathScalar ? 1 : FitPathMaxLanes(chosen.lanePath);
    if (!ReadLaneCount(lanes, most, &chosen.lanes)) return FitRuleBadLanes;
  }
  *path = chosen;
  return FitRuleGood;
}

FitRule FitCheckPath(const FitPath *path) {
  FitPath fromVariables;
  switch (path->kind) {
    case FitPathFromEnvironment:
      return FitPathFromVariables(&fromVariables);
    // The lane count and lane path of a scalar request are not looked at.
    case FitPathScalar:
      return FitRuleGood;
    case FitPathLanes:
      if (!LanePathAvailable(path->lanePath)) return FitRuleBadSimd;
      return path->lanes >= 1 && path->lanes <= FitPathMaxLanes(path->lanePath) ? FitRuleGood
                                                                                  : FitRuleBadLanes;
  }
  // Reached only by a kind outside the enumerators.
  return FitRuleBadSimd;
}

FitPath FitResolvePath(const FitPath *path) {
  if (path->kind != FitPathFromEnvironment) return *path;
  FitPath resolved;
  // The rule can be dropped here because a failure has already left the default in resolved.
  FitPathFromVariables(&resolved);
  return resolved;
}

const char *FitPathVariable(FitRule rule) {
  return rule == FitRuleBadSimd ? FitSimdVariable : rule == FitRuleBadLanes ? FitLanesVariable : "";
}

const char *FitPathName(const FitPath *path) {
  return path->kind == FitPathLanes ? LanePathName(path->lanePath) : "scalar";
}

}  // namespace curvetools
