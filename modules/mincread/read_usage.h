// The usage text of mincread, printed before every argument error.
#ifndef CURVETOOLS_MODULES_MINCREAD_READ_USAGE_H
#define CURVETOOLS_MODULES_MINCREAD_READ_USAGE_H

namespace curvetools {

void PrintReadUsage(void);

}  // namespace curvetools

#endif
