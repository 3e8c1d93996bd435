// The usage text of areasum, printed before every argument error.
#ifndef CURVETOOLS_MODULES_AREASUM_AREA_USAGE_H
#define CURVETOOLS_MODULES_AREASUM_AREA_USAGE_H

namespace curvetools {

void PrintAreaUsage(void);

}  // namespace curvetools

#endif
