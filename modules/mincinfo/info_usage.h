// The usage text of mincinfo, printed before every argument error.
#ifndef CURVETOOLS_INFO_USAGE_H
#define CURVETOOLS_INFO_USAGE_H

void PrintInfoUsage(void);

#endif
