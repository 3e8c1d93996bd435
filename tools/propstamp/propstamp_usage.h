// The usage text of propstamp, on the stream given (standard output for
// --help, standard error for a wrong call).
#ifndef CURVETOOLS_TOOLS_PROPSTAMP_PROPSTAMP_USAGE_H
#define CURVETOOLS_TOOLS_PROPSTAMP_PROPSTAMP_USAGE_H

#include <stdio.h>

void PrintPropstampUsage(FILE *out);

#endif
