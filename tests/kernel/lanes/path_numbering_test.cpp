// The path families (lanes, convolution, exponential) number their paths by
// InstructionSet and answer for them as the set does.
#include <gtest/gtest.h>

#include "kernel/convolution/convolve_paths.h"
#include "kernel/convolution/exp_paths.h"
#include "kernel/instruction_sets.h"
#include "kernel/lanes/lane_cost.h"

using namespace curvetools;

namespace {

TEST(InstructionSets, PathFamiliesFollowTheSet) {
  for (InstructionSet set : {IsaPlain, IsaSse2, IsaAvx2, IsaAvx512}) {
    EXPECT_EQ(LanePathAvailable(static_cast<LanePath>(set)), InstructionSetAvailable(set));
    EXPECT_EQ(ConvolvePathAvailable(static_cast<ConvolvePath>(set)), InstructionSetAvailable(set));
  }
  EXPECT_EQ(static_cast<int>(LaneWidestPath()), static_cast<int>(WidestInstructionSet()));
  EXPECT_EQ(static_cast<int>(ConvolveWidestPath()), static_cast<int>(WidestInstructionSet()));
  // The exponential has no SSE2 path: its widest is available and never SSE2.
  EXPECT_TRUE(ExpPathAvailable(ExpWidestPath()));
  EXPECT_NE(static_cast<int>(ExpWidestPath()), static_cast<int>(IsaSse2));
  EXPECT_EQ(ExpPathAvailable(ExpAvx2), InstructionSetAvailable(IsaAvx2));
  EXPECT_EQ(ExpPathAvailable(ExpAvx512), InstructionSetAvailable(IsaAvx512));
}

}  // namespace
