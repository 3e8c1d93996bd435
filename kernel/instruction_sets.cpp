// Which instruction sets this processor has, asked of the compiler's own
// processor check.
#include "kernel/instruction_sets.h"

namespace curvetools {

bool InstructionSetAvailable(enum InstructionSet set) {
  switch (set) {
    case IsaPlain:
      return true;
#ifdef CURVETOOLS_X86
    case IsaSse2:
      return __builtin_cpu_supports("sse2");
    case IsaAvx2:
      return __builtin_cpu_supports("avx2");
    case IsaAvx512:
      return __builtin_cpu_supports("avx512f");
#endif
    default:
      return false;
  }
}

enum InstructionSet WidestInstructionSet(void) {
  if (InstructionSetAvailable(IsaAvx512)) return IsaAvx512;
  if (InstructionSetAvailable(IsaAvx2)) return IsaAvx2;
  if (InstructionSetAvailable(IsaSse2)) return IsaSse2;
  return IsaPlain;
}

const char *InstructionSetName(enum InstructionSet set) {
  switch (set) {
    case IsaPlain:
      return "plain";
    case IsaSse2:
      return "sse2";
    case IsaAvx2:
      return "avx2";
    case IsaAvx512:
      return "avx512";
  }
  return "unknown";
}

}  // namespace curvetools
