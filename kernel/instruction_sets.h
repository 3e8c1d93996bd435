// The x86 instruction sets the vector paths are written for, in order of
// width, and whether this build and this processor have them.  Each family
// of paths (lanes, convolution, exponential) numbers its paths with these
// values, so one switch answers for all of them.  Any thread may call;
// nothing is cached.
#ifndef CURVETOOLS_KERNEL_INSTRUCTION_SETS_H
#define CURVETOOLS_KERNEL_INSTRUCTION_SETS_H

#if defined(__x86_64__) || defined(__i386__)
#define CURVETOOLS_X86 1
#endif

namespace curvetools {

// IsaPlain is portable C++; IsaAvx512 means the foundation (avx512f).
enum InstructionSet { IsaPlain, IsaSse2, IsaAvx2, IsaAvx512 };

// True when this build and this processor can run the set.
bool InstructionSetAvailable(enum InstructionSet set);

// The widest available set.
enum InstructionSet WidestInstructionSet(void);

// "plain", "sse2", "avx2", "avx512"; "unknown" outside the enum.
const char *InstructionSetName(enum InstructionSet set);

}  // namespace curvetools

#endif
