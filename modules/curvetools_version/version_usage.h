// The usage text of curvetools_version, printed before its argument error.
#ifndef CURVETOOLS_VERSION_USAGE_H
#define CURVETOOLS_VERSION_USAGE_H

void PrintVersionUsage(void);

#endif
