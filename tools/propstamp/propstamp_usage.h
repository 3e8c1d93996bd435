// The usage text of propstamp, on standard output.
#ifndef CURVETOOLS_PROPSTAMP_USAGE_H
#define CURVETOOLS_PROPSTAMP_USAGE_H

void PrintPropstampUsage(void);

#endif
