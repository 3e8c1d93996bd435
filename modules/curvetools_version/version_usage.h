// The usage text of curvetools_version, printed before its argument error.
#ifndef CURVETOOLS_MODULES_CURVETOOLS_VERSION_VERSION_USAGE_H
#define CURVETOOLS_MODULES_CURVETOOLS_VERSION_VERSION_USAGE_H

namespace curvetools {

void PrintVersionUsage(void);

}  // namespace curvetools

#endif
