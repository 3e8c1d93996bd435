// The usage text of convfit, printed before every argument error.
#ifndef CURVETOOLS_MODULES_CONVFIT_CONV_USAGE_H
#define CURVETOOLS_MODULES_CONVFIT_CONV_USAGE_H

namespace curvetools {

void PrintConvUsage(void);

}  // namespace curvetools

#endif
