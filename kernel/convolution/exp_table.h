// 2^(i/ExpTableSize) for i < ExpTableSize, split in two doubles: [i][0] the
// nearest double, [i][1] the nearest double to the rest (at most 2^-53 times
// the first).  Side by side and 16-byte aligned, so that a vector path loads
// both halves of an entry at once.  Made by exp_table.py.
#ifndef CURVETOOLS_KERNEL_CONVOLUTION_EXP_TABLE_H
#define CURVETOOLS_KERNEL_CONVOLUTION_EXP_TABLE_H

namespace curvetools {

enum { ExpTableBits = 7, ExpTableSize = 1 << ExpTableBits };

alignas(16) extern const double ExpTable[ExpTableSize][2];

}  // namespace curvetools

#endif
