// 2^(i/ExpTableSize) for i < ExpTableSize, split in two doubles: the nearest
// double, and the nearest double to the rest (at most 2^-53 times the first).
// Made by exp_table.py.
#ifndef CURVETOOLS_KERNEL_CONVOLUTION_EXP_TABLE_H
#define CURVETOOLS_KERNEL_CONVOLUTION_EXP_TABLE_H

namespace curvetools {

enum { ExpTableBits = 7, ExpTableSize = 1 << ExpTableBits };

extern const double ExpTableHigh[ExpTableSize];
extern const double ExpTableLow[ExpTableSize];

}  // namespace curvetools

#endif
