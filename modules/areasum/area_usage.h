// The usage text of areasum, printed before every argument error.
#ifndef CURVETOOLS_MODULES_AREASUM_AREA_USAGE_H
#define CURVETOOLS_MODULES_AREASUM_AREA_USAGE_H

void PrintAreaUsage(void);

#endif
