// Argument rules of areasum (x, y and an optional weight, null when absent).
// On success *samples and *curves hold n and c (both 0 for an empty x or y)
// and every array read later holds the values that will be read; otherwise
// the usage text is printed and the call ends with the rule's message.
#ifndef CURVETOOLS_MODULES_AREASUM_AREA_ARGUMENTS_H
#define CURVETOOLS_MODULES_AREASUM_AREA_ARGUMENTS_H

#include <stdint.h>

#include "host/host.h"

namespace curvetools {

void CheckAreaArguments(const mxArray *x, const mxArray *y, const mxArray *weight,
                        int32_t *samples, int32_t *curves);

}  // namespace curvetools

#endif
