// Writes a new MINC image (MINC 1 or MINC 2) from real values, the whole of
// it or one block of whole slices at a time, under a temporary name in the
// target's folder; MincFinishWriter renames it into place (new_file.h), so
// a failure or an abandoned writer leaves no file and the target untouched.
//
// The caller describes the image in a MincWriteLayout: dimensions fastest-
// varying first (minc_header.h), frame starts and lengths for a dimension
// named "time" (each null when not known: null starts store only the
// dimension's start and step, and those only when not the defaults 0 and
// 1; null lengths store no time-width at all, so that a reader finds none
// rather than values made up), the whole history text to store, and
// attribute sets to add (name "" for the file as a whole; a variable that
// does not exist is made as a group variable).  Everything the layout points to stays the caller's
// and is read only during MincCreateWriter.
//
// MincWriteBlock takes the block start[d] .. start[d] + count[d] - 1 of
// every dimension (zero-based), values[] in column-major order.  A block
// spans its slices whole: the two fastest dimensions (one, for a 1-D image)
// are covered from 0 to their size.  Each slice gets its own image-max and
// image-min; short images are scaled to them, float and double ones store
// the values as they are (a float store rounds each to the nearest float).
// Short images refuse NaN and infinite values.  Every voxel must be written
// once before MincFinishWriter; the writer is freed by MincFinishWriter or
// MincAbandonWriter, whatever the outcome.
//
// Calling thread only (libminc keeps global state).
#ifndef CURVETOOLS_MINCIO_MINC_VOLUME_WRITE_H
#define CURVETOOLS_MINCIO_MINC_VOLUME_WRITE_H

#include <stddef.h>
#include <stdint.h>

#include "mincio/minc_header.h"
#include "mincio/minc_status.h"

namespace curvetools {

enum MincStoredType { MincStoreDouble = 0, MincStoreFloat, MincStoreShort };

struct MincWriteLayout {
  int32_t format;                  // MincFormat1 or MincFormat2
  int32_t storedType;              // a MincStoredType
  bool clobber;                    // replace an existing target
  int32_t dimensionCount;          // 1 .. MincMaxDimensions
  const MincDimension *dimensions; // fastest-varying first
  const double *frameStarts;       // for the dimension named "time": its size
  const double *frameLengths;      //   each, or null for none (see above)
  const char *history;             // null for none; stored as given
  int32_t extraCount;
  const MincAttributeSet *extra;
};

struct MincWriter;

MincStatus MincCreateWriter(const char *path, const MincWriteLayout *layout, MincWriter **writer,
                            MincMessage *message);
MincStatus MincWriteBlock(MincWriter *writer, const int64_t start[], const int64_t count[],
                          const double values[], MincMessage *message);
MincStatus MincFinishWriter(MincWriter *writer, MincMessage *message);
void MincAbandonWriter(MincWriter *writer);

// For a caller that puts several files in place together (file_set.h):
// finishes the file under its temporary name, syncs it, and hands that
// name to temp[] (size bytes) instead of placing it; the file is then the
// caller's, still on the list of pending files (pending_files.h) until
// the caller places or removes it.  A failed write that the libraries report only on HDF5's error
// stack (a full disk) fails here too.  On failure the temporary file is
// removed and temp[] is "".  The writer is freed either way.
MincStatus MincCloseWriterAside(MincWriter *writer, char temp[], size_t size, MincMessage *message);

}  // namespace curvetools

#endif
