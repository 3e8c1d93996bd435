// mincread's reads: a block of the image, or a list of frames, straight
// into the values of the result, slab by slab, so that libminc's buffers
// stay the size of one slab whatever the image, and a Ctrl-C is seen
// between two slabs (host/interrupt.h).
//
// A slab is at most slabValues values (kReadSlabValues for mincread; at
// least 1), a contiguous part of the block in column-major order.  ReadBlockSlabs
// fills values[] (the product of count) with the block start/count;
// ReadFrameSlabs fills it with the frames frames[] (zero-based) of the
// time dimension, count[time] of them, every other dimension as
// start/count.  Both give MincOk, a failure in *message, or
// *interrupted = true (values then partly read).  Calling thread only.
#ifndef CURVETOOLS_MODULES_MINCREAD_READ_SLABS_H
#define CURVETOOLS_MODULES_MINCREAD_READ_SLABS_H

#include <stdint.h>

#include "mincio/minc_volume_read.h"

namespace curvetools {

// 4 Mi values (32 MiB): read in well under a second, few enough calls.
const int64_t kReadSlabValues = (int64_t)1 << 22;

MincStatus ReadBlockSlabs(MincReader *reader, const int64_t start[], const int64_t count[],
                          int64_t slabValues, double values[], bool *interrupted,
                          MincMessage *message);
MincStatus ReadFrameSlabs(MincReader *reader, const int64_t start[], const int64_t count[],
                          const int64_t frames[], int64_t slabValues, double values[],
                          bool *interrupted, MincMessage *message);

}  // namespace curvetools

#endif
