// The usage text of mincinfo, printed before every argument error.
#ifndef CURVETOOLS_MODULES_MINCINFO_INFO_USAGE_H
#define CURVETOOLS_MODULES_MINCINFO_INFO_USAGE_H

namespace curvetools {

void PrintInfoUsage(void);

}  // namespace curvetools

#endif
