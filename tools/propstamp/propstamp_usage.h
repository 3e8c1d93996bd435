// The usage text of propstamp, on the stream given (standard output for
// --help, standard error for a wrong call).
#ifndef CURVETOOLS_PROPSTAMP_USAGE_H
#define CURVETOOLS_PROPSTAMP_USAGE_H

#include <stdio.h>

void PrintPropstampUsage(FILE *out);

#endif
