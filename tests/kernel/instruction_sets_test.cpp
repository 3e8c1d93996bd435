// The instruction sets: names, and the widest one.
#include <gtest/gtest.h>

#include "kernel/instruction_sets.h"

using namespace curvetools;

namespace {

// Checks the sets' names and that availability stops at the widest one; both tests walk this
// array, whose order must match the expected names.
const InstructionSet kSets[] = {IsaPlain, IsaSse2, IsaAvx2, IsaAvx512};

TEST(InstructionSets, Names) {
  const char *const names[] = {"plain", "sse2", "avx2", "avx512"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(InstructionSetName(kSets[i]), names[i]);
}

TEST(InstructionSets, WidestIsAvailableAndNothingWiderIs) {
  const InstructionSet widest = WidestInstructionSet();
  EXPECT_TRUE(InstructionSetAvailable(IsaPlain));
  EXPECT_TRUE(InstructionSetAvailable(widest));
  for (InstructionSet set : kSets) {
    // Compares enum values, so they must grow with width: if the widest is IsaAvx2, only IsaAvx512
    // is checked here.
    if (set > widest) {
      EXPECT_FALSE(InstructionSetAvailable(set)) << InstructionSetName(set);
    }
  }
}

}  // namespace
