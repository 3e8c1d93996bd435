// Trapezoid-rule area under a sampled curve.
//
// x and y hold n doubles each; they are not read when n < 2.  The abscissae
// need not ascend: a backward step adds a negative area.  The sum runs from
// the first pair to the last in plain double arithmetic, so the result is the
// same to the last bit on every machine.  No allocation, no host call.
#ifndef CURVETOOLS_TRAPEZOID_H
#define CURVETOOLS_TRAPEZOID_H

#include <stdint.h>

void TrapezoidIntegral(int32_t n, const double x[], const double y[], double *area);

#endif
