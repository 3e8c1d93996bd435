// The batch fit's path from CURVETOOLS_SIMD and CURVETOOLS_LANES: one table
// of values and what each gives (the path, or the rule that refuses it),
// and the check of a path that a request names.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "parallel/batch/fit_path.h"

using namespace curvetools;

namespace {

// Sets the two variables for its life (null: unset), as they were after.
struct Variables {
  std::string old[2];
  bool had[2];
  const char *names[2] = {FitSimdVariable, FitLanesVariable};
  Variables(const char *simd, const char *lanes) {
    const char *values[2] = {simd, lanes};
    for (int i = 0; i < 2; ++i) {
      const char *was = getenv(names[i]);
      had[i] = was != nullptr;
      if (had[i]) old[i] = was;
      if (values[i] != nullptr) setenv(names[i], values[i], 1);
      else unsetenv(names[i]);
    }
  }
  ~Variables() {
    for (int i = 0; i < 2; ++i) {
      if (had[i]) setenv(names[i], old[i].c_str(), 1);
      else unsetenv(names[i]);
    }
  }
};

// The name of a path that this machine lacks, or null when it has them all.
const char *MissingPath() {
  const LanePath paths[] = {LaneSse2, LaneAvx2, LaneAvx512};
  for (LanePath p : paths)
    if (!LanePathAvailable(p)) return LanePathName(p);
  return nullptr;
}

TEST(FitPath, EachValueOfTheVariablesHasOneVerdict) {
  const FitPath fallback = FitDefaultPath();
  const int32_t plainMost = FitPathMaxLanes(LanePlain);
  const std::string tooMany = std::to_string(plainMost + 1);
  struct Case {
    const char *simd, *lanes;
    FitRule rule;
    FitPathKind kind;  // when good
    int32_t lanesWanted;  // when good; 0: the path's most
  };
  const Case table[] = {
      {nullptr, nullptr, FitRuleGood, fallback.kind, fallback.lanes},
      {"", "", FitRuleGood, fallback.kind, fallback.lanes},
      {"scalar", nullptr, FitRuleGood, FitPathScalar, 1},
      {"scalar", "1", FitRuleGood, FitPathScalar, 1},
      {"scalar", "2", FitRuleBadLanes, FitPathScalar, 0},
      {"plain", nullptr, FitRuleGood, FitPathLanes, plainMost},
      {"plain", "1", FitRuleGood, FitPathLanes, 1},
      {"plain", tooMany.c_str(), FitRuleBadLanes, FitPathLanes, 0},
      {"plain", "0", FitRuleBadLanes, FitPathLanes, 0},
      {"plain", "-1", FitRuleBadLanes, FitPathLanes, 0},
      {"plain", "2x", FitRuleBadLanes, FitPathLanes, 0},
      {"plain", "99999999999999999999", FitRuleBadLanes, FitPathLanes, 0},
      {"AVX2", nullptr, FitRuleBadSimd, FitPathLanes, 0},
      {"sse", nullptr, FitRuleBadSimd, FitPathLanes, 0},
      {"fast", nullptr, FitRuleBadSimd, FitPathLanes, 0},
      {MissingPath(), nullptr, FitRuleBadSimd, FitPathLanes, 0},
  };
  for (const Case &c : table) {
    if (c.rule == FitRuleBadSimd && c.simd == nullptr) continue;  // every path is here
    SCOPED_TRACE(std::string("CURVETOOLS_SIMD ") + (c.simd ? c.simd : "unset") + ", CURVETOOLS_LANES " +
                 (c.lanes ? c.lanes : "unset"));
    Variables set(c.simd, c.lanes);
    FitPath path;
    EXPECT_EQ(FitPathFromVariables(&path), c.rule);
    const FitPath fromEnvironment = {FitPathFromEnvironment, LanePlain, 0};
    EXPECT_EQ(FitCheckPath(&fromEnvironment), c.rule);
    if (c.rule != FitRuleGood) {
      // Refused: the default stands, and the message names the variable.
      EXPECT_EQ(path.kind, fallback.kind);
      EXPECT_STREQ(FitPathVariable(c.rule), c.rule == FitRuleBadSimd ? "CURVETOOLS_SIMD" : "CURVETOOLS_LANES");
      EXPECT_STRNE(FitRuleText(c.rule), "");
      continue;
    }
    EXPECT_EQ(path.kind, c.kind);
    EXPECT_EQ(path.lanes, c.lanesWanted);
    const FitPath resolved = FitResolvePath(&fromEnvironment);
    EXPECT_EQ(resolved.kind, path.kind);
    EXPECT_EQ(resolved.lanes, path.lanes);
    if (c.simd != nullptr && *c.simd != '\0') {
      EXPECT_STREQ(FitPathName(&path), c.simd);
    }
  }
}

TEST(FitPath, ARequestsOwnPathIsCheckedAsIt) {
  Variables set("no such path", nullptr);  // not read for a named path
  const FitPath scalar = {FitPathScalar, LanePlain, 1};
  EXPECT_EQ(FitCheckPath(&scalar), FitRuleGood);
  const int32_t most = FitPathMaxLanes(LanePlain);
  for (int32_t lanes : {1, most}) {
    const FitPath plain = {FitPathLanes, LanePlain, lanes};
    EXPECT_EQ(FitCheckPath(&plain), FitRuleGood) << lanes;
  }
  for (int32_t lanes : {0, most + 1}) {
    const FitPath plain = {FitPathLanes, LanePlain, lanes};
    EXPECT_EQ(FitCheckPath(&plain), FitRuleBadLanes) << lanes;
  }
  for (LanePath p : {LaneSse2, LaneAvx2, LaneAvx512}) {
    const FitPath lanes = {FitPathLanes, p, 1};
    EXPECT_EQ(FitCheckPath(&lanes), LanePathAvailable(p) ? FitRuleGood : FitRuleBadSimd) << LanePathName(p);
  }
  // The default runs lanes only on a processor with vector units.
  const FitPath fallback = FitDefaultPath();
  EXPECT_EQ(fallback.kind, LaneWidestPath() == LanePlain ? FitPathScalar : FitPathLanes);
}

}  // namespace
