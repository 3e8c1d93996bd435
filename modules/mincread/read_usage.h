// The usage text of mincread, printed before every argument error.
#ifndef CURVETOOLS_READ_USAGE_H
#define CURVETOOLS_READ_USAGE_H

void PrintReadUsage(void);

#endif
