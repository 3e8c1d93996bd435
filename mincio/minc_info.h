// Reads a MINC image's header (MINC 1 or MINC 2): dimensions, frame times,
// stored type and range, history and every attribute (minc_header.h).
//
// MincReadHeader opens path, fills *header (zero it or pass a fresh one; on
// failure it is left empty) and closes the file.  Compressed files (.gz),
// damaged netCDF headers and MINC 1 files shorter than their header says
// are refused as not MINC (MincNotMinc) before libminc sees them: libminc
// would expand a compressed file through the shell, and netCDF reads a cut
// file as a whole one.
//
// MincOpenImageFile and MincFillHeader are the two steps of it, for readers
// that keep the file open (minc_volume_read.h): the first opens path for
// reading (*file a libminc file id, closed with miclose) and tells its
// format, the second reads the header of an open file.
//
// Calling thread only: libminc keeps global state (ncopts, open files).
#ifndef CURVETOOLS_MINCIO_MINC_INFO_H
#define CURVETOOLS_MINCIO_MINC_INFO_H

#include "mincio/minc_header.h"
#include "mincio/minc_status.h"

namespace curvetools {

MincStatus MincReadHeader(const char *path, MincHeader *header, MincMessage *message);

MincStatus MincOpenImageFile(const char *path, int *file, int32_t *format, MincMessage *message);
MincStatus MincFillHeader(int file, const char *path, int32_t format, MincHeader *header,
                          MincMessage *message);

}  // namespace curvetools

#endif
