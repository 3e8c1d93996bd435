// The usage text convfit prints before a refusal of its arguments, as the
// convfit tests expect it.
#ifndef CURVETOOLS_TESTS_MODULES_CONVFIT_CONVFIT_USAGE_H
#define CURVETOOLS_TESTS_MODULES_CONVFIT_CONVFIT_USAGE_H

namespace {

const char kUsage[] =
    "Usage: p = convfit (x0, input, times, measured, starts, lengths)\n"
    "       [p, fval, exitflag, output] = convfit (x0, input, times, measured, starts, lengths, "
    "options)\n";

}  // namespace

#endif
