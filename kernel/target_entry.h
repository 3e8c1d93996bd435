// One entry of a family of instruction-set paths (the lanes' LaneCosts*,
// the exponential's ExpKernel*), compiled inside its target region
// (target_region.h) on x86 and left out elsewhere.  A path's source file
// includes what the steps use from other headers, defines
//   CURVETOOLS_ENTRY_TARGET  the instruction set, as the region takes it
//   CURVETOOLS_ENTRY_VECTOR  the header of its vector wrapper
//   CURVETOOLS_ENTRY_STEPS   the family's steps, templates over the wrapper
//   CURVETOOLS_ENTRY         the entry's definition, in namespace curvetools
// and includes this file last, once.
#ifndef CURVETOOLS_KERNEL_TARGET_ENTRY_H
#define CURVETOOLS_KERNEL_TARGET_ENTRY_H

#include "kernel/instruction_sets.h"

#ifdef CURVETOOLS_X86
#include <immintrin.h>

#include "kernel/target_region.h"

CURVETOOLS_TARGET_BEGIN(CURVETOOLS_ENTRY_TARGET)

#include CURVETOOLS_ENTRY_VECTOR
#include CURVETOOLS_ENTRY_STEPS

namespace curvetools {
CURVETOOLS_ENTRY
}  // namespace curvetools

CURVETOOLS_TARGET_END

#endif

#endif
