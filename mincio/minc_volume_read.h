// Reads a MINC image (MINC 1 or MINC 2) in real values, the whole of it or
// one block (hyperslab) at a time, so that an image larger than memory can
// be read a frame or a slab at a time.
//
// MincOpenReader opens path and reads its header; on success *reader is the
// caller's until MincCloseReader.  MincReaderHeader gives the header, owned
// by the reader.  MincReadBlock reads the block start[d] .. start[d] +
// count[d] - 1 of every dimension d (zero-based, dimension 0 the
// fastest-varying, as in minc_header.h) into values[], which holds the
// product of count doubles, in column-major order (dimension 0 fastest).
// Integer images are converted with their slice scaling (image-max,
// image-min, valid range), as MINC tools do; float and double images are
// read as they are stored.  A block outside the image is refused unread.
//
// Calling thread only (libminc keeps global state); one reader per file.
#ifndef CURVETOOLS_MINCIO_MINC_VOLUME_READ_H
#define CURVETOOLS_MINCIO_MINC_VOLUME_READ_H

#include <stdint.h>

#include "mincio/minc_header.h"
#include "mincio/minc_status.h"

namespace curvetools {

struct MincReader;

MincStatus MincOpenReader(const char *path, MincReader **reader, MincMessage *message);
const MincHeader *MincReaderHeader(const MincReader *reader);
MincStatus MincReadBlock(MincReader *reader, const int64_t start[], const int64_t count[],
                         double values[], MincMessage *message);
void MincCloseReader(MincReader *reader);

}  // namespace curvetools

#endif
