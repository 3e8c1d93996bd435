// The instruction-set paths behind Convolve.  Each computes exactly what
// the plain loop computes: for j ascending, out[j+k] = out[j+k] +
// (x[j] * y[k]) * h over k, the k being independent outputs, so a path
// only changes how many outputs one instruction works on, never the order
// of any output's additions, and never fuses a multiply with an add.
// Exposed so that tests can run every path the processor has.
#ifndef CURVETOOLS_KERNEL_CONVOLUTION_CONVOLVE_PATHS_H
#define CURVETOOLS_KERNEL_CONVOLUTION_CONVOLVE_PATHS_H

#include <stdint.h>

#include "kernel/instruction_sets.h"

namespace curvetools {

// Numbered as InstructionSet; available as the set is, and the widest
// available one is what Convolve uses.
enum ConvolvePath {
  ConvolvePlain = IsaPlain,
  ConvolveSse2 = IsaSse2,
  ConvolveAvx2 = IsaAvx2,
  ConvolveAvx512 = IsaAvx512
};
inline bool ConvolvePathAvailable(enum ConvolvePath path) {
  return InstructionSetAvailable(static_cast<InstructionSet>(path));
}
inline enum ConvolvePath ConvolveWidestPath(void) {
  return static_cast<ConvolvePath>(WidestInstructionSet());
}

// Convolve on the given path; the plain loop when it is not available.
void ConvolveOnPath(enum ConvolvePath path, int32_t count, const double x[], const double y[],
                    double h, double out[]);

}  // namespace curvetools

#endif
