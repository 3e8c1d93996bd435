// The usage text of spanmean, printed before every argument error.
#ifndef CURVETOOLS_MODULES_SPANMEAN_SPAN_USAGE_H
#define CURVETOOLS_MODULES_SPANMEAN_SPAN_USAGE_H

namespace curvetools {

void PrintSpanUsage(void);

}  // namespace curvetools

#endif
