// The usage text of convfit, printed before every argument error.
#ifndef CURVETOOLS_CONV_USAGE_H
#define CURVETOOLS_CONV_USAGE_H

void PrintConvUsage(void);

#endif
