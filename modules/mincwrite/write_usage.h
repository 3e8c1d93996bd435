// The usage text of mincwrite, printed before every argument error.
#ifndef CURVETOOLS_WRITE_USAGE_H
#define CURVETOOLS_WRITE_USAGE_H

void PrintWriteUsage(void);

#endif
