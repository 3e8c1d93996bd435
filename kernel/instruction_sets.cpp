// Which instruction sets this processor has, asked of the compiler's own
// processor check.  A build with CURVETOOLS_ISA_CEILING (the CMake option,
// here the set's number) reports every set above it as absent, so that
// every family of paths chooses as on a processor without them.
#include "kernel/instruction_sets.h"

namespace curvetools {

namespace {

bool ProcessorHas(enum InstructionSet set) {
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

}  // namespace

bool InstructionSetAvailable(enum InstructionSet set) {
#ifdef CURVETOOLS_ISA_CEILING
  if (set > static_cast<InstructionSet>(CURVETOOLS_ISA_CEILING)) return false;
#endif
  return ProcessorHas(set);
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
