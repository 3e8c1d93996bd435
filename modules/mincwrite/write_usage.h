// The usage text of mincwrite, printed before every argument error.
#ifndef CURVETOOLS_MODULES_MINCWRITE_WRITE_USAGE_H
#define CURVETOOLS_MODULES_MINCWRITE_WRITE_USAGE_H

namespace curvetools {

void PrintWriteUsage(void);

}  // namespace curvetools

#endif
