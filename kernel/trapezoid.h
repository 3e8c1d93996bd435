// Trapezoid-rule area under a sampled curve.
//
// x and y hold n doubles each; they are not read when n < 2.  The abscissae
// need not ascend: a backward step adds a negative area.  The sum runs from
// the first pair to the last in plain double arithmetic, so the result is the
// same to the last bit on every machine.  No allocation, no host call.
#ifndef CURVETOOLS_KERNEL_TRAPEZOID_H
#define CURVETOOLS_KERNEL_TRAPEZOID_H

#include <stdint.h>

namespace curvetools {

void TrapezoidIntegral(int32_t n, const double x[], const double y[], double *area);

// Many curves at once, each giving exactly what TrapezoidIntegral gives for
// it alone (the curves are independent sums worked side by side, which only
// keeps the processor busier).  areas holds c doubles.
//
// Columns: curve k is y[k*n ... k*n + n-1] (the columns of an n-by-c matrix).
void TrapezoidColumns(int32_t n, int32_t c, const double x[], const double y[], double areas[]);
// Weighted rows: curve k is weight[i] * y[k + i*c] for i < n (row k of a
// c-by-n matrix, each sample multiplied by its weight before the sum).
void TrapezoidWeightedRows(int32_t n, int32_t c, const double x[], const double weight[],
                           const double y[], double areas[]);

}  // namespace curvetools

#endif
