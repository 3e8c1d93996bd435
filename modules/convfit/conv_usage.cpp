/*
 * Prints convfit's two call forms: six inputs with one output, and seven inputs with four outputs.
 */
#include "modules/convfit/conv_usage.h"

#include "host/host.h"

namespace curvetools {

void PrintConvUsage(void) {
  mexPrintf("Usage: p = convfit (x0, input, times, measured, starts, lengths)\n");
  mexPrintf("       [p, fval, exitflag, output] = convfit (x0, input, times, measured, "
            "starts, lengths, options)\n");
}

}  // namespace curvetools
